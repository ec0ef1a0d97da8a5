/*
 * Shows one sample paragraph of the dialog view in a read-only text box and makes the widget
 * exactly as tall as the wrapped text. SetText and SetKind store their value and call
 * OnResizeHandler. That handler rereads the kind's style from the settings, fills the box, trims
 * the last display line and fixes the height from the line count. resizeEvent repeats the layout
 * only for a new width.
 */
#include "ui/dialogs/SampleParagraph.h"

#include <QAbstractTextDocumentLayout>
#include <algorithm>
#include <QFontMetrics>
#include <QResizeEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

#include "platform/CodePages.h"

namespace {

// Codes 0..32 cover the control characters and the space, the characters TrimLastDisplayLine
// strips.
bool IsBlank(QChar c) { return c.unicode() <= 32; }

// Kind 0 takes the user reply element, kind 1 the system reply element, and every other kind the
// dialog panel element.
TSettingsList& ElementOfKind(TSettings& settings, std::uint8_t kind) {
    switch (kind) {
        case 0: return settings.GetReplyUser();
        case 1: return settings.GetReplySystem();
        default: return settings.GetPanelDialog();
    }
}

}  // namespace

TSampleParagraph::TSampleParagraph(TSettings& settings, QWidget* parent) : QWidget(parent), Store(settings) {
    RichEdit = new QTextEdit(this);
    RichEdit->setObjectName("RichEdit");
    RichEdit->setReadOnly(true);
    RichEdit->setAcceptRichText(false);
    RichEdit->setFrameShape(QFrame::NoFrame);
    RichEdit->setFocusPolicy(Qt::NoFocus);
    // With both scroll bars off and a document margin of 0, a height computed from the line count
    // alone shows the whole text.
    RichEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    RichEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    RichEdit->setLineWrapMode(QTextEdit::WidgetWidth);
    RichEdit->setWordWrapMode(QTextOption::WordWrap);
    RichEdit->viewport()->setCursor(Qt::ArrowCursor);
    RichEdit->document()->setDocumentMargin(0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TSampleParagraph::SetText(const std::string& text) {
    Text = text;
    OnResizeHandler();
}

void TSampleParagraph::SetKind(std::uint8_t kind) {
    Kind = kind;
    OnResizeHandler();
}

void TSampleParagraph::OnResizeHandler() {
    RichEdit->clear();
    Shown = LookOf(ElementOfKind(Store, Kind));
    ApplyLook(*RichEdit, Shown);

    std::string shown = Text;
    if (Store.GetShowNickNames()) {
        if (Kind == 0) shown = "\xD7: " + Text;       // "Ч: "
        else if (Kind == 1) shown = "\xD1: " + Text;  // "С: "
    }
    // Geometry and text width are set before the text, so the wrapping, the trim and the line
    // count all use the current width.
    RichEdit->setGeometry(0, 0, width(), height());
    RichEdit->document()->setTextWidth(width());
    RichEdit->setPlainText(QString::fromStdString(Cp1251ToUtf8(shown)));
    TrimLastDisplayLine();

    // Example: two display lines in a font 16 pixels high give 3 + 2 × 16 = 35, and an empty text
    // still counts as one line. LaidOutWidth is recorded first, so the resize that setFixedHeight
    // causes is skipped.
    const int lines = std::max(1, DisplayLineCount());
    LaidOutWidth = width();
    setFixedHeight(3 + lines * QFontMetrics(RichEdit->font()).height());
}

int TSampleParagraph::DisplayLineCount() const {
    QTextDocument* doc = RichEdit->document();
    // Asking for the document size forces the pending layout, without which the blocks' line
    // counts are not ready.
    doc->documentLayout()->documentSize();  // completes the layout
    if (doc->isEmpty()) return 0;
    int lines = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        if (b.layout()) lines += b.layout()->lineCount();
    return lines;
}

void TSampleParagraph::TrimLastDisplayLine() {
    QTextDocument* doc = RichEdit->document();
    doc->documentLayout()->documentSize();
    if (doc->isEmpty()) return;
    const QTextBlock block = doc->lastBlock();
    QTextLayout* layout = block.layout();
    if (!layout || layout->lineCount() == 0) return;
    const QTextLine line = layout->lineAt(layout->lineCount() - 1);
    const QString text = block.text();
    int begin = line.textStart();
    int end = begin + line.textLength();
    // Only the last display line is trimmed. For example, a line starting at 10 with length 4
    // whose text is "ok" plus two blanks moves end from 14 to 12, so only the trailing blanks go.
    const int lineBegin = begin, lineEnd = end;
    while (end > begin && IsBlank(text[end - 1])) --end;
    while (begin < end && IsBlank(text[begin])) ++begin;
    if (begin == lineBegin && end == lineEnd) return;
    QTextCursor cursor(doc);
    // The tail first, so that the head's positions stay valid.
    cursor.setPosition(block.position() + end);
    cursor.setPosition(block.position() + lineEnd, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.setPosition(block.position() + lineBegin);
    cursor.setPosition(block.position() + begin, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

void TSampleParagraph::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    RichEdit->setGeometry(0, 0, width(), height());
    // Only a new width can change the wrapping; a height change is our own.
    if (width() != LaidOutWidth) OnResizeHandler();
}
