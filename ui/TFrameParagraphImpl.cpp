/*
 * Shows one dialog paragraph in a read-only text box and sizes the frame to its wrapped text.
 * OnResizeHandler is the single layout path. It reads the kind's style from the settings store,
 * builds the displayed text with an optional prefix, and lays the document out at the frame's
 * width with a fixed line height. It then trims blanks off the last display line and resizes,
 * telling OnHeightChanged. SetText, SetKind and width-changing resizes all lead into it, and
 * EnsureLaidOut skips the work when LaidOutWidth already matches.
 */
#include "ui/TFrameParagraphImpl.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QFontMetrics>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include "settings/USettings.h"
#include "ui/QtBridge.h"
#include "ui/core/Texts.h"

namespace {
// Every control character and the space count as blank, that is code points 0 to 32.
bool IsBlank(QChar c) { return c.unicode() <= 32; }

QString Trimmed(const QString& s) {
    qsizetype b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return s.mid(b, e - b);
}

// Kinds 0 and 1 take the reply styles; any other value, 2 included, takes the dialog panel style.
TSettingsList& StyleOf(TSettings& settings, int kind) {
    switch (kind) {
    case 0: return settings.GetReplyUser();
    case 1: return settings.GetReplySystem();
    default: return settings.GetPanelDialog();
    }
}

// Every line of the document exactly lineHeight pixels high, so that the
// box holds its lines in the height the paragraph computes for them.
void FixLineHeight(QTextDocument* doc, int lineHeight) {
    QTextCursor cursor(doc);
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setLineHeight(lineHeight, QTextBlockFormat::FixedHeight);
    cursor.mergeBlockFormat(format);
}

// Lays the document out at the width and returns its display lines as
// (position, length) pairs; an empty document has none.
std::vector<std::pair<int, int>> DisplayLines(QTextDocument* doc, int width) {
    std::vector<std::pair<int, int>> lines;
    doc->setTextWidth(width);
    // Asking for the size forces the layout, so the block layouts and their lines are ready to
    // read below.
    doc->documentLayout()->documentSize();  // finishes the layout
    // A QTextDocument always has at least one block; this check keeps an empty text at zero lines
    // instead of one empty line.
    if (doc->isEmpty()) return lines;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        for (int i = 0; layout && i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            lines.emplace_back(block.position() + line.textStart(), line.textLength());
        }
    }
    return lines;
}
}  // namespace

TFrameParagraph::TFrameParagraph(TSettings& settings, QWidget* owner) : QFrame(owner), Store(settings) {
    setObjectName(QStringLiteral("FrameParagraph"));
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    resize(443, 50);

    Panel = new QFrame(this);
    Panel->setObjectName(QStringLiteral("Panel"));
    Panel->setFrameShape(QFrame::NoFrame);
    QFont panelFont(QStringLiteral("MS Sans Serif"));
    panelFont.setPixelSize(13);
    Panel->setFont(panelFont);
    Panel->setAutoFillBackground(true);

    RichEdit = new QTextEdit(Panel);
    RichEdit->setObjectName(QStringLiteral("RichEdit"));
    RichEdit->setFrameShape(QFrame::NoFrame);
    RichEdit->setReadOnly(true);
    RichEdit->setAcceptRichText(false);
    RichEdit->setFocusPolicy(Qt::ClickFocus);  // never reached by Tab
    RichEdit->setTabChangesFocus(true);
    RichEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    RichEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    RichEdit->setLineWrapMode(QTextEdit::WidgetWidth);
    RichEdit->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    RichEdit->viewport()->setCursor(Qt::ArrowCursor);
    RichEdit->document()->setDocumentMargin(0);
    QFont designFont(QStringLiteral("Verdana"));
    designFont.setPixelSize(13);
    RichEdit->setFont(designFont);
    QPalette palette = RichEdit->palette();
    palette.setColor(QPalette::Base, QColor(165, 248, 250));
    palette.setColor(QPalette::Text, QColor(0, 0, 128));
    RichEdit->setPalette(palette);
    RichEdit->installEventFilter(this);

    Panel->setGeometry(rect());
    RichEdit->setGeometry(Panel->rect());
}

void TFrameParagraph::SetText(const std::string& text) {
    Text = text;
    OnResizeHandler();
}

void TFrameParagraph::SetKind(int kind) {
    Kind = static_cast<unsigned char>(kind);
    OnResizeHandler();
}

QString TFrameParagraph::DisplayedText() const { return RichEdit->toPlainText(); }

void TFrameParagraph::OnResizeHandler(QObject*) {
    RichEdit->clear();

    TSettingsList& style = StyleOf(Store, Kind);
    const QFont font = ToQFont(style.Font());
    const QColor background = ToQColor(style.Color);
    const QColor foreground = ToQColor(style.Font().Color);
    QPalette palette = RichEdit->palette();
    palette.setColor(QPalette::Base, background);
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::Text, foreground);
    RichEdit->setPalette(palette);
    Panel->setPalette(palette);
    RichEdit->setFont(font);
    QTextDocument* doc = RichEdit->document();
    doc->setDefaultFont(font);
    doc->setDocumentMargin(0);
    // The font's metrics give the line height, which fixes both the document's lines and the
    // paragraph's height.
    LineHeightPx = QFontMetrics(font).height();

    std::string shown;
    // Only kinds 0 and 1 get a prefix, and only while nicknames are shown; a system message never
    // does.
    if (Store.GetShowNickNames()) {
        if (Kind == 0) shown = Texts::HumanPrefix();
        if (Kind == 1) shown = Texts::SystemPrefix();
    }
    shown += Text;
    QString displayed = FromWin(shown);
    // A screen reader names who said it before it reads the text.
    const QString speaker = QString::fromUtf8(Kind == 0   ? "Реплика человека"
                                              : Kind == 1 ? "Реплика программы"
                                                          : "Сообщение программы");
    RichEdit->setAccessibleName(speaker);
    // The description uses the stored text without the prefix, so the speaker is named only once.
    RichEdit->setAccessibleDescription(speaker + QStringLiteral(": ") + FromWin(Text));

    // LaidOutWidth records this width so that EnsureLaidOut can tell whether a later resize needs
    // a new layout.
    const int textWidth = width();
    RichEdit->setPlainText(displayed);
    FixLineHeight(doc, LineHeightPx);
    auto lines = DisplayLines(doc, textWidth);
    if (!lines.empty()) {
        const auto [start, length] = lines.back();
        const QString last = displayed.mid(start, length);
        const QString trimmed = Trimmed(last);
        // When trimming changed the last line, the text is set again and laid out afresh, so the
        // line count describes the text actually shown.
        if (trimmed != last) {
            displayed = displayed.left(start) + trimmed + displayed.mid(start + length);
            RichEdit->setPlainText(displayed);
            FixLineHeight(doc, LineHeightPx);
            lines = DisplayLines(doc, textWidth);
        }
    }
    Lines = static_cast<int>(lines.size());
    LaidOutWidth = textWidth;

    // At least one line counts, so an empty paragraph is one line high plus 3. With 16-pixel
    // lines, three display lines give 3 + 48 = 51 pixels.
    const int height = 3 + (Lines > 0 ? Lines : 1) * LineHeightPx;
    // Resizing only on a real change avoids a needless restack. The resulting resizeEvent finds
    // the width already laid out and does not lay out again.
    if (height != this->height()) {
        resize(width(), height);
        Panel->setGeometry(rect());
        RichEdit->setGeometry(Panel->rect());
        // The callback runs after the frame's own geometry is final, so the column restacks with
        // the new height.
        if (OnHeightChanged) OnHeightChanged(this);
    }
}

void TFrameParagraph::EnsureLaidOut() {
    if (LaidOutWidth != width()) OnResizeHandler();
}

void TFrameParagraph::FrameEnter(QObject*) {
    if (parentWidget()) parentWidget()->setFocus();
}

void TFrameParagraph::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    Panel->setGeometry(rect());
    RichEdit->setGeometry(Panel->rect());
    // A change of height alone cannot change the wrapping; only a new width
    // calls for a new layout.
    EnsureLaidOut();
}

bool TFrameParagraph::eventFilter(QObject* watched, QEvent* event) {
    // Only focus arriving in the text box is acted on. The event is not consumed, so the box still
    // takes the focus.
    if (watched == RichEdit && event->type() == QEvent::FocusIn) {
        if (OnEnter)
            OnEnter();
        else
            FrameEnter(this);
    }
    return QFrame::eventFilter(watched, event);
}
