#include "ui/FormMainImpl.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <climits>
#include <exception>
#include <thread>
#include <iostream>

#include "platform/Clock.h"
#include "platform/CodePages.h"
#include "settings/USettings.h"
#include "ui/ParagraphColumn.h"
#include "ui/QtBridge.h"
#include "ui/StatusBar.h"
#include "ui/TFrameParagraphImpl.h"
#include "ui/core/LessonNote.h"
#include "ui/core/Texts.h"
#include "ui/core/WhyText.h"
#include "ui/core/WindowPlace.h"

namespace {
constexpr int kClientWidth = 539, kClientHeight = 349;
constexpr int kMinOuterWidth = 480, kMinOuterHeight = 360;
// Border and caption of the desktop the window was designed on. The least
// outer size is kept on the client area with this frame taken off,
// so that the client area behaves alike under every window manager (frames
// differ widely on this platform and are unknown until the window is shown).
constexpr int kAssumedFrameWidth = 8, kAssumedFrameHeight = 31;
constexpr int kButtonSize = 40, kGlyphSize = 32;

// Black on light backgrounds, white on dark ones.
QColor ContrastingText(const QColor& background) {
    return background.lightness() >= 128 ? QColor(Qt::black) : QColor(Qt::white);
}

QFrame* NewPanel(QWidget* parent, const char* name) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFrameShape(QFrame::NoFrame);
    return panel;
}

// margin: the border inside the owner, in pixels. A frame's own bevel is
// already outside its contents and is not counted again.
QVBoxLayout* NewColumnLayout(QWidget* owner, int margin) {
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(0);
    return layout;
}
}  // namespace

TFormMain::TFormMain(TSettings& settings, TTurnOptions options, TErrorReporter reportError, QWidget* parent)
    : QWidget(parent),
      ImageList({QStringLiteral("teaching-on"), QStringLiteral("teaching-off")}, kGlyphSize),
      ReportError(std::move(reportError)),
      Store(settings) {
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(QStringLiteral("Velmora"));
    setWindowIcon(ProgramIcon());
    if (!ReportError)
        ReportError = [this](const std::string& text) {
            QMessageBox::critical(this, QStringLiteral("Velmora"), QString::fromUtf8(text.c_str()));
        };
    BuildComponents();
    resize(kClientWidth, kClientHeight);
    ApplySizeLimits();
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        move(area.x() + (area.width() - kClientWidth - kAssumedFrameWidth) / 2,
             area.y() + (area.height() - kClientHeight - kAssumedFrameHeight) / 2);
    }
    RestorePlace();
    Turns = std::make_unique<TTurnCycle>(*this, Store, std::move(options));
    FormCreate();
}

TFormMain::~TFormMain() { FormDestroy(); }

void TFormMain::BuildComponents() {
    auto* root = NewColumnLayout(this, 0);
    Panel = NewPanel(this, "Panel");
    StatusBar = new TStatusBar(3, this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setFixedHeight(24);
    root->addWidget(Panel, 1);
    root->addWidget(StatusBar);

    auto* panelLayout = NewColumnLayout(Panel, 0);
    PanelToolbar = NewPanel(Panel, "PanelToolbar");
    PanelToolbar->setFixedHeight(41);
    PanelCenter = NewPanel(Panel, "PanelCenter");
    PanelCenter->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    PanelCenter->setLineWidth(1);
    panelLayout->addWidget(PanelToolbar);
    panelLayout->addWidget(PanelCenter, 1);

    auto* centerLayout = NewColumnLayout(PanelCenter, 0);
    PanelDialog = NewPanel(PanelCenter, "PanelDialog");
    PanelInput = NewPanel(PanelCenter, "PanelInput");
    PanelInput->setFixedHeight(28);
    QFont inputFont(QStringLiteral("MS Sans Serif"));
    inputFont.setPixelSize(11);
    PanelInput->setFont(inputFont);
    centerLayout->addWidget(PanelDialog, 1);
    centerLayout->addWidget(PanelInput);

    auto* dialogLayout = NewColumnLayout(PanelDialog, 1);
    PanelDialogInner = new QLabel(QString::fromUtf8("Применяю настройки..."), PanelDialog);
    PanelDialogInner->setObjectName(QStringLiteral("PanelDialogInner"));
    PanelDialogInner->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    PanelDialogInner->setAlignment(Qt::AlignCenter);
    PanelDialogInner->setAutoFillBackground(true);
    PanelDialogInner->setMinimumSize(1, 1);  // the window's size limits rule, not the caption
    dialogLayout->addWidget(PanelDialogInner);

    auto* innerLayout = NewColumnLayout(PanelDialogInner, 0);
    ScrollBox = new QScrollArea(PanelDialogInner);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    ScrollBox->setFrameShape(QFrame::NoFrame);
    ScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBox->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ScrollBox->verticalScrollBar()->setTracking(true);
    ScrollBox->setWidgetResizable(false);
    ScrollBox->setFocusPolicy(Qt::NoFocus);
    ScrollBox->setMinimumSize(1, 1);
    Column = new TParagraphColumn;
    ScrollBox->setWidget(Column);
    ScrollBox->viewport()->setAutoFillBackground(true);
    ScrollBox->viewport()->installEventFilter(this);
    innerLayout->addWidget(ScrollBox);

    Edit = new QLineEdit(PanelInput);
    Edit->setObjectName(QStringLiteral("Edit"));
    Edit->setGeometry(2, 2, 471, 24);
    // No length limit of its own: a long paste arrives whole (Qt's default
    // would cut it at 32767 characters without a word).
    Edit->setMaxLength(INT_MAX);
    Edit->installEventFilter(this);
    SpeedButtonSay = new QToolButton(PanelInput);
    SpeedButtonSay->setObjectName(QStringLiteral("SpeedButtonSay"));
    SpeedButtonSay->setText(QString::fromUtf8("Сказать"));
    SpeedButtonSay->setAutoRaise(true);
    SpeedButtonSay->setFocusPolicy(Qt::NoFocus);
    SpeedButtonSay->setGeometry(475, 2, 59, 24);
    PanelInput->installEventFilter(this);

    SpeedButton1 = NewSpeedButton(PanelToolbar, "SpeedButton1", QString::fromUtf8("Настройки"), 0,
                                  QStringLiteral("options"));
    SpeedButtonTeaching = NewSpeedButton(PanelToolbar, "SpeedButtonTeaching",
                                         QString::fromUtf8("Обучение включить/выключить"), 40, QString());
    SpeedButtonStartBySystem = NewSpeedButton(PanelToolbar, "SpeedButtonStartBySystem",
                                              QString::fromUtf8("Новый диалог: начинает программа"), 80,
                                              QStringLiteral("start-system"));
    SpeedButtonStartByHuman = NewSpeedButton(PanelToolbar, "SpeedButtonStartByHuman",
                                             QString::fromUtf8("Новый диалог: начинаете вы"), 120,
                                             QStringLiteral("start-human"));
    SpeedButton2 = NewSpeedButton(PanelToolbar, "SpeedButton2", QString::fromUtf8("Просмотреть лог"), 172,
                                  QStringLiteral("log"));
    SpeedButton5 = NewSpeedButton(PanelToolbar, "SpeedButton5", QString::fromUtf8("Руководство"), 232,
                                  QStringLiteral("manual"));
    SpeedButtonAbout = NewSpeedButton(PanelToolbar, "SpeedButtonAbout", QString::fromUtf8("О программе"), 272,
                                      QStringLiteral("about"));
    SpeedButtonTeach = NewSpeedButton(PanelToolbar, "SpeedButtonTeach", QString::fromUtf8("Научить ответу"), 324,
                                      QStringLiteral("teach"));
    SpeedButtonWhy = NewSpeedButton(PanelToolbar, "SpeedButtonWhy", QString::fromUtf8("Почему так?"), 364,
                                    QStringLiteral("why"));
    // The rest of the teaching tools, in the teach button's menu. The keys
    // are only shown there (after a tab); the window's shortcuts run them.
    auto* teachMenu = new QMenu(SpeedButtonTeach);
    teachMenu->setObjectName(QStringLiteral("MenuTeach"));
    QAction* teach = teachMenu->addAction(QIcon(Glyph(QStringLiteral("teach"), 16)),
                                          QString::fromUtf8("Научить ответу…\tCtrl+E"));
    ActionLearned = teachMenu->addAction(QIcon(Glyph(QStringLiteral("learned"), 16)),
                                         QString::fromUtf8("Чему я научился…\tCtrl+Shift+E"));
    ActionUndoLesson = teachMenu->addAction(QString::fromUtf8("Забыть последний урок\tCtrl+Z"));
    ActionLearned->setObjectName(QStringLiteral("ActionLearned"));
    ActionUndoLesson->setObjectName(QStringLiteral("ActionUndoLesson"));
    SpeedButtonTeach->setMenu(teachMenu);
    SpeedButtonTeach->setPopupMode(QToolButton::MenuButtonPopup);
    SpeedButtonTeach->setGeometry(324, 0, kButtonSize + 12, kButtonSize);  // room for the menu's arrow
    SpeedButtonWhy->move(324 + kButtonSize + 12, 0);
    connect(teach, &QAction::triggered, this, &TFormMain::SpeedButtonTeachClick);
    connect(ActionLearned, &QAction::triggered, this, &TFormMain::SpeedButtonLearnedClick);
    connect(ActionUndoLesson, &QAction::triggered, this, &TFormMain::UndoLessonClick);
    SpeedButtonExit = NewSpeedButton(PanelToolbar, "SpeedButtonExit", QString::fromUtf8("Выход"), 498,
                                     QStringLiteral("exit"));
    PanelToolbar->installEventFilter(this);

    connect(SpeedButton1, &QToolButton::clicked, this, &TFormMain::SpeedButton1Click);
    connect(SpeedButtonTeaching, &QToolButton::clicked, this, &TFormMain::SpeedButtonTeachingClick);
    connect(SpeedButtonStartBySystem, &QToolButton::clicked, this, &TFormMain::SpeedButtonStartBySystemClick);
    connect(SpeedButtonStartByHuman, &QToolButton::clicked, this, &TFormMain::SpeedButtonStartByHumanClick);
    connect(SpeedButton2, &QToolButton::clicked, this, &TFormMain::SpeedButton2Click);
    connect(SpeedButtonAbout, &QToolButton::clicked, this, &TFormMain::SpeedButtonAboutClick);
    connect(SpeedButtonExit, &QToolButton::clicked, this, &TFormMain::SpeedButtonExitClick);
    connect(SpeedButtonSay, &QToolButton::clicked, this, &TFormMain::SpeedButtonSayClick);
    connect(SpeedButton5, &QToolButton::clicked, this, &TFormMain::SpeedButton5Click);
    connect(SpeedButtonTeach, &QToolButton::clicked, this, &TFormMain::SpeedButtonTeachClick);
    connect(SpeedButtonWhy, &QToolButton::clicked, this, &TFormMain::SpeedButtonWhyClick);

    SpeedButtonTeaching->setCheckable(true);
    NoteTimer = new QTimer(this);
    NoteTimer->setSingleShot(true);
    connect(NoteTimer, &QTimer::timeout, this, &TFormMain::ClearExpiredNote);

    StatusBar->SetPanelWidth(1, 80);
    StatusBar->SetPanelLowered(1, true);
    StatusBar->SetPanelWidth(2, 160);
    StatusBar->OnResize = [this] { StatusBarResize(); };
    BuildCommands();
    DescribeControls();
}

void TFormMain::BuildCommands() {
    CommandList = {
        {SpeedButtonStartByHuman, QKeySequence(Qt::CTRL | Qt::Key_N)},
        {SpeedButtonStartBySystem, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N)},
        {SpeedButtonTeaching, QKeySequence(Qt::CTRL | Qt::Key_T)},
        {SpeedButton1, QKeySequence(Qt::CTRL | Qt::Key_Comma)},
        {SpeedButton2, QKeySequence(Qt::CTRL | Qt::Key_L)},
        {SpeedButton5, QKeySequence(Qt::Key_F1)},
        {SpeedButtonTeach, QKeySequence(Qt::CTRL | Qt::Key_E)},
        {SpeedButtonWhy, QKeySequence(Qt::CTRL | Qt::Key_I)},
        {SpeedButtonExit, QKeySequence(Qt::CTRL | Qt::Key_Q)},
    };
    for (const TCommand& c : CommandList) {
        // The tooltip so far is the bare hint; the accessible name keeps it.
        c.Button->setAccessibleName(c.Button->toolTip());
        c.Button->setToolTip(c.Button->toolTip() + QStringLiteral(" (") +
                             c.Keys.toString(QKeySequence::NativeText) + QStringLiteral(")"));
        auto* shortcut = new QShortcut(c.Keys, this);
        connect(shortcut, &QShortcut::activated, c.Button, &QToolButton::click);
    }
    const QKeySequence learnedKeys(Qt::CTRL | Qt::SHIFT | Qt::Key_E), copyAllKeys(Qt::CTRL | Qt::SHIFT | Qt::Key_C),
        menuKeys(Qt::Key_F10);
    auto* learned = new QShortcut(learnedKeys, this);
    connect(learned, &QShortcut::activated, ActionLearned, &QAction::trigger);
    // Ctrl+C in the input line without a selection of its own comes through
    // the event filter; elsewhere in the window it comes here.
    auto* copy = new QShortcut(QKeySequence::Copy, this);
    connect(copy, &QShortcut::activated, this, &TFormMain::CopySelection);
    auto* copyAll = new QShortcut(copyAllKeys, this);
    connect(copyAll, &QShortcut::activated, this, &TFormMain::CopyConversation);
    auto* menu = new QShortcut(menuKeys, this);
    connect(menu, &QShortcut::activated, this, &TFormMain::ShowCommandMenu);
    // Ctrl+C and Ctrl+Z stay the input line's own (the event filter passes
    // them on when there is nothing of the line's to copy or undo).
    for (const TCommand& c : CommandList) CommandKeys.push_back(c.Keys);
    CommandKeys.insert(CommandKeys.end(), {learnedKeys, copyAllKeys, menuKeys});

    // The same commands as a menu, for the keyboard alone (F10) and for a
    // screen reader, which reads each with its keys.
    CommandMenu = new QMenu(this);
    CommandMenu->setObjectName(QStringLiteral("MenuCommands"));
    CommandMenu->setTitle(QString::fromUtf8("Команды"));
    const auto add = [this](const QString& text, const QKeySequence& keys, auto&& run) {
        QAction* action = CommandMenu->addAction(
            keys.isEmpty() ? text : text + QLatin1Char('\t') + keys.toString(QKeySequence::NativeText));
        connect(action, &QAction::triggered, this, run);
    };
    for (const TCommand& c : CommandList) {
        QToolButton* button = c.Button;
        add(button->accessibleName(), c.Keys, [button] { button->click(); });
        if (button == SpeedButtonTeach) {
            add(QString::fromUtf8("Чему я научился…"), learnedKeys, [this] { ActionLearned->trigger(); });
            add(QString::fromUtf8("Забыть последний урок"), QKeySequence(Qt::CTRL | Qt::Key_Z),
                [this] { UndoLessonClick(); });
        }
    }
    add(SpeedButtonAbout->toolTip(), QKeySequence(), [this] { SpeedButtonAbout->click(); });
    CommandMenu->addSeparator();
    add(QString::fromUtf8("Копировать выделенное"), QKeySequence(QKeySequence::Copy), [this] { CopySelection(); });
    add(QString::fromUtf8("Копировать весь разговор"), copyAllKeys, [this] { CopyConversation(); });
}

bool TFormMain::IsCommandKey(const QKeyEvent& event) const {
    const QKeySequence pressed(event.keyCombination());
    return std::any_of(CommandKeys.begin(), CommandKeys.end(),
                       [&](const QKeySequence& keys) { return keys.matches(pressed) == QKeySequence::ExactMatch; });
}

void TFormMain::ShowCommandMenu() {
    CommandMenu->popup(PanelToolbar->mapToGlobal(QPoint(0, PanelToolbar->height())));
    if (!CommandMenu->actions().isEmpty()) CommandMenu->setActiveAction(CommandMenu->actions().front());
}

void TFormMain::DescribeControls() {
    const auto describe = [](QWidget* w, const char* name, const char* description) {
        if (name) w->setAccessibleName(QString::fromUtf8(name));
        w->setAccessibleDescription(QString::fromUtf8(description));
    };
    describe(SpeedButton1, nullptr, "Цвета, шрифты, обучение, подписи и вывод реплик");
    describe(SpeedButtonTeaching, nullptr,
             "Включает или выключает обучение: при включённом программа запоминает, что вы отвечаете на её реплики");
    describe(SpeedButtonStartBySystem, nullptr, "Начинает новый диалог, первую реплику говорит программа");
    describe(SpeedButtonStartByHuman, nullptr, "Начинает новый диалог, первую реплику говорите вы");
    describe(SpeedButton2, nullptr, "Показывает запись разговоров");
    describe(SpeedButton5, nullptr, "Открывает краткое руководство");
    describe(SpeedButtonWhy, nullptr, "Показывает, из какого блока памяти взят последний ответ и его оценку");
    SpeedButtonTeach->setAccessibleDescription(
        QString::fromUtf8("Записывает в память ответ на фразу, который вы зададите. В меню кнопки: "
                          "чему я научился (Ctrl+Shift+E) и забыть последний урок (Ctrl+Z в пустой строке ввода)"));
    describe(SpeedButtonAbout, "О программе", "Название и версия программы");
    describe(SpeedButtonExit, nullptr, "Завершает разговор и программу");
    describe(SpeedButtonSay, "Сказать", "Отправляет написанную реплику, как клавиша Enter");
    describe(Edit, "Ваша реплика",
             "Напишите фразу и нажмите Enter. Пустая строка, bye, exit или abort завершают программу");
    describe(ScrollBox, "Диалог", "Реплики разговора, новые внизу");
    describe(PanelDialogInner, "Диалог", "Реплики разговора");
    describe(StatusBar, "Строка состояния", "Состояние программы и обучения");
    describe(StatusBar->PanelLabel(0), "Сообщение", "Пусто");
    describe(StatusBar->PanelLabel(1), "Состояние", "Слушаю, думаю или пишу");
    describe(StatusBar->PanelLabel(2), "Обучение", "Включено ли обучение");
}
QToolButton* TFormMain::NewSpeedButton(QWidget* parent, const char* name, const QString& hint, int x,
                                       const QString& glyph) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoRaise(true);
    // Tab reaches the toolbar (Space presses a button); a click leaves the
    // focus in the input line.
    button->setFocusPolicy(Qt::TabFocus);
    button->setToolTip(hint);
    button->setGeometry(x, 0, kButtonSize, kButtonSize);
    button->setIconSize(QSize(kGlyphSize, kGlyphSize));
    if (!glyph.isEmpty()) button->setIcon(QIcon(Glyph(glyph, kGlyphSize)));
    return button;
}

void TFormMain::ApplySizeLimits() {
    // No largest size: the window may be maximised, and the paragraphs
    // wrap anew at every width.
    setMinimumSize(kMinOuterWidth - kAssumedFrameWidth, kMinOuterHeight - kAssumedFrameHeight);
}

const std::vector<TFrameParagraph*>& TFormMain::Paragraphs() const { return Column->Paragraphs(); }

template <class F>
void TFormMain::Guarded(F&& handler) {
    try {
        handler();
        return;
    } catch (...) {
        try {
            const std::string error = Turns->FailureNotice(std::current_exception());
            if (ReportError && !error.empty()) ReportError(Cp1251ToUtf8(error));
        } catch (...) {
        }
    }
    try {
        Turns->RecoverFromError();
    } catch (...) {
    }
}

template <class F>
void TFormMain::ToolGuarded(F&& handler) {
    try {
        handler();
        return;
    } catch (...) {
        try {
            if (ReportError) ReportError(Cp1251ToUtf8(TTurnCycle::ErrorText(std::current_exception())));
        } catch (...) {
        }
    }
    try {
        Turns->RecoverFromError();
    } catch (...) {
    }
}

// ---- handlers -------------------------------------------------------------

void TFormMain::FormCreate() {
    Guarded([this] { Turns->Create(); });
    Guarded([this] { FormApplySettings(); });
}

void TFormMain::FormActivate() {
    Guarded([this] { Turns->Activate(); });
}

void TFormMain::FormDestroy() {
    if (Destroyed) return;
    Destroyed = true;
    SavePlace();
    Guarded([this] { Turns->Close(); });
}

void TFormMain::SpeedButtonSayClick() {
    Guarded([this] { Turns->Say(); });
}

void TFormMain::FormProcessKey(int key) {
    if (key != 13 || Turns->IsBusy()) return;
    SpeedButtonSayClick();
    FormSetFocus();
}

void TFormMain::SpeedButton1Click() {
    Guarded([this] {
        if (Turns->IsBusy() || !ShowOptions) return;
        // The dialog stores teaching at the click, whatever button closes
        // it: the window shows what is stored, so that it shows what it does.
        const int result = ShowOptions();
        SpeedButtonTeachingRedraw();
        if (result == QDialog::Accepted) FormApplySettings();
    });
}

void TFormMain::SpeedButton5Click() {
    Guarded([this] {
        if (!Turns->IsBusy() && ShowManual) ShowManual();
    });
}

void TFormMain::SpeedButton2Click() {
    Guarded([this] {
        if (!Turns->IsBusy() && ShowLog) ShowLog();
    });
}

void TFormMain::SpeedButtonAboutClick() {
    Guarded([this] {
        if (!Turns->IsBusy() && ShowAbout) ShowAbout();
    });
}

void TFormMain::SpeedButtonExitClick() {
    Guarded([this] { Turns->Exit(); });
}

void TFormMain::SpeedButtonTeachingClick() {
    Guarded([this] { Turns->ToggleTeaching(); });
    // Also when the switch was refused: the button's own check state flipped
    // at the click and must show what is stored.
    Guarded([this] { SpeedButtonTeachingRedraw(); });
}

void TFormMain::SpeedButtonStartBySystemClick() {
    Guarded([this] { Turns->StartBySystem(); });
}

void TFormMain::SpeedButtonStartByHumanClick() {
    Guarded([this] { Turns->StartByHuman(); });
}

void TFormMain::SpeedButtonTeachClick() {
    ToolGuarded([this] {
        if (Turns->IsBusy() || !ShowTeach) return;
        if (ShowTeach(std::string()) == QDialog::Accepted) NoteNewestLesson();
    });
}

void TFormMain::SpeedButtonWhyClick() {
    ToolGuarded([this] {
        if (Turns->IsBusy() || !ShowWhy || !Turns->HasHistory()) return;
        ShowWhy(WhyText(Turns->Brain().LastReply));
    });
}

void TFormMain::SpeedButtonLearnedClick() {
    ToolGuarded([this] {
        if (!Turns->IsBusy() && ShowLearned) ShowLearned();
    });
}

void TFormMain::UndoLessonClick() {
    ToolGuarded([this] {
        const std::string said = Turns->UndoLesson();
        if (!said.empty()) ShowNote(FromWin(said));
    });
}

void TFormMain::NoteNewestLesson() {
    if (const std::string note = LearnedNote(Turns->Lessons().NewestLesson()); !note.empty())
        ShowNote(FromWin(note));
}

void TFormMain::ShowNote(const QString& text) {
    StatusBar->SetPanelText(0, text);
    // Whole in the tooltip, where a narrow window cuts the panel short.
    StatusBar->PanelLabel(0)->setToolTip(text);
    NoteShownAt = Clock().NowMs();
    NoteTimer->start(static_cast<int>(kNoteMs));
}

void TFormMain::ClearExpiredNote() {
    const std::int64_t shown = Clock().NowMs() - NoteShownAt;
    if (shown >= kNoteMs) {
        StatusBar->SetPanelText(0, QString());
        StatusBar->PanelLabel(0)->setToolTip(QString());
    } else {
        NoteTimer->start(static_cast<int>(kNoteMs - shown));
    }
}

void TFormMain::Note(const std::string& text) { ShowNote(FromWin(text)); }

void TFormMain::ReplyOut() {
    // The reply's paragraph is the one before the open paragraph. Qt of this
    // age has no announcement event, and the paragraph's own text events
    // come with every character typed: the screen reader's focus goes to
    // the finished reply, which it then reads whole. The keyboard focus
    // stays in the input line.
    const auto& all = Paragraphs();
    if (all.size() < 2) return;
    QAccessibleEvent focus(all[all.size() - 2]->RichEdit, QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
}

void TFormMain::StatusBarResize() {
    StatusBar->SetPanelWidth(0, StatusBar->width() - StatusBar->PanelWidth(1) - StatusBar->PanelWidth(2));
}

void TFormMain::PanelInputResize() {
    const int w = PanelInput->width(), h = PanelInput->height();
    SpeedButtonSay->setGeometry(w - SpeedButtonSay->width() - 2, 2, SpeedButtonSay->width(), h - 4);
    Edit->resize(w - SpeedButtonSay->width() - 6, Edit->height());
}

void TFormMain::ToolbarResize() {
    // The exit button keeps its distance from the right edge (1 pixel).
    SpeedButtonExit->move(PanelToolbar->width() - kButtonSize - 1, 0);
}

// ---- public operations ----------------------------------------------------

QString TFormMain::SelectedDialogText() const {
    // Only one paragraph holds a selection the person sees: the one they
    // dragged across last (the others lose theirs when it starts).
    for (auto it = Paragraphs().rbegin(); it != Paragraphs().rend(); ++it) {
        const QTextCursor cursor = (*it)->RichEdit->textCursor();
        if (cursor.hasSelection()) return cursor.selection().toPlainText();
    }
    return {};
}

QString TFormMain::ConversationText() const {
    QStringList lines;
    for (const TFrameParagraph* p : Paragraphs()) lines << p->DisplayedText();
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    return lines.isEmpty() ? QString() : lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void TFormMain::CopySelection() {
    if (const QString text = SelectedDialogText(); !text.isEmpty()) QGuiApplication::clipboard()->setText(text);
}

void TFormMain::CopyConversation() {
    if (const QString text = ConversationText(); !text.isEmpty()) QGuiApplication::clipboard()->setText(text);
}

QMenu* TFormMain::ParagraphMenu(TFrameParagraph* paragraph) {
    QMenu* menu = paragraph->RichEdit->createStandardContextMenu();
    const TFrameParagraph* newestReply = nullptr;
    for (auto it = Paragraphs().rbegin(); it != Paragraphs().rend() && !newestReply; ++it)
        if ((*it)->GetKind() == 1) newestReply = *it;
    if (paragraph == newestReply) {
        menu->addSeparator();
        QAction* why = menu->addAction(QIcon(Glyph(QStringLiteral("why"), 16)), QString::fromUtf8("Почему так?\tCtrl+I"));
        why->setObjectName(QStringLiteral("ActionWhy"));
    }
    return menu;
}

void TFormMain::ShowNewest() {
    if (TFrameParagraph* last = Column->Last()) {
        ScrollBox->ensureWidgetVisible(last, 0, 0);
        QScrollBar* bar = ScrollBox->verticalScrollBar();
        bar->setValue(bar->maximum());
    }
}

void TFormMain::SavePlace() {
    const int values[4] = {x(), y(), width(), height()};
    try {
        for (int i = 0; i < 4; ++i) Store.SetWindowValue(kPlaceKeys[i], values[i]);
    } catch (const std::exception& e) {
        std::cerr << "velmora: the window's place is not kept: " << e.what() << '\n';
    }
}

void TFormMain::RestorePlace() {
    int values[4];
    for (int i = 0; i < 4; ++i) {
        const auto v = Store.GetWindowValue(kPlaceKeys[i]);
        if (!v) return;
        values[i] = *v;
    }
    // The least size first: the place is judged with the size the window
    // will really have, frame included.
    const QSize size = QSize(values[2], values[3]).expandedTo(minimumSize());
    std::vector<TBox> screens;
    if (QScreen* primary = QGuiApplication::primaryScreen()) {
        const QRect a = primary->availableGeometry();
        screens.push_back({a.x(), a.y(), a.width(), a.height()});
    }
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen == QGuiApplication::primaryScreen()) continue;
        const QRect a = screen->availableGeometry();
        screens.push_back({a.x(), a.y(), a.width(), a.height()});
    }
    const TBox placed = PlaceOnScreens(
        {values[0], values[1], size.width() + kAssumedFrameWidth, size.height() + kAssumedFrameHeight}, screens);
    // The size as fitted to the screen: a place kept on a larger screen, or
    // at another scale, must not leave the input line below the screen's
    // edge. The least size still holds on a screen smaller than that.
    resize(QSize(placed.Width - kAssumedFrameWidth, placed.Height - kAssumedFrameHeight).expandedTo(minimumSize()));
    move(placed.Left, placed.Top);
}

void TFormMain::FormSetFocus() { Edit->setFocus(Qt::OtherFocusReason); }

void TFormMain::SpeedButtonTeachingRedraw() {
    const bool on = Turns ? Turns->TeachingActive() : Store.GetTeaching();
    QPixmap glyph(kGlyphSize, kGlyphSize);
    glyph.fill(Qt::transparent);
    {
        QPainter painter(&glyph);
        painter.drawPixmap(0, 0, ImageList.Picture(on ? 0 : 1));
    }
    SpeedButtonTeaching->setIcon(QIcon(glyph));
    SpeedButtonTeaching->setChecked(on);  // a screen reader hears the toggle's state
    StatusBar->SetPanelText(2, FromWin(on ? Texts::TeachingOn() : Texts::TeachingOff()));
}

void TFormMain::FormApplySettings() {
    SpeedButtonTeachingRedraw();

    QPalette window = palette();
    const QColor frame = ToQColor(Store.GetPanel().Color);
    window.setColor(QPalette::Window, frame);
    // The status texts and the caption of "Сказать" stay readable on any
    // frame colour: black on light frames, white on dark ones.
    const QColor text = ContrastingText(frame);
    window.setColor(QPalette::WindowText, text);
    window.setColor(QPalette::ButtonText, text);
    setPalette(window);
    setAutoFillBackground(true);

    const QColor dialog = ToQColor(Store.GetPanelDialog().Color);
    for (QWidget* w : {static_cast<QWidget*>(PanelDialogInner), ScrollBox->viewport()}) {
        QPalette p = w->palette();
        p.setColor(QPalette::Window, dialog);
        // "Применяю настройки..." lies on the dialog area, not on the frame.
        p.setColor(QPalette::WindowText, ContrastingText(dialog));
        w->setPalette(p);
    }

    TSettingsList& reply = Store.GetPanelReply();
    QPalette edit = Edit->palette();
    edit.setColor(QPalette::Base, ToQColor(reply.Color));
    edit.setColor(QPalette::Text, ToQColor(reply.Font().Color));
    Edit->setPalette(edit);
    Edit->setFont(ToQFont(reply.Font()));

    if (!Paragraphs().empty()) {
        ScrollBox->hide();
        repaint();  // shows "Применяю настройки..." in the emptied dialog area
        for (TFrameParagraph* p : Paragraphs()) p->OnResizeHandler();
        Column->Restack();
        ScrollBox->show();
        ScrollBox->ensureWidgetVisible(Paragraphs().back(), 0, 0);
    }
}

// ---- the dialog view ------------------------------------------------------

int TFormMain::ParagraphCount() { return Column->Count(); }

void TFormMain::AddParagraph() {
    auto* paragraph = new TFrameParagraph(Store, nullptr);
    paragraph->OnEnter = [this] { FormSetFocus(); };
    paragraph->RichEdit->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(paragraph->RichEdit, &QWidget::customContextMenuRequested, this, [this, paragraph](const QPoint& at) {
        std::unique_ptr<QMenu> menu(ParagraphMenu(paragraph));
        QAction* chosen = menu->exec(paragraph->RichEdit->viewport()->mapToGlobal(at));
        // Run after the menu is gone: "Почему так?" opens a modal window.
        if (chosen && chosen->objectName() == QLatin1String("ActionWhy")) SpeedButtonWhyClick();
    });
    Column->Append(paragraph);
    ScrollBox->ensureWidgetVisible(paragraph, 0, 0);
}

void TFormMain::SetLastKind(int kind) {
    if (TFrameParagraph* last = Column->Last()) last->SetKind(kind);
}

void TFormMain::SetLastText(const std::string& text) {
    if (TFrameParagraph* last = Column->Last()) last->SetText(text);
}

std::string TFormMain::GetLastText() {
    const TFrameParagraph* last = Column->Last();
    return last ? last->GetText() : std::string();
}

void TFormMain::ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void TFormMain::RunAside(const std::function<void()>& work) {
    std::exception_ptr failure;
    std::atomic<bool> done{false};
    std::thread worker([this, &work, &failure, &done] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
        // Wakes the waiting below, also when it is about to wait.
        QMetaObject::invokeMethod(this, [] {}, Qt::QueuedConnection);
    });
    // Handled here rather than in a loop of its own: such a loop would not
    // even start once the program has been asked to end, and the window
    // would then stand unpainted until the reply is there. The turn waits
    // for its reply in any case, so that it ends with its files whole.
    while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    worker.join();
    if (failure) std::rethrow_exception(failure);
}

std::string TFormMain::GetStatus() { return ToWin(StatusBar->PanelText(1)); }

void TFormMain::SetStatus(const std::string& text) { StatusBar->SetPanelText(1, FromWin(text)); }

std::string TFormMain::TakeInput() {
    std::string text = ToWin(Edit->text());
    Edit->clear();
    return text;
}

void TFormMain::Terminate() {
    Terminating = true;
    QCoreApplication::exit(0);
}

// ---- events ---------------------------------------------------------------

bool TFormMain::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == Edit && type == QEvent::ShortcutOverride) {
        // The line edit would claim some command keys for editing (Ctrl+E is
        // "end of line" on many desktops), and their commands would never
        // run while it has the focus, which is always. Left unclaimed, the
        // window's shortcut takes them.
        if (IsCommandKey(*static_cast<QKeyEvent*>(event))) {
            event->ignore();
            return true;
        }
    } else if (watched == Edit && type == QEvent::KeyPress) {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        const int key = keyEvent->key();
        if ((key == Qt::Key_PageUp || key == Qt::Key_PageDown) && keyEvent->modifiers() == Qt::NoModifier) {
            ScrollBox->verticalScrollBar()->triggerAction(key == Qt::Key_PageUp ? QAbstractSlider::SliderPageStepSub
                                                                                : QAbstractSlider::SliderPageStepAdd);
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) FormProcessKey(13);
        // With nothing typed there is nothing of the line's own to undo:
        // Ctrl+Z takes back the last lesson instead.
        if (keyEvent->matches(QKeySequence::Undo) && Edit->text().isEmpty()) {
            UndoLessonClick();
            return true;
        }
        // The input line copies its own selection; without one, Ctrl+C
        // copies what is selected in the dialog.
        if (keyEvent->matches(QKeySequence::Copy) && !Edit->hasSelectedText()) {
            CopySelection();
            return true;
        }
    } else if (type == QEvent::Resize) {
        if (watched == PanelInput)
            PanelInputResize();
        else if (watched == PanelToolbar)
            ToolbarResize();
        else if (watched == ScrollBox->viewport()) {
            Column->SetColumnWidth(ScrollBox->viewport()->width());
            // A smaller window must not hide the newest line. Queued: the
            // scroll area sets its new range only after this event.
            QMetaObject::invokeMethod(this, &TFormMain::ShowNewest, Qt::QueuedConnection);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFormMain::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        QMetaObject::invokeMethod(this, [this] { FormActivate(); }, Qt::QueuedConnection);
}

void TFormMain::closeEvent(QCloseEvent* event) {
    // Closing the main window ends the program; a turn under way finishes
    // first, now without pauses (Ending).
    Terminating = true;
    QWidget::closeEvent(event);
}

void TFormMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Showing the window at start-up counts as its first activation, also
    // where no window manager hands out activation.
    QMetaObject::invokeMethod(this, [this] { FormActivate(); }, Qt::QueuedConnection);
}
