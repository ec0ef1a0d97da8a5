#include "ui/dialogs/FormLogImpl.h"

#include <QBoxLayout>
#include <QFrame>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <filesystem>

#include "engine/UHelper.h"
#include "platform/CodePages.h"
#include "platform/Files.h"
#include "platform/StringList.h"
#include "settings/USettings.h"
#include "ui/dialogs/StyleLook.h"

namespace {

QFrame* Frame(QWidget* parent, const char* name, QFrame::Shape shape, QFrame::Shadow shadow) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setFrameShape(shape);
    frame->setFrameShadow(shadow);
    return frame;
}

QVBoxLayout* Fill(QWidget* owner, int margin) {
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(0);
    return layout;
}

std::string Trimmed(const std::string& s) {
    std::size_t begin = 0, end = s.size();
    while (begin < end && static_cast<unsigned char>(s[begin]) <= 32) ++begin;
    while (end > begin && static_cast<unsigned char>(s[end - 1]) <= 32) --end;
    return s.substr(begin, end - begin);
}

}  // namespace

TFormLog::TFormLog(QWidget* parent) : QDialog(parent) {
    setObjectName("FormLog");
    setWindowTitle("Log");
    setFont(CaptionFont("MS Sans Serif", 8));
    setFixedSize(536, 347);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    Report = [this](const std::string& message) { ShowErrorBox(this, message); };

    Panel = Frame(this, "Panel", QFrame::Panel, QFrame::Sunken);
    Fill(this, 0)->addWidget(Panel);
    auto* column = Fill(Panel, 0);

    PanelLog = Frame(Panel, "PanelLog", QFrame::NoFrame, QFrame::Plain);
    PanelLogInner = Frame(PanelLog, "PanelLogInner", QFrame::Panel, QFrame::Sunken);
    Fill(PanelLog, 1)->addWidget(PanelLogInner);  // border width 1
    TLook designed;
    designed.Color = 16447653;  // pale cyan until the first showing
    ApplyLook(*PanelLogInner, designed);

    RichEditLog = new QPlainTextEdit(PanelLogInner);
    RichEditLog->setObjectName("RichEditLog");
    RichEditLog->setFrameShape(QFrame::NoFrame);
    RichEditLog->setReadOnly(true);
    RichEditLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEditLog->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Fill(PanelLogInner, 0)->addWidget(RichEditLog);
    column->addWidget(PanelLog, 1);

    PanelButtons = Frame(Panel, "PanelButtons", QFrame::NoFrame, QFrame::Plain);
    PanelButtons->setFixedHeight(41);
    ButtonOk = new QPushButton(QString::fromUtf8("Готово"), PanelButtons);
    ButtonOk->setObjectName("ButtonOk");
    ButtonOk->setGeometry(452, 8, 75, 25);
    ButtonOk->setDefault(true);
    connect(ButtonOk, &QPushButton::clicked, this, &QDialog::accept);
    column->addWidget(PanelButtons);
}

int TFormLog::ShowModal() { return exec(); }

void TFormLog::SetErrorReporter(TErrorReporter reporter) { Report = std::move(reporter); }

void TFormLog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TFormLog::FormShow() {
    RunGuarded(Report, [this] {
        // The window's colour shows in Panel, PanelButtons and PanelLog.
        ApplyBackground(*this, Settings->GetPanel().Color);
        const TLook log = LookOf(Settings->GetLog());
        ApplyLook(*PanelLogInner, log);
        ApplyLook(*RichEditLog, log);
        ShowLogFile();
    });
}

void TFormLog::ShowLogFile() {
    // The log the main window appends to: "Chat.log" in the current folder.
    // The folder's name is taken as bytes: it need not be UTF-8, and a name
    // decoded for Qt would then no longer lead to the file.
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::current_path(ec);
    const std::string path = ec ? std::string("Chat.log") : (folder / "Chat.log").string();
    const std::string text = LogText(ReadWholeFile(path));
    RichEditLog->setPlainText(QString::fromStdString(Cp1251ToUtf8(text)));
    RichEditLog->moveCursor(QTextCursor::End);
    RichEditLog->ensureCursorVisible();
    RichEditLog->verticalScrollBar()->setValue(RichEditLog->verticalScrollBar()->maximum());
}

std::string TFormLog::LogText(const std::string& cp866Bytes) {
    TStringList lines;
    lines.SetText(cp866Bytes);
    std::string text;
    text.reserve(cp866Bytes.size());
    for (const std::string& line : lines.Lines()) {
        text += Trimmed(DosToWin(line));
        text += '\n';
    }
    return text;
}
