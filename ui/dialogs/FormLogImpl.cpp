/*
 * Implements the log viewer dialog: one tab shows the tail of the chat log and another the
 * unanswered phrases. Log bytes are read as CP866, trimmed per line, and shown through
 * Windows-1251 converted to UTF-8. The size is restored from settings before exec and saved each
 * time the dialog hides. Colours and log text are refreshed on each non-spontaneous show inside
 * RunGuarded, so a failure goes to the error reporter rather than through the event loop. An event
 * filter on the button strip keeps Ok a fixed distance from the right edge as the dialog resizes.
 */
#include "ui/dialogs/FormLogImpl.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFrame>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QScreen>
#include <QShowEvent>
#include <QTabWidget>
#include <cstdio>
#include <iostream>

#include "engine/UHelper.h"
#include "platform/CodePages.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/StringList.h"
#include "settings/USettings.h"
#include "ui/dialogs/StyleLook.h"
#include "ui/dialogs/TeachingTools.h"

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

// Strips bytes 0 to 32 at both ends, which covers spaces, tabs and the CR left after line
// splitting. Bytes above 127 count as text, so Windows-1251 Cyrillic stays.
std::string Trimmed(const std::string& s) {
    std::size_t begin = 0, end = s.size();
    while (begin < end && static_cast<unsigned char>(s[begin]) <= 32) ++begin;
    while (end > begin && static_cast<unsigned char>(s[end - 1]) <= 32) --end;
    return s.substr(begin, end - begin);
}

// Keys of section "Window" that keep the viewer's size.
const char* const kWidthKey = "LogWidth";
const char* const kHeightKey = "LogHeight";
// The viewer's designed size, and the smallest it can be made.
constexpr int kWidth = 536, kHeight = 347, kMinWidth = 320, kMinHeight = 200;
// The Ok button keeps this distance from the right edge of its strip.
constexpr int kOkFromRight = (kWidth - 2) - 452;  // the strip lies inside a 1-pixel bevel

// "12,3 МБ" / "512 КБ" (Windows-1251): how much of the log is left out.
std::string SizeText(std::uint64_t bytes) {
    char buf[64];
    // From 1 MB up, one decimal is shown; below that, whole KB rounded up. For example, 1536 bytes
    // gives (1536 + 1023) / 1024 = 2 KB, and 1572864 bytes gives 1.5 MB.
    if (bytes >= 1024 * 1024)
        std::snprintf(buf, sizeof buf, "%.1f \xCC\xC1", static_cast<double>(bytes) / (1024.0 * 1024.0));
    else
        std::snprintf(buf, sizeof buf, "%llu \xCA\xC1", static_cast<unsigned long long>((bytes + 1023) / 1024));
    std::string text = buf;
    // snprintf writes '.' as the decimal point; the text shows a comma.
    for (char& c : text)
        if (c == '.') c = ',';
    return text;
}
}  // namespace

TFormLog::TFormLog(TSettings& settings, QWidget* parent) : QDialog(parent), Store(settings) {
    setObjectName("FormLog");
    setWindowTitle("Log");
    setFont(CaptionFont("MS Sans Serif", 8));
    resize(kWidth, kHeight);
    setMinimumSize(kMinWidth, kMinHeight);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The default reporter is a message box over this dialog; SetErrorReporter replaces it.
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
    Tabs = new QTabWidget(Panel);
    Tabs->setObjectName("Tabs");
    Tabs->setDocumentMode(true);
    Tabs->addTab(PanelLog, QString::fromUtf8("Лог"));
    PageUnanswered = new TUnansweredPage(Tabs);
    Tabs->addTab(PageUnanswered, QString::fromUtf8("Без ответа"));
    Tabs->setAccessibleName(QString::fromUtf8("Лог и фразы без ответа"));
    column->addWidget(Tabs, 1);

    PanelButtons = Frame(Panel, "PanelButtons", QFrame::NoFrame, QFrame::Plain);
    PanelButtons->setFixedHeight(41);
    ButtonOk = new QPushButton(QString::fromUtf8("Готово"), PanelButtons);
    ButtonOk->setObjectName("ButtonOk");
    ButtonOk->setGeometry(452, 8, 75, 25);
    ButtonOk->setDefault(true);
    connect(ButtonOk, &QPushButton::clicked, this, &QDialog::accept);
    column->addWidget(PanelButtons);
    // The filter only acts on the strip's resize events; see eventFilter.
    PanelButtons->installEventFilter(this);

    RichEditLog->setAccessibleName(QString::fromUtf8("Лог"));
    RichEditLog->setAccessibleDescription(QString::fromUtf8("Запись разговоров, новые строки внизу"));
    ButtonOk->setAccessibleName(QString::fromUtf8("Готово"));
    ButtonOk->setAccessibleDescription(QString::fromUtf8("Закрывает лог"));
}

bool TFormLog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == PanelButtons && event->type() == QEvent::Resize)
        ButtonOk->move(PanelButtons->width() - kOkFromRight, ButtonOk->y());
    return QDialog::eventFilter(watched, event);
}

void TFormLog::hideEvent(QHideEvent* event) {
    // The size is saved after the base hide handling. A settings failure goes to stderr, because
    // an exception here would cross Qt's event loop.
    QDialog::hideEvent(event);
    try {
        Store.SetWindowValue(kWidthKey, width());
        Store.SetWindowValue(kHeightKey, height());
    } catch (const std::exception& e) {
        std::cerr << "velmora: the log viewer's size is not kept: " << e.what() << '\n';
    }
}

void TFormLog::RestoreSize() {
    const auto w = Store.GetWindowValue(kWidthKey), h = Store.GetWindowValue(kHeightKey);
    // If either value is missing, the designed size stays.
    if (!w || !h) return;
    // Expand to the minimum, then bound to the screen. For example, a saved 100x900 on a 1280x720
    // available area becomes 320x720.
    QSize size = QSize(*w, *h).expandedTo(minimumSize());
    // A screen smaller than before: the whole viewer still fits on it.
    if (const QScreen* s = screen()) size = size.boundedTo(s->availableGeometry().size());
    resize(size);
}


void TFormLog::SetErrorReporter(TErrorReporter reporter) { Report = std::move(reporter); }

void TFormLog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only shows the program itself causes reload colours and the log; a spontaneous show from the
    // window system does not.
    if (!event->spontaneous()) FormShow();
}

int TFormLog::ShowModal() {
    // The size is restored before exec so the first showing already has it; a failure is only
    // reported, and the dialog still opens.
    RunGuarded(Report, [this] { RestoreSize(); });
    return exec();
}

void TFormLog::FormShow() {
    RunGuarded(Report, [this] {
        // The window's colour shows in Panel, PanelButtons and PanelLog.
        ApplyBackground(*this, Store.GetPanel().Color);
        const TLook log = LookOf(Store.GetLog());
        ApplyLook(*PanelLogInner, log);
        ApplyLook(*RichEditLog, log);
        ShowLogFile();
    });
    // The unanswered page reloads even when the guarded part above failed.
    PageUnanswered->Reload();
}

void TFormLog::SetLogFile(const std::string& path) { LogFile = path; }

void TFormLog::ShowLogFile() {
    // The log the main window appends to. The path is taken as bytes: it need
    // not be UTF-8, and a name decoded for Qt would then no longer lead to
    // the file.
    std::string path = LogFile;
    // With no log set, it falls back to Chat.log in the current folder.
    if (path.empty()) path = JoinPath(CurrentFolder(), "Chat.log");
    const TFileTail tail = ReadFileTail(path, kShownBytes);
    std::string text = LogText(tail.Bytes);
    // Skipped counts the bytes before the tail, and a note naming their size goes first.
    if (tail.Skipped > 0)
        text = Utf8ToCp1251("[Показан конец лога; начало (") + SizeText(tail.Skipped) +
               Utf8ToCp1251(") не показано.]\n") + text;
    RichEditLog->setPlainText(QString::fromStdString(Cp1251ToUtf8(text)));
    // Moving the cursor and the scroll bar to the end puts the newest lines, at the bottom, in
    // view.
    RichEditLog->moveCursor(QTextCursor::End);
    RichEditLog->ensureCursorVisible();
    RichEditLog->verticalScrollBar()->setValue(RichEditLog->verticalScrollBar()->maximum());
}

std::string TFormLog::LogText(const std::string& cp866Bytes) {
    TStringList lines;
    lines.SetText(cp866Bytes);
    std::string text;
    text.reserve(cp866Bytes.size());
    // Each line is converted from CP866, then trimmed, and ends with "\n", including the last one.
    for (const std::string& line : lines.Lines()) {
        text += Trimmed(DosToWin(line));
        text += '\n';
    }
    return text;
}
