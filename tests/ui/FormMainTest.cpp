// The main window on the offscreen platform: a scripted engine, a manual
// clock (no test waits) and a temporary folder as the current directory.
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QLibraryInfo>
#include <QMenu>
#include <QShortcut>
#include <QtTest>
#include <QAccessible>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <atomic>
#include <chrono>
#include <thread>
#include <filesystem>
#include <map>
#include <memory>
#include <sys/stat.h>

#include "ScriptedEngine.h"
#include "UiTestEnv.h"
#include "engine/UHelper.h"
#include "platform/CodePages.h"
#include "settings/USettings.h"
#include "ui/Application.h"
#include "ui/FormMainImpl.h"
#include "ui/QtBridge.h"
#include "ui/StatusBar.h"
#include "ui/TFrameParagraphImpl.h"
#include "ui/core/Texts.h"

namespace {
// Lines in the chat log and in the settings file end with this carriage return and line feed pair,
// so expected file contents are built from it.
const std::string CRLF = "\r\n";

// One window over its own folder, settings and clock.
struct TWindow {
    // Members are built in declaration order, so Env and Engine exist before Form is made from
    // Env.Store() and Engine.Make(). They are destroyed in reverse, so Form goes first, while its
    // folder and engine still exist. Passing scripted as false leaves options.Engine untouched, so
    // the window runs the engine named in options over the files in the folder.
    explicit TWindow(TTurnOptions options = {}, bool scripted = true) {
        if (scripted) options.Engine = Engine.Make();
        // Every error the window reports through its callback is appended to Errors, so a case can
        // assert that nothing was reported, or how many times and with what text.
        Form = std::make_unique<TFormMain>(Env.Store(), options, [this](const std::string& e) { Errors.push_back(e); });
    }
    // Shows the window and lets the first activation open a dialog.
    void Open(bool systemBegins = false) {
        // The single scripted value decides who opens the first dialog: 0.9 makes the program
        // begin and 0.1 the person. It lives until Open returns, so FormActivate draws from it.
        TScriptedRandom random({systemBegins ? 0.9 : 0.1});
        Form->show();
        QApplication::processEvents();
        // FormActivate is called directly because the offscreen platform may not activate the
        // window. The QVERIFY then checks that the pending first activation was consumed.
        Form->FormActivate();
        QVERIFY(!Form->Cycle().FirstActivationPending());
    }
    // Types the text into the input line key by key, then presses Enter.
    void Type(const QString& text) {
        for (const QChar c : text) {
            // Key_unknown with the character as its text makes the line edit insert that
            // character, whatever it is, even Cyrillic or a blank, without needing a key code for
            // it.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(Form->Edit, &press);
        }
        // The Return click is sent only after every character is in the line, so the whole text
        // goes as one phrase and one turn.
        QTest::keyClick(Form->Edit, Qt::Key_Return);
    }
    // Panel 1 holds the state text (listening, thinking, writing); it is converted with ToWin so
    // it compares directly with the std::string values from Texts.
    std::string Status() const { return ToWin(Form->StatusBar->PanelText(1)); }
    // Returns the displayed text of each paragraph in order, from the banner at the front to the
    // open empty paragraph at the end.
    QStringList Shown() const {
        QStringList texts;
        for (const TFrameParagraph* p : Form->Paragraphs()) texts << p->DisplayedText();
        return texts;
    }
    // Kinds as the paragraphs report them. In this file 0 marks the person's phrase, 1 the
    // program's reply and 2 a system message, matching the styles checked further down.
    std::vector<int> Kinds() const {
        std::vector<int> kinds;
        for (const TFrameParagraph* p : Form->Paragraphs()) kinds.push_back(p->GetKind());
        return kinds;
    }
    // Counts from the end: 0 is the open empty paragraph that waits for the next phrase, 1 the
    // paragraph before it. The caller keeps fromEnd below the number of paragraphs.
    TFrameParagraph* Paragraph(int fromEnd) const {
        const auto& all = Form->Paragraphs();
        return all[all.size() - 1 - static_cast<std::size_t>(fromEnd)];
    }

    TUiTestEnv Env;
    TScriptedEngine Engine;
    std::vector<std::string> Errors;
    std::unique_ptr<TFormMain> Form;
};

// The press and release are posted, not sent, so they wait in the queue and are handled only when
// the window's event loop next runs, for instance while the engine is working.
void PostClick(QWidget* w) {
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    const QPointF global = w->mapToGlobal(at);
    // The press carries LeftButton in the buttons held, and the release carries NoButton, as a
    // real click does; both are aimed at the widget's centre.
    QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                   Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                                   Qt::NoButton, Qt::NoModifier));
}

// Posts a press and a release of one key, to be handled when the event loop next runs. The
// optional text is what a line edit would insert for the key.
void PostKey(QWidget* w, int key, const QString& text = {}) {
    QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
    QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
}

// Source literals are UTF-8, so the Cyrillic expectations are turned into QString through fromUtf8
// rather than through the local 8-bit code page.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }
}  // namespace

// QTest runs each private slot as one case in declaration order. A slot ending in _data supplies
// the rows for the slot of the same name, which then runs once per row. Each case builds its own
// TWindow over a fresh folder.
class FormMainTest : public QObject {
    Q_OBJECT
private slots:
    void componentsArePlacedAsDesigned();
    void bevelledPanelsInsetTheirContentOnlyOnce();
    void componentsAreNestedAsPlaced();
    void windowIsCentredOnTheDesktop();
    void toolbarButtons_data();
    void toolbarButtons();
    void resizingKeepsTheStripsInPlace_data();
    void resizingKeepsTheStripsInPlace();
    void humanTurnWithSimpleOutput();
    void systemStartsADialog();
    void exitPhraseOrEmptyInputEndsTheProgram_data();
    void exitPhraseOrEmptyInputEndsTheProgram();
    void nothingActsBeforeTheFirstActivation();
    void clicksAndEnterAreIgnoredWhileThinkingOrWriting();
    void teachingButtonFlipsTheStateGlyphAndPanel2();
    void terminalSimulationEndsWithExactlyTheReply();
    void paragraphTakesTheStyleOfItsKind_data();
    void paragraphTakesTheStyleOfItsKind();
    void aFreshParagraphIsAnEmptyReadOnlySystemMessage();
    void paragraphShowsPrefixAndFitsItsLines_data();
    void paragraphShowsPrefixAndFitsItsLines();
    void longTextWrapsAndNarrowingRewraps();
    void applyingTheStyleColoursTheWindow_data();
    void applyingTheStyleColoursTheWindow();
    void theApplyingCaptionContrastsWithTheDialogArea_data();
    void theApplyingCaptionContrastsWithTheDialogArea();
    void applyingTheStyleAddsOrRemovesPrefixes();
    void theWindowUsesTheStoreItIsGivenNotTheGlobalOne();
    void optionsOkReappliesTheStyleCancelDoesNot();
    void dialogsOpenOnlyWhileListening();
    void aLogThatCannotBeWrittenIsReportedAndTheWindowListensAgain();
    void aUserMemoryThatCannotBeWrittenLosesNothing();
    void aRefusedSettingsWriteIsReportedAndChangesNothing();
    void textWindows1251CannotHoldBecomesQuestionMarks();
    void aHugePasteIsCutToThePhraseLimitWithOneNotice();
    void aPastedTextWithLineBreaksIsOnePhrase();
    void clickingIntoTheDialogReturnsTheFocusToTheInputLine();
    void exitButtonEndsTheProgramAndTheLogClosesWithABreak();
    void closingTheWindowMidReplyFinishesTheTurnAtOnce();
    void optionsCancelLeftTheTeachingIndicatorStale();
    void newestLineLeftTheViewWhenTheWindowShrank();
    void shortcutsClickTheirButtons_data();
    void shortcutsClickTheirButtons();
    void shortcutsReachTheirCommands();
    void accessibleNames_data();
    void accessibleNames();
    void everyControlIsNamedForAScreenReader();
    void paragraphsSayWhoSpeaks();
    void copyingTheSelectionAndTheConversation();
    void theWindowComesBackWhereItWasLeft();
    void aWindowKeptOffTheScreenComesBackOnIt();
    void theWindowsPlaceIsWrittenOnlyWhenItChanged();
    void qtsOwnDialogsSpeakRussian();
    void theWindowHasTheProgramsIcon();
    void teachingToolsFromTheKeyboard_data();
    void teachingToolsFromTheKeyboard();
    void theTeachMenuHoldsTheOtherTools();
    void ctrlZTakesBackATaughtTurnToTheExactBytes();
    void aReadOnlyMemoryRefusesTheUndoEveryTimeAndTheWindowListens();
    void aRefusedTeachingSwitchIsToldEveryTimeAndNoReplyIsSaidMissing();
    void onlyTheNewestReplyOffersWhyInItsMenu();
    void commandKeysWentToTheInputLineInsteadOfTheirCommands_data();
    void commandKeysWentToTheInputLineInsteadOfTheirCommands();
    void everyCommandWasOutOfTheKeyboardsReach();
    void theWindowCouldNotGrowPastItsDesignedSize();
    void theWindowFrozeWhileItThought();
    void aScreenReaderCouldNotFollowTheConversation();
    void lessonsWereLearnedAndForgottenWithoutAWord();
    void pageKeysDidNotScrollTheConversation();
    void aKeptPlaceLargerThanTheScreenCameBackOffIt();
    void theMenuNamedAndPicturedTheProgramOtherwiseThanTheWindow();
};

// Checks the designed geometry, captions, status panels and image list of a freshly opened window,
// and that each named part can be found by its object name.
void FormMainTest::componentsArePlacedAsDesigned() {
    TWindow w;
    TFormMain& f = *w.Form;
    w.Open();
    QCOMPARE(f.windowTitle(), U("Velmora"));
    // 539 x 349 is the client area; adding the 8 x 31 frame assumed elsewhere gives the 547 x 380
    // outer size used for centring.
    QCOMPARE(f.size(), QSize(539, 349));
    // The least outer size 480 x 360 less a desktop frame of 8 x 31; no largest.
    QCOMPARE(f.minimumSize(), QSize(472, 329));
    // QWIDGETSIZE_MAX in both directions means no largest size is set, so the window can be
    // maximised or grown freely.
    QCOMPARE(f.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    QCOMPARE(f.PanelToolbar->height(), 41);
    QCOMPARE(f.StatusBar->height(), 24);
    QCOMPARE(f.PanelInput->height(), 28);
    QCOMPARE(f.StatusBar->PanelCount(), 3);
    QCOMPARE(f.StatusBar->PanelWidth(1), 80);
    QCOMPARE(f.StatusBar->PanelWidth(2), 160);
    QCOMPARE(f.StatusBar->PanelText(0), QString());
    QCOMPARE(f.Edit->pos(), QPoint(2, 2));
    QCOMPARE(f.Edit->height(), 24);
    QCOMPARE(f.SpeedButtonSay->text(), U("Сказать"));
    QCOMPARE(f.SpeedButtonSay->width(), 59);
    QCOMPARE(f.PanelDialogInner->text(), U("Применяю настройки..."));
    QCOMPARE(f.ScrollBox->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // The image list holds two 32 x 32 pictures that must differ; the teaching button shows
    // picture 0 when teaching is on and picture 1 when it is off.
    QCOMPARE(f.ImageList.Count(), 2);
    QCOMPARE(f.ImageList.Picture(0).size(), QSize(32, 32));
    QVERIFY(f.ImageList.Picture(0).toImage() != f.ImageList.Picture(1).toImage());
    for (QWidget* c : {static_cast<QWidget*>(f.Panel), static_cast<QWidget*>(f.PanelCenter),
                       static_cast<QWidget*>(f.PanelDialog), static_cast<QWidget*>(f.PanelInput),
                       static_cast<QWidget*>(f.Edit), static_cast<QWidget*>(f.ScrollBox)})
        QVERIFY2(f.findChild<QWidget*>(c->objectName()) == c, qPrintable(c->objectName()));
    QCOMPARE(f.Paragraphs().front()->DisplayedText(), FromWin(Texts::Banner()));
    // Focus is accepted as either the input line or no focus at all, since the offscreen platform
    // may leave the window inactive.
    QVERIFY(f.Edit->hasFocus() || !QApplication::focusWidget() || QApplication::focusWidget() == f.Edit);
}

// Traces the inset arithmetic: PanelCenter spans 349 - 24 - 41 = 284 rows below the 41-row
// toolbar. PanelDialog loses one row at the top and one at the bottom plus the 28-row input strip,
// giving 254. PanelInput starts at 284 - 1 - 28 = 255.
void FormMainTest::bevelledPanelsInsetTheirContentOnlyOnce() {
    // A 1-pixel bevel or border takes 1 pixel on each side, no more.
    TWindow w;
    TFormMain& f = *w.Form;
    w.Open();
    QCOMPARE(f.PanelCenter->geometry(), QRect(0, 41, 539, 349 - 24 - 41));
    QCOMPARE(f.PanelDialog->geometry(), QRect(1, 1, 537, f.PanelCenter->height() - 2 - 28));
    QCOMPARE(f.PanelInput->geometry(), QRect(1, f.PanelCenter->height() - 1 - 28, 537, 28));
    // Each nested bevel shrinks its child by exactly one pixel on every side, so a doubled inset
    // shows up as a rectangle two pixels smaller.
    QCOMPARE(f.PanelDialogInner->geometry(), f.PanelDialog->rect().adjusted(1, 1, -1, -1));
    QCOMPARE(f.ScrollBox->geometry(), f.PanelDialogInner->rect().adjusted(1, 1, -1, -1));
    // 537 - 59 - 6 = 472: the input strip's width less the 59-pixel Say button and the gaps
    // between the edit, the button and the strip's edges.
    QCOMPARE(f.Edit->width(), 537 - 59 - 6);
}

void FormMainTest::componentsAreNestedAsPlaced() {
    TWindow w;
    TFormMain& f = *w.Form;
    w.Open();
    // Each pair is a child and the parent it must have, checked through parentWidget rather than
    // through the widget tree's search.
    const std::pair<QWidget*, QWidget*> nesting[] = {
        {f.Panel, &f},           {f.StatusBar, &f},           {f.PanelToolbar, f.Panel},
        {f.PanelCenter, f.Panel}, {f.PanelDialog, f.PanelCenter}, {f.PanelInput, f.PanelCenter},
        {f.PanelDialogInner, f.PanelDialog}, {f.ScrollBox, f.PanelDialogInner}, {f.Edit, f.PanelInput},
        {f.SpeedButtonSay, f.PanelInput}};
    for (const auto& [child, parent] : nesting)
        QVERIFY2(child->parentWidget() == parent, qPrintable(child->objectName()));
    // Every paragraph must sit inside the scroll area's content widget, so that it scrolls with
    // the conversation.
    for (const TFrameParagraph* p : f.Paragraphs())
        QVERIFY(p->parentWidget() == f.ScrollBox->widget());
    // The status bar below everything else, the toolbar above the dialog.
    QCOMPARE(f.StatusBar->geometry(), QRect(0, 349 - 24, 539, 24));
    QCOMPARE(f.Panel->geometry(), QRect(0, 0, 539, 349 - 24));
    QCOMPARE(f.PanelToolbar->geometry(), QRect(0, 0, 539, 41));
    // 11 is a pixel size, not a point size, so the input strip's font does not depend on the
    // screen's resolution.
    QCOMPARE(f.PanelInput->font().family(), U("MS Sans Serif"));
    QCOMPARE(f.PanelInput->font().pixelSize(), 11);
    // Status panel 1 is sunken while panels 0 and 2 have no frame at all.
    QCOMPARE(f.StatusBar->PanelLabel(1)->frameShadow(), QFrame::Sunken);
    QCOMPARE(f.StatusBar->PanelLabel(2)->frameShape(), QFrame::NoFrame);
    QCOMPARE(f.StatusBar->PanelLabel(0)->frameShape(), QFrame::NoFrame);
}

// The window is not shown here, so the position comes straight from construction. The centring
// uses the outer size 547 x 380 (539 + 8, 349 + 31) within the screen's available area.
void FormMainTest::windowIsCentredOnTheDesktop() {
    TWindow w;
    const QRect desk = w.Form->screen()->availableGeometry();
    // The outer size is the client area and the desktop's frame (8 x 31).
    QCOMPARE(w.Form->pos(), desk.topLeft() + QPoint((desk.width() - 547) / 2, (desk.height() - 380) / 2));
}

// One row per toolbar button: object name, left edge, tooltip with its shortcut, and width. The
// exit button alone sits at 498 so its right edge meets the toolbar's right bevel.
void FormMainTest::toolbarButtons_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("x");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<int>("width");
    QTest::newRow("options") << "SpeedButton1" << 0 << U("Настройки (Ctrl+,)") << 40;
    QTest::newRow("teaching") << "SpeedButtonTeaching" << 40 << U("Обучение включить/выключить (Ctrl+T)") << 40;
    QTest::newRow("system") << "SpeedButtonStartBySystem" << 80 << U("Новый диалог: начинает программа (Ctrl+Shift+N)") << 40;
    QTest::newRow("human") << "SpeedButtonStartByHuman" << 120 << U("Новый диалог: начинаете вы (Ctrl+N)") << 40;
    QTest::newRow("log") << "SpeedButton2" << 172 << U("Просмотреть лог (Ctrl+L)") << 40;
    QTest::newRow("manual") << "SpeedButton5" << 232 << U("Руководство (F1)") << 40;
    QTest::newRow("about") << "SpeedButtonAbout" << 272 << U("О программе") << 40;
    // With the arrow of its menu ("Чему я научился", "Забыть последний урок").
    QTest::newRow("teach") << "SpeedButtonTeach" << 324 << U("Научить ответу (Ctrl+E)") << 52;
    QTest::newRow("why") << "SpeedButtonWhy" << 376 << U("Почему так? (Ctrl+I)") << 40;
    QTest::newRow("exit") << "SpeedButtonExit" << 498 << U("Выход (Ctrl+Q)") << 40;
}

// Every toolbar button is 40 pixels high at the top of the toolbar, auto-raised, has an icon, and
// takes focus from Tab only.
void FormMainTest::toolbarButtons() {
    QFETCH(QString, name);
    QFETCH(int, x);
    QFETCH(QString, hint);
    QFETCH(int, width);
    TWindow w;
    w.Open();
    auto* button = w.Form->PanelToolbar->findChild<QToolButton*>(name);
    QVERIFY(button);
    QCOMPARE(button->geometry(), QRect(x, 0, width, 40));
    QCOMPARE(button->toolTip(), hint);
    QVERIFY(button->autoRaise());
    QVERIFY(!button->icon().isNull());
    // Tab reaches it; a click leaves the focus in the input line.
    QCOMPARE(button->focusPolicy(), Qt::TabFocus);
}

// Sizes from the least allowed size up to the largest designed one; each must be taken exactly.
void FormMainTest::resizingKeepsTheStripsInPlace_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("narrowest") << QSize(472, 329);
    QTest::newRow("wider") << QSize(600, 400);
    QTest::newRow("widest") << QSize(632, 449);
}

void FormMainTest::resizingKeepsTheStripsInPlace() {
    QFETCH(QSize, size);
    TWindow w;
    TFormMain& f = *w.Form;
    w.Open();
    f.resize(size);
    QApplication::processEvents();
    QCOMPARE(f.size(), size);
    // Panels 1 and 2 keep their fixed 80 and 160 pixels, so panel 0 takes the rest: the status
    // bar's width less 240.
    QCOMPARE(f.StatusBar->PanelWidth(0), f.StatusBar->width() - 240);
    // The Say button stays two pixels from the input strip's right edge, two pixels from its top,
    // four pixels shorter than the strip, and two pixels after the edit, so only the edit
    // stretches.
    QCOMPARE(f.SpeedButtonSay->geometry().right() + 1, f.PanelInput->width() - 2);
    QCOMPARE(f.SpeedButtonSay->y(), 2);
    QCOMPARE(f.SpeedButtonSay->height(), f.PanelInput->height() - 4);
    QCOMPARE(f.SpeedButtonSay->x() - (f.Edit->x() + f.Edit->width()), 2);
    // The exit button's right edge follows the toolbar's width, one pixel inside it, at every
    // size.
    QCOMPARE(f.SpeedButtonExit->geometry().right() + 1, f.PanelToolbar->width() - 1);
}

// A whole human turn with the reply shown at once: the typed phrase, trimmed of its outer blanks,
// and the reply become paragraphs, the log and the engine's memory.
void FormMainTest::humanTurnWithSimpleOutput() {
    TWindow w;
    w.Engine.Replies = {Dos("Привет! Как дела?")};
    w.Open();
    // The manual clock starts the turn at 5000; after it the clock reads 7000, so the turn
    // advanced it by exactly 2000 without any real waiting.
    w.Env.Clock.Now = 5000;
    w.Type(U("  Привет, Велмора  "));

    // After the banner come the human-start marker and an empty line, then the trimmed phrase, the
    // reply and the open empty paragraph.
    QCOMPARE(w.Shown(), QStringList({FromWin(Texts::Banner()), U("[* Human starts new dialog *]"), U(""),
                                     U("Привет, Велмора"), U("Привет! Как дела?"), U("")}));
    QCOMPARE(w.Kinds(), (std::vector<int>{2, 2, 2, 0, 1, 2}));
    // The log starts with a blank line for the new dialog, then one line per utterance, each with
    // two leading blanks and its own marker byte, in the code page produced by Dos.
    QCOMPARE(w.Env.Read("Chat.log"),
             CRLF + "  \x97: " + Dos("Привет, Велмора") + CRLF + "  \x91: " + Dos("Привет! Как дела?") + CRLF);
    // The engine's memory lists the reply before the phrase.
    QCOMPARE(w.Form->Cycle().Brain().Lines(),
             (std::vector<std::string>{Dos("Привет! Как дела?"), Dos("Привет, Велмора")}));
    QCOMPARE(w.Status(), Texts::Listening());
    QCOMPARE(w.Form->Edit->text(), QString());
    QCOMPARE(w.Env.Clock.Now, std::int64_t{7000});
    QVERIFY(w.Errors.empty());
}

// With the program beginning, the engine is asked with an empty history and its reply opens the
// dialog; a later human start clears the memory and adds an empty line to the log.
void FormMainTest::systemStartsADialog() {
    TWindow w;
    w.Engine.Replies = {Dos("Как тебя зовут?")};
    w.Open(true);
    QCOMPARE(w.Shown().mid(1), QStringList({U("[* System starts new dialog *]"), U(""), U("Как тебя зовут?"), U("")}));
    QCOMPARE(w.Env.Read("Chat.log"), CRLF + "  \x91: " + Dos("Как тебя зовут?") + CRLF);
    // One engine call, with an empty list of earlier phrases.
    QCOMPARE(w.Engine.Seen, (std::vector<std::vector<std::string>>{{}}));

    QTest::mouseClick(w.Form->SpeedButtonStartByHuman, Qt::LeftButton);
    QCOMPARE(w.Shown().mid(4), QStringList({U("[* Human starts new dialog *]"), U(""), U("")}));
    QCOMPARE(w.Form->Cycle().Brain().Count(), 0);
    // Starting a new dialog appends one more CRLF to the log, an empty line separating dialogs.
    QCOMPARE(w.Env.Read("Chat.log"), CRLF + "  \x91: " + Dos("Как тебя зовут?") + CRLF + CRLF);
}

// Typed text and the paragraphs it must leave. An exit phrase is shown before the disconnect
// notice; blank or empty input shows only the notice.
void FormMainTest::exitPhraseOrEmptyInputEndsTheProgram_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("added");
    QTest::newRow("bye") << U("bye") << QStringList({U("bye"), U("[* Disconnecting... *]"), U("")});
    QTest::newRow("blank") << U("   ") << QStringList({U("[* Disconnecting... *]"), U("")});
    QTest::newRow("empty") << U("") << QStringList({U("[* Disconnecting... *]"), U("")});
    QTest::newRow("[exit] inside") << U("ну всё [EXIT]")
                                   << QStringList({U("ну всё [EXIT]"), U("[* Disconnecting... *]"), U("")});
}

// Ending the program: no engine call, the memory stays empty, a pause of 2000 on the manual clock,
// and the log closes with a break once the window is destroyed.
void FormMainTest::exitPhraseOrEmptyInputEndsTheProgram() {
    QFETCH(QString, typed);
    QFETCH(QStringList, added);
    TWindow w;
    w.Open();
    const auto before = w.Shown().size();
    w.Type(typed);
    // Starting at before - 1 includes the open empty paragraph that the input took over, then the
    // disconnect notice and the new open paragraph.
    QCOMPARE(w.Shown().mid(before - 1), added);
    QVERIFY(w.Form->TerminateRequested());
    QCOMPARE(w.Env.Clock.Slept, std::int64_t{2000});
    QVERIFY(w.Engine.Seen.empty());
    QCOMPARE(w.Form->Cycle().Brain().Count(), 0);
    // Destroying the window closes the log, which then holds only the dialog's opening break and
    // the closing break.
    w.Form.reset();
    QCOMPARE(w.Env.Read("Chat.log"), CRLF + CRLF);
}

// Before the first activation every button, Say and Enter do nothing: no dialog, no exit, the
// typed text stays and the log is not written.
void FormMainTest::nothingActsBeforeTheFirstActivation() {
    TWindow w;
    int dialogs = 0;
    // All three dialog hooks share one counting lambda, so any dialog opened would show as a
    // non-zero count.
    w.Form->ShowAbout = w.Form->ShowLog = w.Form->ShowOptions = [&] {
        ++dialogs;
        return int(QDialog::Rejected);
    };
    QCOMPARE(w.Form->StatusBar->PanelText(1), QString());
    w.Form->Edit->setText(U("привет"));
    for (QToolButton* b : w.Form->PanelToolbar->findChildren<QToolButton*>()) b->click();
    w.Form->SpeedButtonSay->click();
    // 13 is the Enter key's character code handed to the key handler directly.
    w.Form->FormProcessKey(13);
    QCOMPARE(dialogs, 0);
    QVERIFY(!w.Form->TerminateRequested());
    QCOMPARE(w.Form->Edit->text(), U("привет"));
    // Only the two paragraphs present at construction exist, as no turn ran.
    QCOMPARE(w.Form->Paragraphs().size(), std::size_t{2});
    QCOMPARE(w.Env.Read("Chat.log"), std::string());
}

void FormMainTest::clicksAndEnterAreIgnoredWhileThinkingOrWriting() {
    TWindow w;
    w.Engine.Replies = {"first", "second"};
    w.Open();
    // A running line hands control to the event loop after every character, which is when the
    // posted keys and clicks get their chance to act.
    Settings->SetReplyOutputMethod(1);  // running line: messages are handled after every character
    const bool teaching = Settings->GetTeaching();
    int dialogs = 0;
    w.Form->ShowAbout = w.Form->ShowLog = w.Form->ShowOptions = [&] {
        ++dialogs;
        return int(QDialog::Accepted);
    };
    // Posts an x, an Enter, a click on every toolbar button and a click on Say, all to be handled
    // later by the window's event loop.
    auto pester = [&] {
        PostKey(w.Form->Edit, Qt::Key_X, U("x"));
        PostKey(w.Form->Edit, Qt::Key_Return, U("\r"));
        for (QToolButton* b : w.Form->PanelToolbar->findChildren<QToolButton*>()) PostClick(b);
        PostClick(w.Form->SpeedButtonSay);
    };
    pester();                       // handled while thinking
    // The engine runs on a thread of its own: the person acts on the
    // window's thread meanwhile.
    w.Engine.OnCall = [&] { QMetaObject::invokeMethod(w.Form.get(), pester, Qt::BlockingQueuedConnection); };
    w.Form->Edit->setText(U("привет"));
    w.Form->SpeedButtonSayClick();
    w.Engine.OnCall = nullptr;
    QApplication::processEvents();

    // One engine call proves neither posted Enter nor any posted Say click started a second turn,
    // and the zero count shows no dialog opened.
    QCOMPARE(w.Engine.Seen.size(), std::size_t{1});
    QCOMPARE(dialogs, 0);
    QVERIFY(!w.Form->TerminateRequested());
    QCOMPARE(Settings->GetTeaching(), teaching);
    QCOMPARE(w.Shown().mid(3), QStringList({U("привет"), U("first"), U("")}));
    // The two posted x keys were not swallowed: they landed in the line, while the Enters did not
    // send it.
    QCOMPARE(w.Form->Edit->text(), U("xx"));  // typed text stays for the next turn
    QCOMPARE(w.Status(), Texts::Listening());
}

// Two rounds, so the button is checked both switching teaching on and switching it off; each time
// the stored setting, the panel text and the glyph agree.
void FormMainTest::teachingButtonFlipsTheStateGlyphAndPanel2() {
    TWindow w;
    w.Open();
    for (int round = 0; round < 2; ++round) {
        const bool before = Settings->GetTeaching();
        QTest::mouseClick(w.Form->SpeedButtonTeaching, Qt::LeftButton);
        QCOMPARE(Settings->GetTeaching(), !before);
        // Panel 2 shows the text for the new state, converted with FromWin from the code page of
        // Texts.
        QCOMPARE(w.Form->StatusBar->PanelText(2), FromWin(!before ? Texts::TeachingOn() : Texts::TeachingOff()));
        const QImage glyph = w.Form->SpeedButtonTeaching->icon().pixmap(32, 32).toImage();
        // Both images are converted to one format first, so only their pixels are compared.
        QCOMPARE(glyph.convertToFormat(QImage::Format_ARGB32),
                 w.Form->ImageList.Picture(!before ? 0 : 1).toImage().convertToFormat(QImage::Format_ARGB32));
    }
}

// The terminal simulation types the reply with scripted typos and their corrections, yet the
// paragraph must end with exactly the reply's text.
void FormMainTest::terminalSimulationEndsWithExactlyTheReply() {
    TWindow w;
    const std::string reply = Dos("Да, я тут. Привет!");
    w.Engine.Replies = {reply};
    w.Open();
    Settings->SetReplyOutputMethod(0);
    TScriptedRandom typos;
    // Forty scripted values; every third one (i = 0, 3, 6, ...) is 0.0, the others 0.7.
    for (int i = 0; i < 40; ++i) typos.Push(i % 3 == 0 ? 0.0 : 0.7);  // frequent typos
    w.Type(U("ты тут?"));
    // GetText holds the reply converted with DosToWin, while DisplayedText is the same text as
    // Unicode.
    QCOMPARE(w.Paragraph(1)->GetText(), DosToWin(reply));
    QCOMPARE(w.Paragraph(1)->DisplayedText(), U("Да, я тут. Привет!"));
    QCOMPARE(w.Paragraph(1)->GetKind(), static_cast<unsigned char>(1));
    // The reply has 18 characters, so the bound allows at least 80 per character on top of the
    // 2000 the turn takes.
    QVERIFY(w.Env.Clock.Now >= 2000 + 80 * 18);
}

// Kind to style element: 0 takes ReplyUser, 1 ReplySystem, and 2 as well as any unknown kind such
// as 200 fall back to PanelDialog.
void FormMainTest::paragraphTakesTheStyleOfItsKind_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("element");
    QTest::newRow("human reply") << 0 << "ReplyUser";
    QTest::newRow("system reply") << 1 << "ReplySystem";
    QTest::newRow("system message") << 2 << "PanelDialog";
    QTest::newRow("any other kind") << 200 << "PanelDialog";
}

void FormMainTest::paragraphTakesTheStyleOfItsKind() {
    QFETCH(int, kind);
    QFETCH(QString, element);
    TWindow w;
    w.Open();
    // Three looks that differ in every respect a paragraph takes over.
    struct TLook {
        TSettingsList* Element;
        const char* Font;
        int Size;
        bool Bold, Italic;
        std::int32_t Background, Text;
    };
    // Colours are 0x00BBGGRR, so 0x000000FF is pure red and 0x0000FF00 pure green.
    const TLook looks[] = {{&Settings->GetReplyUser(), "Courier", 14, true, false, 0x000000FF, 0x00FFFFFF},
                           {&Settings->GetReplySystem(), "Times", 8, false, true, 0x0000FF00, 0x00000000},
                           {&Settings->GetPanelDialog(), "Helvetica", 11, false, false, 0x00FF0000, 0x00808080}};
    const TLook* expected = nullptr;
    for (const TLook& look : looks) {
        look.Element->Font().Name = look.Font;
        look.Element->Font().Size = look.Size;
        look.Element->Font().Bold = look.Bold;
        look.Element->Font().Italic = look.Italic;
        look.Element->Font().Color = look.Text;
        look.Element->Color = look.Background;
        // Each element is saved before the next is changed, and the look whose ElementName equals
        // the row's element becomes the expected one.
        look.Element->Save();
        if (QString::fromStdString(look.Element->ElementName) == element) expected = &look;
    }
    QVERIFY(expected);
    // The paragraph is parented to the scroll area's content widget, which owns and later deletes
    // it.
    auto* p = new TFrameParagraph(w.Env.Store(), w.Form->ScrollBox->widget());
    p->resize(400, 10);
    p->SetKind(kind);
    p->SetText("text");
    const QFont font = p->RichEdit->font();
    QCOMPARE(font.family(), U(expected->Font));
    QCOMPARE(font.pointSize(), expected->Size);
    QCOMPARE(font.bold(), expected->Bold);
    QCOMPARE(font.italic(), expected->Italic);
    QCOMPARE(p->RichEdit->palette().color(QPalette::Base), ToQColor(expected->Background));
    QCOMPARE(p->RichEdit->palette().color(QPalette::Text), ToQColor(expected->Text));
    // The line height comes from the metrics of the font the paragraph applied, so a font change
    // also changes the paragraph's height.
    QCOMPARE(p->LineHeight(), QFontMetrics(font).height());
}

// A paragraph made on its own is a system message with no text, 443 x 50, read-only, frameless,
// unreachable by Tab and with an arrow cursor.
void FormMainTest::aFreshParagraphIsAnEmptyReadOnlySystemMessage() {
    TWindow w;
    w.Open();
    QWidget host;
    // The host widget owns the paragraph, so both go at the end of the scope.
    auto* p = new TFrameParagraph(w.Env.Store(), &host);
    QCOMPARE(p->GetKind(), static_cast<unsigned char>(2));
    QCOMPARE(p->GetText(), std::string());
    QCOMPARE(p->size(), QSize(443, 50));
    QVERIFY(p->RichEdit->isReadOnly());
    QCOMPARE(p->RichEdit->frameShape(), QFrame::NoFrame);
    QVERIFY(!(p->RichEdit->focusPolicy() & Qt::TabFocus));
    QCOMPARE(p->RichEdit->viewport()->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(p->Panel->font().family(), U("MS Sans Serif"));
    QCOMPARE(p->Panel->font().pixelSize(), 13);
    // Without a handler of its own, focus entering the paragraph goes to its parent.
    host.setFocusPolicy(Qt::StrongFocus);
    host.show();
    QApplication::setActiveWindow(&host);
    p->RichEdit->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    QCOMPARE(QApplication::focusWidget(), &host);
}

// Nickname setting, kind, stored text and displayed text. Only kinds 0 and 1 get the Ч: or С:
// prefix, and only with nicknames on; trailing blanks are hidden but kept in the text.
void FormMainTest::paragraphShowsPrefixAndFitsItsLines_data() {
    QTest::addColumn<bool>("nick");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("message, empty") << true << 2 << U("") << U("");
    // An empty system reply with nicknames on shows just the prefix, its trailing blank trimmed.
    QTest::newRow("system reply, empty, prefix trimmed") << true << 1 << U("") << U("С:");
    QTest::newRow("system reply, empty, no nicknames") << false << 1 << U("") << U("");
    QTest::newRow("human reply with prefix") << true << 0 << U("привет") << U("Ч: привет");
    QTest::newRow("system reply with prefix") << true << 1 << U("привет") << U("С: привет");
    QTest::newRow("human reply without prefix") << false << 0 << U("привет") << U("привет");
    QTest::newRow("message never prefixed") << true << 2 << U("[* x *]") << U("[* x *]");
    QTest::newRow("unknown kind shows as message") << true << 9 << U("abc") << U("abc");
    QTest::newRow("trailing blanks hidden") << false << 1 << U("слово   ") << U("слово");
    QTest::newRow("only blanks") << true << 2 << U("   ") << U("");
}

void FormMainTest::paragraphShowsPrefixAndFitsItsLines() {
    QFETCH(bool, nick);
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    TWindow w;
    w.Open();
    Settings->SetShowNickNames(nick);
    auto* p = new TFrameParagraph(w.Env.Store(), w.Form->ScrollBox->widget());
    p->resize(400, 10);
    p->SetKind(kind);
    // SetText takes the Windows-1251 bytes, so the row's Unicode text goes through ToWin first.
    p->SetText(ToWin(text));
    QCOMPARE(p->GetText(), ToWin(text));  // the text keeps its blanks
    QCOMPARE(p->DisplayedText(), shown);
    // Non-empty text here always fits one line in 400 pixels; empty shown text counts as zero
    // lines.
    QCOMPARE(p->DisplayLineCount(), shown.isEmpty() ? 0 : 1);
    QVERIFY(p->LineHeight() > 5);
    // Zero or one line, the height is 3 plus one line height, so an empty paragraph still takes
    // one line's room.
    QCOMPARE(p->height(), 3 + p->LineHeight());
    // The text box fills the whole paragraph, from its top-left corner, at its full width and
    // height.
    QCOMPARE(p->RichEdit->geometry(), QRect(0, 0, 400, p->height()));
}

// Three 60-letter words wrap at the widest designed size and wrap into more lines when the window
// narrows; the paragraphs then still stack with no gaps.
void FormMainTest::longTextWrapsAndNarrowingRewraps() {
    TWindow w;
    const std::string longReply(std::string(60, 'a') + " " + std::string(60, 'b') + " " + std::string(60, 'c'));
    w.Engine.Replies = {longReply, "short"};
    w.Open();
    w.Form->resize(632, 449);
    QApplication::processEvents();
    w.Type(U("x"));
    w.Type(U("y"));
    // From the end: 0 is the open paragraph, 1 the reply "short", 2 the phrase "y", 3 the long
    // reply.
    TFrameParagraph* wrapped = w.Paragraph(3);
    QCOMPARE(wrapped->GetText(), longReply);
    const int wideLines = wrapped->DisplayLineCount();
    QVERIFY(wideLines >= 2);
    // The height follows the wrapped line count, 3 plus that many line heights, and the text's
    // layout must fit inside it.
    QCOMPARE(wrapped->height(), 3 + wideLines * wrapped->LineHeight());
    QVERIFY(wrapped->RichEdit->document()->size().height() <= wrapped->height());

    w.Form->resize(472, 329);
    QApplication::processEvents();
    QVERIFY(wrapped->DisplayLineCount() > wideLines);
    QCOMPARE(wrapped->height(), 3 + wrapped->DisplayLineCount() * wrapped->LineHeight());
    int top = 0;
    // Each paragraph starts where the one above ends and is as wide as the scroll area's viewport.
    for (const TFrameParagraph* p : w.Form->Paragraphs()) {
        QCOMPARE(p->y(), top);
        QCOMPARE(p->width(), w.Form->ScrollBox->viewport()->width());
        top += p->height();
    }
}

// A light frame needs black status text and a dark frame white, so the state panel stays readable.
void FormMainTest::applyingTheStyleColoursTheWindow_data() {
    QTest::addColumn<int>("frame");        // 0x00BBGGRR
    QTest::addColumn<QColor>("frameText");
    QTest::newRow("light frame") << 0x00C0E0F0 << QColor(Qt::black);
    QTest::newRow("dark frame") << 0x00201810 << QColor(Qt::white);
}

void FormMainTest::applyingTheStyleColoursTheWindow() {
    QFETCH(int, frame);
    QFETCH(QColor, frameText);
    TWindow w;
    w.Open();
    // Sets an element's background and text colour, makes its font bold, and saves it before the
    // next element is read.
    auto save = [](TSettingsList& element, std::int32_t background, std::int32_t text) {
        element.Color = background;
        element.Font().Color = text;
        element.Font().Bold = true;
        element.Save();
    };
    save(Settings->GetPanel(), frame, 0);
    save(Settings->GetPanelDialog(), 0x00112233, 0);
    save(Settings->GetPanelReply(), 0x00445566, 0x00778899);
    // Nothing changes until FormApplySettings reads the saved elements and colours the window.
    w.Form->FormApplySettings();

    const TFormMain& f = *w.Form;
    QCOMPARE(f.palette().color(QPalette::Window), ToQColor(frame));
    QCOMPARE(f.StatusBar->palette().color(QPalette::Window), ToQColor(frame));
    QCOMPARE(f.StatusBar->PanelLabel(1)->palette().color(QPalette::WindowText), frameText);
    // 0x00112233 in BBGGRR order gives red 0x33, green 0x22, blue 0x11.
    QCOMPARE(f.PanelDialogInner->palette().color(QPalette::Window), QColor(0x33, 0x22, 0x11));
    QCOMPARE(f.ScrollBox->viewport()->palette().color(QPalette::Window), QColor(0x33, 0x22, 0x11));
    // The input line takes the reply element's colours, 0x00445566 as its base and 0x00778899 as
    // its text, together with its bold font.
    QCOMPARE(f.Edit->palette().color(QPalette::Base), QColor(0x66, 0x55, 0x44));
    QCOMPARE(f.Edit->palette().color(QPalette::Text), QColor(0x99, 0x88, 0x77));
    QVERIFY(f.Edit->font().bold());
}

// Frame and dialog-area colours of opposite lightness: the caption's text must follow the dialog
// area, black on a light one and white on a dark one.
void FormMainTest::theApplyingCaptionContrastsWithTheDialogArea_data() {
    QTest::addColumn<int>("frame");   // 0x00BBGGRR
    QTest::addColumn<int>("dialog");
    QTest::addColumn<QColor>("caption");
    QTest::newRow("dark frame, light dialog area") << 0x00201810 << 0x00FAF8A5 << QColor(Qt::black);
    QTest::newRow("light frame, dark dialog area") << 0x00C0E0F0 << 0x00402010 << QColor(Qt::white);
}

void FormMainTest::theApplyingCaptionContrastsWithTheDialogArea() {
    // Regression: the caption's text contrasted with the frame, and could not
    // be read on a dialog area of another lightness.
    // "Применяю настройки..." lies on the dialog area's colour, not on the
    // frame's: its text follows the former.
    QFETCH(int, frame);
    QFETCH(int, dialog);
    QFETCH(QColor, caption);
    TWindow w;
    w.Open();
    // Frame and dialog colours are saved element by element; FormApplySettings then reads them
    // together.
    for (auto [element, colour] : {std::pair{&Settings->GetPanel(), frame}, {&Settings->GetPanelDialog(), dialog}}) {
        element->Color = colour;  // each getter reads the file afresh: change and save one object
        element->Save();
    }
    w.Form->FormApplySettings();
    QCOMPARE(w.Form->PanelDialogInner->palette().color(QPalette::Window), ToQColor(dialog));
    QCOMPARE(w.Form->PanelDialogInner->palette().color(QPalette::WindowText), caption);
}

// Switching nicknames on changes nothing shown until FormApplySettings, which then prefixes the
// earlier phrase and reply; switching them off and applying removes the prefixes again.
void FormMainTest::applyingTheStyleAddsOrRemovesPrefixes() {
    TWindow w;
    w.Engine.Replies = {"pong"};
    w.Open();
    w.Type(U("ping"));
    QCOMPARE(w.Shown().mid(3), QStringList({U("ping"), U("pong"), U("")}));
    Settings->SetShowNickNames(true);
    // Nothing changes before the style is applied.
    QCOMPARE(w.Shown().mid(3, 2), QStringList({U("ping"), U("pong")}));
    w.Form->FormApplySettings();
    QCOMPARE(w.Shown().mid(1), QStringList({U("[* Human starts new dialog *]"), U(""), U("Ч: ping"), U("С: pong"), U("")}));
    // Applying the style rebuilds the displayed paragraphs but leaves the dialog visible.
    QVERIFY(w.Form->ScrollBox->isVisible());
    Settings->SetShowNickNames(false);
    w.Form->FormApplySettings();
    QCOMPARE(w.Shown().mid(3, 2), QStringList({U("ping"), U("pong")}));
}

// A second settings store in global.ini is given opposite values; the window must show, toggle and
// save only through the store it was given, and global.ini must stay byte for byte as it was.
void FormMainTest::theWindowUsesTheStoreItIsGivenNotTheGlobalOne() {
    TWindow w;  // over w.Env.Store()
    w.Engine.Replies = {"pong"};
    const TOtherGlobalSettings global(w.Env.Path("global.ini"));
    for (TSettings* s : {&w.Env.Store(), &global.Store()}) {
        const bool given = s == &w.Env.Store();
        s->SetShowNickNames(given);
        s->SetTeaching(false);
        s->SetReplyOutputMethod(given ? 2 : 0);
        TSettingsList& panel = s->GetPanel();
        panel.Color = given ? 0x00102030 : 0x00F0E0D0;
        panel.Save();
    }
    const std::string globalIni = w.Env.Read("global.ini");
    w.Form->FormApplySettings();
    // Applying the style before the window opens already takes the given store's panel colour
    // 0x00102030, read as red 0x30, green 0x20, blue 0x10.
    QCOMPARE(w.Form->palette().color(QPalette::Window), QColor(0x30, 0x20, 0x10));
    w.Open();
    w.Type(U("ping"));
    // Nicknames are on only in the given store, so their prefixes prove which store the display
    // reads.
    QCOMPARE(w.Shown().mid(3, 2), QStringList({U("Ч: ping"), U("С: pong")}));
    QTest::mouseClick(w.Form->SpeedButtonTeaching, Qt::LeftButton);
    QVERIFY(w.Env.Store().GetTeaching());
    // Moving the window makes its place differ from the stored one, so FormDestroy writes a
    // [Window] section to the given store's velmora.ini.
    w.Form->move(w.Form->pos() + QPoint(7, 7));
    w.Form->FormDestroy();
    QVERIFY(w.Env.Read("velmora.ini").find("[Window]") != std::string::npos);
    QCOMPARE(w.Env.Read("global.ini"), globalIni);
}

// The options hook flips nicknames and teaching on every call and returns the chosen result.
// Cancel leaves the style as it was, but the teaching indicator always follows the stored setting.
void FormMainTest::optionsOkReappliesTheStyleCancelDoesNot() {
    TWindow w;
    w.Engine.Replies = {"pong"};
    w.Open();
    w.Type(U("ping"));
    int result = QDialog::Rejected;
    w.Form->ShowOptions = [&] {
        Settings->SetShowNickNames(!Settings->GetShowNickNames());
        Settings->SetTeaching(!Settings->GetTeaching());
        return result;
    };
    QTest::mouseClick(w.Form->SpeedButton1, Qt::LeftButton);
    QCOMPARE(w.Paragraph(1)->DisplayedText(), U("pong"));  // Cancel re-applies no style
    // ... but the teaching state shows what is stored.
    QCOMPARE(w.Form->StatusBar->PanelText(2), FromWin(Settings->GetTeaching() ? Texts::TeachingOn() : Texts::TeachingOff()));

    // Nicknames are switched off first, so the hook's flip turns them on and Accept must show the
    // prefix.
    Settings->SetShowNickNames(false);
    result = QDialog::Accepted;
    QTest::mouseClick(w.Form->SpeedButton1, Qt::LeftButton);
    QCOMPARE(w.Paragraph(1)->DisplayedText(), U("С: pong"));
    QCOMPARE(w.Form->StatusBar->PanelText(2), FromWin(Settings->GetTeaching() ? Texts::TeachingOn() : Texts::TeachingOff()));
}

// Options, log and about open while the window listens; under a writing status the same clicks
// open nothing.
void FormMainTest::dialogsOpenOnlyWhileListening() {
    TWindow w;
    w.Open();
    QStringList opened;
    w.Form->ShowOptions = [&] { opened << "options"; return int(QDialog::Rejected); };
    w.Form->ShowLog = [&] { opened << "log"; return int(QDialog::Accepted); };
    w.Form->ShowAbout = [&] { opened << "about"; return int(QDialog::Accepted); };
    QTest::mouseClick(w.Form->SpeedButton1, Qt::LeftButton);
    QTest::mouseClick(w.Form->SpeedButton2, Qt::LeftButton);
    QTest::mouseClick(w.Form->SpeedButtonAbout, Qt::LeftButton);
    // The manual button is clicked too, but its hook is not replaced here, so it adds nothing to
    // the list.
    QTest::mouseClick(w.Form->SpeedButton5, Qt::LeftButton);
    QCOMPARE(opened, QStringList({"options", "log", "about"}));
    w.Form->SetStatus(Texts::Writing());
    QTest::mouseClick(w.Form->SpeedButton1, Qt::LeftButton);
    QTest::mouseClick(w.Form->SpeedButton2, Qt::LeftButton);
    QTest::mouseClick(w.Form->SpeedButtonAbout, Qt::LeftButton);
    QCOMPARE(opened.size(), 3);
}

// A log path that cannot be written: both turns still get their replies, the notice appears once
// in the conversation, no error callback fires and the window ends up listening.
void FormMainTest::aLogThatCannotBeWrittenIsReportedAndTheWindowListensAgain() {
    // Regression: a message box after every phrase, and no reply.
    TWindow w;
    w.Engine.Replies = {"one", "two"};
    w.Env.Block("Chat.log");
    w.Open();
    w.Type(U("hi"));
    w.Type(U("again"));
    QVERIFY(w.Errors.empty());
    QCOMPARE(w.Status(), Texts::Listening());
    int notices = 0, replies = 0;
    for (TFrameParagraph* p : w.Form->Paragraphs()) {
        // Counts paragraphs equal to the notice for this path, whose reason text says the path is
        // a folder, and paragraphs holding either scripted reply.
        notices += p->GetText() == Texts::LogSuspended(w.Env.Path("Chat.log"), Win("это папка, а не файл"));
        replies += p->GetText() == "one" || p->GetText() == "two";
    }
    QCOMPARE(notices, 1);
    QCOMPARE(replies, 2);
}

// Teaching is on but User.mem becomes unwritable after opening: the reply still reaches the log,
// the indicator turns off for this run, and the stored setting stays on.
void FormMainTest::aUserMemoryThatCannotBeWrittenLosesNothing() {
    // Regression: no reply, and the indicator went on showing teaching on.
    TWindow w(TTurnOptions{}, false);  // the real engine over files in the folder
    // Chat.mem gives the real engine one phrase and its answer, so it can reply to the same
    // phrase.
    w.Env.Write("Chat.mem", Dos("привет") + CRLF + Dos("и тебе привет") + CRLF);
    Settings->SetTeaching(true);
    w.Open();
    w.Env.Block("User.mem");
    // Redraw the indicator now, so it is shown on before the turn that must switch it off.
    w.Form->SpeedButtonTeachingRedraw();
    QCOMPARE(w.Form->StatusBar->PanelText(2), FromWin(Texts::TeachingOn()));
    w.Type(U("привет"));
    QVERIFY(w.Errors.empty());
    QCOMPARE(w.Status(), Texts::Listening());
    QVERIFY(w.Env.Read("Chat.log").find(Dos("и тебе привет")) != std::string::npos);
    QCOMPARE(w.Form->StatusBar->PanelText(2), FromWin(Texts::TeachingOff()));
    QVERIFY(Settings->GetTeaching());  // suspended for this run, not switched off in the ini
}

// A settings file under a plain file cannot be written: the teaching click reports one error
// starting "Unable to write to ", and neither the panel nor the stored value changes.
void FormMainTest::aRefusedSettingsWriteIsReportedAndChangesNothing() {
    TWindow w;
    w.Open();
    // A settings file whose folder is a plain file: reading gives the
    // defaults, every write is refused.
    w.Env.Write("blocker", "");
    // The global Settings is replaced by a store on the unwritable path; reading it gives the
    // defaults, so teaching reads as off.
    delete Settings;
    Settings = new TSettings(w.Env.Path("blocker") + "/velmora.ini");
    const QString panel2 = w.Form->StatusBar->PanelText(2);
    QTest::mouseClick(w.Form->SpeedButtonTeaching, Qt::LeftButton);
    QCOMPARE(w.Errors.size(), std::size_t{1});
    QVERIFY(w.Errors[0].rfind("Unable to write to ", 0) == 0);
    QCOMPARE(w.Form->StatusBar->PanelText(2), panel2);
    QCOMPARE(w.Status(), Texts::Listening());
    QVERIFY(!Settings->GetTeaching());
}

// Characters outside Windows-1251 become question marks in the paragraph and the log: one for the
// emoji and one for each of the two CJK characters.
void FormMainTest::textWindows1251CannotHoldBecomesQuestionMarks() {
    TWindow w;
    w.Engine.Replies = {"ok"};
    w.Open();
    w.Form->Edit->setText(U("смайл 😀 и 漢字"));
    QTest::keyClick(w.Form->Edit, Qt::Key_Return);
    QCOMPARE(w.Paragraph(2)->DisplayedText(), U("смайл ? и ??"));
    QCOMPARE(w.Env.Read("Chat.log"), CRLF + "  \x97: " + Dos("смайл ? и ??") + CRLF + "  \x91: ok" + CRLF);
}

// A 10,000-word paste fills the input line whole, but on Enter it is cut to the phrase limit after
// a word, with one notice paragraph before the reply.
void FormMainTest::aHugePasteIsCutToThePhraseLimitWithOneNotice() {
    // Regression: a pasted text of any size went whole into the history, the
    // log and the memory.
    TWindow w;
    w.Engine.Replies = {"ok"};
    w.Open();
    QString paste;
    // Each word with its blank is 10 characters; chop removes the last blank so the paste ends in
    // a word.
    for (int i = 0; i < 10000; ++i) paste += U("слово1234 ");
    paste.chop(1);
    w.Form->Edit->setText(paste);
    QCOMPARE(w.Form->Edit->text().size(), paste.size());
    QTest::keyClick(w.Form->Edit, Qt::Key_Return);
    // From the end: 3 is the cut phrase, 2 the single notice, 1 the reply, 0 the open paragraph.
    // The cut phrase is MaxPhraseBytes - 1 bytes long.
    QCOMPARE(w.Paragraph(3)->GetText().size(), MaxPhraseBytes - 1);  // cut after a word, the blank trimmed
    QCOMPARE(w.Paragraph(2)->GetText(), Texts::PhraseCut(MaxPhraseBytes));
    QCOMPARE(w.Paragraph(1)->GetText(), std::string("ok"));
    // The engine receives the same cut phrase as its first argument in its first call.
    QCOMPARE(w.Engine.Seen.at(0).at(0).size(), MaxPhraseBytes - 1);
    QVERIFY(w.Paragraph(3)->DisplayLineCount() > 5);
    QCOMPARE(w.Status(), Texts::Listening());
}

// Pasting text with CR LF and LF breaks gives one phrase: each inner break becomes one blank, the
// trailing break leaves nothing, and the phrase fits one line and one log line.
void FormMainTest::aPastedTextWithLineBreaksIsOnePhrase() {
    TWindow w;
    w.Engine.Replies = {"ok"};
    w.Open();
    QApplication::setActiveWindow(w.Form.get());
    w.Form->FormSetFocus();
    QApplication::clipboard()->setText(U("как дела?\r\nчто нового?\n"));
    // Ctrl+V pastes the clipboard into the input line through the line's own shortcut, which needs
    // the window active and the line focused.
    QTest::keyClick(w.Form->Edit, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(w.Form->Edit, Qt::Key_Return);
    QCOMPARE(w.Paragraph(2)->GetText(), Win("как дела? что нового?"));
    QCOMPARE(w.Paragraph(2)->DisplayLineCount(), 1);
    QCOMPARE(w.Env.Read("Chat.log"), CRLF + "  \x97: " + Dos("как дела? что нового?") + CRLF + "  \x91: ok" + CRLF);
}

// Putting the focus into a paragraph of the dialog sends it back to the input line.
void FormMainTest::clickingIntoTheDialogReturnsTheFocusToTheInputLine() {
    TWindow w;
    w.Open();
    QApplication::setActiveWindow(w.Form.get());
    w.Form->Paragraphs().front()->RichEdit->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.Form->Edit));
}

// The exit button does nothing while the status says thinking, and ends the program while it says
// listening; the log then gets its closing break.
void FormMainTest::exitButtonEndsTheProgramAndTheLogClosesWithABreak() {
    TWindow w;
    w.Engine.Replies = {"pong"};
    w.Open();
    w.Type(U("ping"));
    // The status is set directly to make the window treat the click as arriving mid-turn.
    w.Form->SetStatus(Texts::Thinking());
    QTest::mouseClick(w.Form->SpeedButtonExit, Qt::LeftButton);
    QVERIFY(!w.Form->TerminateRequested());
    w.Form->SetStatus(Texts::Listening());
    QTest::mouseClick(w.Form->SpeedButtonExit, Qt::LeftButton);
    QVERIFY(w.Form->TerminateRequested());
    w.Form.reset();
    QCOMPARE(w.Env.Read("Chat.log"), CRLF + "  \x97: ping" + CRLF + "  \x91: pong" + CRLF + CRLF);
}

// Closing the window while the engine works ends the turn at once: the pause stops within one
// slice, the whole reply is shown and logged, and termination is requested.
void FormMainTest::closingTheWindowMidReplyFinishesTheTurnAtOnce() {
    // Regression: a window closed mid-reply left the program typing the rest,
    // unseen, before it could end.
    // A long reply typed as a running line would keep the program alive,
    // unseen, for minutes after the person closed its window.
    TWindow w;
    // 2000 characters as a running line would take far longer on the clock than one pause slice.
    const std::string reply(2000, 'z');
    w.Engine.Replies = {reply};
    w.Open();
    Settings->SetReplyOutputMethod(1);
    // QueuedConnection posts close to the window's thread, where it runs during the turn, while
    // the engine's call is in progress.
    w.Engine.OnCall = [&] { QMetaObject::invokeMethod(w.Form.get(), &QWidget::close, Qt::QueuedConnection); };
    const std::int64_t start = w.Env.Clock.Now;
    w.Type(U("hi"));
    QVERIFY(!w.Form->isVisible());
    QVERIFY(w.Form->TerminateRequested());
    // Closed while it thought: the thinking pause ends within one slice.
    QVERIFY(w.Env.Clock.Now - start <= TDialogColumn::kPauseSliceMs);
    QCOMPARE(w.Paragraph(1)->GetText(), reply);
    QCOMPARE(w.Status(), Texts::Listening());
    w.Form.reset();
    QCOMPARE(w.Env.Read("Chat.log"), CRLF + "  \x97: hi" + CRLF + "  \x91: " + reply + CRLF + CRLF);
}

// Both Cancel and Accept must leave the indicator and the glyph showing teaching on, because the
// options hook stores it on either way.
void FormMainTest::optionsCancelLeftTheTeachingIndicatorStale() {
    // Regression: teaching chosen in the options dialog was stored at the
    // click, but after "Отменить" the window still showed it off.
    for (const int result : {int(QDialog::Rejected), int(QDialog::Accepted)}) {
        TWindow w;
        w.Open();
        Settings->SetTeaching(false);
        w.Form->SpeedButtonTeachingRedraw();
        // The hook stores teaching on before returning, as the options dialog would at the click,
        // whatever the result.
        w.Form->ShowOptions = [result] {
            Settings->SetTeaching(true);
            return result;
        };
        QTest::mouseClick(w.Form->SpeedButton1, Qt::LeftButton);
        QCOMPARE(w.Form->StatusBar->PanelText(2), FromWin(Texts::TeachingOn()));
        const QImage glyph = w.Form->SpeedButtonTeaching->icon().pixmap(32, 32).toImage();
        QCOMPARE(glyph.convertToFormat(QImage::Format_ARGB32),
                 w.Form->ImageList.Picture(0).toImage().convertToFormat(QImage::Format_ARGB32));
    }
}

// Twelve turns then four sizes, shrinking and growing: after each resize the newest reply lies
// wholly inside the viewport and the scroll bar rests at its maximum.
void FormMainTest::newestLineLeftTheViewWhenTheWindowShrank() {
    // Regression: making the window smaller left the newest line below the
    // visible part of the dialog.
    TWindow w;
    for (int i = 0; i < 30; ++i) w.Engine.Replies.push_back("reply " + std::to_string(i));
    w.Open();
    w.Form->resize(632, 449);
    QApplication::processEvents();
    for (int i = 0; i < 12; ++i) w.Type(U("phrase"));
    for (const QSize size : {QSize(472, 329), QSize(600, 340), QSize(632, 449), QSize(480, 335)}) {
        w.Form->resize(size);
        QApplication::processEvents();
        // The rectangle is the reply's own area mapped into viewport coordinates, so a reply cut
        // off at either edge fails the check.
        const TFrameParagraph* newest = w.Paragraph(1);  // the last reply; 0 is the open paragraph
        const QWidget* viewport = w.Form->ScrollBox->viewport();
        const QRect shown(newest->mapTo(viewport, QPoint(0, 0)), newest->size());
        QVERIFY2(viewport->rect().contains(shown), qPrintable(QStringLiteral("%1x%2").arg(size.width()).arg(size.height())));
        QCOMPARE(w.Form->ScrollBox->verticalScrollBar()->value(), w.Form->ScrollBox->verticalScrollBar()->maximum());
    }
}

// Each shortcut with the toolbar button it must click, as object name, key and modifiers.
void FormMainTest::shortcutsClickTheirButtons_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Ctrl+N") << "SpeedButtonStartByHuman" << int(Qt::Key_N) << int(Qt::ControlModifier);
    QTest::newRow("Ctrl+Shift+N") << "SpeedButtonStartBySystem" << int(Qt::Key_N) << int(Qt::ControlModifier | Qt::ShiftModifier);
    QTest::newRow("Ctrl+T") << "SpeedButtonTeaching" << int(Qt::Key_T) << int(Qt::ControlModifier);
    QTest::newRow("Ctrl+,") << "SpeedButton1" << int(Qt::Key_Comma) << int(Qt::ControlModifier);
    QTest::newRow("Ctrl+L") << "SpeedButton2" << int(Qt::Key_L) << int(Qt::ControlModifier);
    QTest::newRow("F1") << "SpeedButton5" << int(Qt::Key_F1) << int(Qt::NoModifier);
    QTest::newRow("Ctrl+Q") << "SpeedButtonExit" << int(Qt::Key_Q) << int(Qt::ControlModifier);
    QTest::newRow("Ctrl+E") << "SpeedButtonTeach" << int(Qt::Key_E) << int(Qt::ControlModifier);
    QTest::newRow("Ctrl+I") << "SpeedButtonWhy" << int(Qt::Key_I) << int(Qt::ControlModifier);
}

// One click counter per toolbar button: the shortcut must click exactly its own button once and
// report no errors.
void FormMainTest::shortcutsClickTheirButtons() {
    // Pressed in the input line, where the keyboard focus always is.
    QFETCH(QString, name);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    TWindow w;
    w.Open();
    w.Form->activateWindow();
    // Shortcuts need an active window; the offscreen platform makes it active within the wait.
    QVERIFY(QTest::qWaitForWindowActive(w.Form.get()));
    w.Form->Edit->setFocus();
    std::map<QString, int> clicks;
    for (QToolButton* b : w.Form->PanelToolbar->findChildren<QToolButton*>())
        connect(b, &QToolButton::clicked, b, [&clicks, b] { ++clicks[b->objectName()]; });
    QTest::keyClick(w.Form->Edit, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(clicks.size(), std::size_t{1});
    QCOMPARE(clicks.begin()->first, name);
    QCOMPARE(clicks.begin()->second, 1);
    QVERIFY(w.Errors.empty());
}

// The shortcuts run their commands: dialogs through their hooks, teaching toggled, new dialogs
// started, and Ctrl+Q ending the program.
void FormMainTest::shortcutsReachTheirCommands() {
    TWindow w;
    w.Engine.Replies = {"hello"};
    w.Open();
    w.Form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.Form.get()));
    std::vector<std::string> shown;
    w.Form->ShowOptions = [&] { shown.push_back("options"); return int(QDialog::Rejected); };
    w.Form->ShowLog = [&] { shown.push_back("log"); return int(QDialog::Accepted); };
    w.Form->ShowManual = [&] { shown.push_back("manual"); return int(QDialog::Accepted); };
    w.Form->ShowAbout = [&] { shown.push_back("about"); return int(QDialog::Accepted); };
    QWidget* edit = w.Form->Edit;
    QTest::keyClick(edit, Qt::Key_Comma, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_L, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_F1);
    QCOMPARE(shown, (std::vector<std::string>{"options", "log", "manual"}));
    const bool teaching = Settings->GetTeaching();
    QTest::keyClick(edit, Qt::Key_T, Qt::ControlModifier);
    QCOMPARE(Settings->GetTeaching(), !teaching);
    const QString human = U("[* Human starts new dialog *]"), system = U("[* System starts new dialog *]");
    QTest::keyClick(edit, Qt::Key_N, Qt::ControlModifier);
    // Two human-start markers: one from opening the window and one from Ctrl+N.
    QCOMPARE(w.Shown().count(human), 2);
    QTest::keyClick(edit, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(w.Shown().count(system), 1);
    // Ctrl+Shift+N lets the program begin, so the engine's scripted reply appears.
    QVERIFY(w.Shown().contains(U("hello")));
    QVERIFY(!w.Form->TerminateRequested());
    QTest::keyClick(edit, Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(w.Form->TerminateRequested());
}

// Object name to the accessible name a screen reader announces; each must also have a non-empty
// description.
void FormMainTest::accessibleNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("accessible");
    QTest::newRow("options") << "SpeedButton1" << U("Настройки");
    QTest::newRow("teaching") << "SpeedButtonTeaching" << U("Обучение включить/выключить");
    QTest::newRow("system") << "SpeedButtonStartBySystem" << U("Новый диалог: начинает программа");
    QTest::newRow("human") << "SpeedButtonStartByHuman" << U("Новый диалог: начинаете вы");
    QTest::newRow("log") << "SpeedButton2" << U("Просмотреть лог");
    QTest::newRow("manual") << "SpeedButton5" << U("Руководство");
    QTest::newRow("about") << "SpeedButtonAbout" << U("О программе");
    QTest::newRow("exit") << "SpeedButtonExit" << U("Выход");
    QTest::newRow("teach") << "SpeedButtonTeach" << U("Научить ответу");
    QTest::newRow("why") << "SpeedButtonWhy" << U("Почему так?");
    QTest::newRow("say") << "SpeedButtonSay" << U("Сказать");
    QTest::newRow("input") << "Edit" << U("Ваша реплика");
    QTest::newRow("dialog") << "ScrollBox" << U("Диалог");
    QTest::newRow("status") << "StatusBar" << U("Строка состояния");
    QTest::newRow("state panel") << "StatusPanel1" << U("Состояние");
    QTest::newRow("teaching panel") << "StatusPanel2" << U("Обучение");
}

void FormMainTest::accessibleNames() {
    QFETCH(QString, name);
    QFETCH(QString, accessible);
    TWindow w;
    // The window is not shown; names and descriptions are set at construction.
    auto* widget = w.Form->findChild<QWidget*>(name);
    QVERIFY(widget);
    QCOMPARE(widget->accessibleName(), accessible);
    QVERIFY(!widget->accessibleDescription().isEmpty());
}

// After a turn, every button, line edit, scroll area and status panel must have an accessible name
// and description; Qt's own internal children, whose names start with qt_, are skipped.
void FormMainTest::everyControlIsNamedForAScreenReader() {
    TWindow w;
    w.Engine.Replies = {"hi"};
    w.Open();
    w.Type(U("hello"));
    for (QWidget* c : w.Form->findChildren<QWidget*>()) {
        const bool control = qobject_cast<QAbstractButton*>(c) || qobject_cast<QLineEdit*>(c) ||
                             qobject_cast<QAbstractScrollArea*>(c) || c->parentWidget() == w.Form->StatusBar;
        if (!control || c->objectName().startsWith(QLatin1String("qt_"))) continue;
        QVERIFY2(!c->accessibleName().isEmpty(), qPrintable(c->objectName()));
        QVERIFY2(!c->accessibleDescription().isEmpty(), qPrintable(c->objectName()));
    }
}

// Paragraphs name their speaker for a screen reader: the name gives the kind, and the description
// repeats it followed by a colon and the text.
void FormMainTest::paragraphsSayWhoSpeaks() {
    TWindow w;
    w.Engine.Replies = {Dos("Привет!")};
    w.Open();
    w.Type(U("здравствуй"));
    QCOMPARE(w.Paragraph(2)->RichEdit->accessibleName(), U("Реплика человека"));
    QCOMPARE(w.Paragraph(2)->RichEdit->accessibleDescription(), U("Реплика человека: здравствуй"));
    QCOMPARE(w.Paragraph(1)->RichEdit->accessibleName(), U("Реплика программы"));
    QCOMPARE(w.Paragraph(1)->RichEdit->accessibleDescription(), U("Реплика программы: Привет!"));
    // Index 1 from the front is the human-start marker, a message from the program.
    QCOMPARE(w.Form->Paragraphs()[1]->RichEdit->accessibleName(), U("Сообщение программы"));
}

// Ctrl+C copies the input line's selection first, else a paragraph's selection, else nothing;
// Ctrl+Shift+C copies the whole conversation as shown.
void FormMainTest::copyingTheSelectionAndTheConversation() {
    TWindow w;
    w.Engine.Replies = {Dos("Привет, человек!")};
    w.Open();
    w.Form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.Form.get()));
    w.Type(U("здравствуй"));
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(U("before"));
    // Nothing selected anywhere: Ctrl+C leaves the clipboard alone.
    QTest::keyClick(w.Form->Edit, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(clipboard->text(), U("before"));
    // A selection in a paragraph of the dialog.
    QTextCursor cursor = w.Paragraph(1)->RichEdit->textCursor();
    cursor.setPosition(0);
    // Anchor at 0, position at 6: the first six characters of the reply, "Привет".
    cursor.setPosition(6, QTextCursor::KeepAnchor);
    w.Paragraph(1)->RichEdit->setTextCursor(cursor);
    QTest::keyClick(w.Form->Edit, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(clipboard->text(), U("Привет"));
    // The input line's own selection comes first.
    w.Form->Edit->setText(U("мой текст"));
    w.Form->Edit->setSelection(0, 3);
    QTest::keyClick(w.Form->Edit, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(clipboard->text(), U("мой"));
    // The whole conversation, as shown, without the open empty paragraph.
    QTest::keyClick(w.Form->Edit, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    // Paragraphs are joined with line feeds, one after each; the empty dialog-start line gives the
    // double break, and the open empty paragraph adds nothing.
    QCOMPARE(clipboard->text(), FromWin(Texts::Banner()) + U("\n[* Human starts new dialog *]\n\nздравствуй\nПривет, человек!\n"));
}

// A place saved at destruction is appended after the person's own ini text, which is kept intact,
// and a window built later comes back at that place and size.
void FormMainTest::theWindowComesBackWhereItWasLeft() {
    TWindow w;
    const std::string other = "; the person's own notes\r\n[Main]\r\nTeaching=1\r\n";
    w.Env.Write("velmora.ini", other);
    {
        TFormMain first(w.Env.Store(), TTurnOptions{}, [](const std::string&) {});
        first.resize(600, 400);
        first.move(40, 30);
        // FormDestroy saves the place; the inner scope then destroys the first window before the
        // second is built.
        first.FormDestroy();
    }
    const std::string ini = w.Env.Read("velmora.ini");
    QCOMPARE(QString::fromStdString(ini.substr(0, other.size())), QString::fromStdString(other));
    QCOMPARE(QString::fromStdString(ini.substr(other.size())),
             QStringLiteral("\r\n[Window]\r\nLeft=40\r\nTop=30\r\nWidth=600\r\nHeight=400\r\n"));
    TFormMain second(w.Env.Store(), TTurnOptions{}, [](const std::string&) {});
    QCOMPARE(second.pos(), QPoint(40, 30));
    QCOMPARE(second.size(), QSize(600, 400));
}

// A stored place far off the screen and wider than it: the width shrinks to the available width
// less 8, the height rises to the minimum, and the window lies on the screen.
void FormMainTest::aWindowKeptOffTheScreenComesBackOnIt() {
    TWindow w;
    for (const auto& [key, value] : {std::pair<const char*, int>{"Left", 100000}, {"Top", -5000},
                                     {"Width", 5000}, {"Height", 100}})
        Settings->SetWindowValue(key, value);
    TFormMain form(w.Env.Store(), TTurnOptions{}, [](const std::string&) {});
    const QRect screen = form.screen()->availableGeometry();
    QCOMPARE(form.size(), QSize(screen.width() - 8, form.minimumHeight()));
    QVERIFY(screen.contains(QRect(form.pos(), form.size())));
}

// With velmora.ini read-only, an unchanged window leaves the file as it was, and a moved one
// cannot write but reports no error.
void FormMainTest::theWindowsPlaceIsWrittenOnlyWhenItChanged() {
    // A read-only settings file: an unchanged window writes nothing, and a
    // moved one cannot, which costs the place but no error box at exit.
    TWindow w;
    // Saving once first makes the file exist with the current place, so the later windows start
    // from an unchanged place.
    w.Form->FormDestroy();
    const std::string kept = w.Env.Read("velmora.ini");
    ::chmod(w.Env.Path("velmora.ini").c_str(), 0444);
    {
        TFormMain again(w.Env.Store(), TTurnOptions{}, [&w](const std::string& e) { w.Errors.push_back(e); });
        again.FormDestroy();
        QCOMPARE(w.Env.Read("velmora.ini"), kept);
        TFormMain moved(w.Env.Store(), TTurnOptions{}, [&w](const std::string& e) { w.Errors.push_back(e); });
        moved.move(moved.pos() + QPoint(5, 5));
        moved.FormDestroy();
        QCOMPARE(w.Env.Read("velmora.ini"), kept);
    }
    ::chmod(w.Env.Path("velmora.ini").c_str(), 0644);
    QVERIFY(w.Errors.empty());
}

void FormMainTest::qtsOwnDialogsSpeakRussian() {
    // A folder with no translations installs nothing and returns false, and the Cancel text stays
    // in English.
    QVERIFY(!InstallQtTranslations(QStringLiteral("/nonexistent-folder")));  // no error, nothing changes
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
    // Qt's own translations folder holds the Russian catalogue, so standard dialog buttons then
    // read in Russian.
    QVERIFY(InstallQtTranslations(QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), U("Отмена"));
}

// The window has a drawn icon, and a dialog parented to it shows the same icon, with an equal
// cacheKey.
void FormMainTest::theWindowHasTheProgramsIcon() {
    TWindow w;
    const QIcon icon = w.Form->windowIcon();
    QVERIFY(!icon.isNull());
    const QImage image = icon.pixmap(32, 32).toImage();
    QVERIFY(image.pixelColor(16, 16).alpha() > 0);  // drawn, not an empty square
    QDialog child(w.Form.get());
    QCOMPARE(child.windowIcon().cacheKey(), icon.cacheKey());
}

// Each row: the key pressed, what was typed before it, which dialog opened with what argument, and
// what panel 0 says afterwards.
void FormMainTest::teachingToolsFromTheKeyboard_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("typed");   // in the input line before the keys
    QTest::addColumn<QString>("opened");  // the window shown, with what it was given
    QTest::addColumn<QString>("said");    // the left status panel afterwards
    const int ctrl = int(Qt::ControlModifier), ctrlShift = int(Qt::ControlModifier | Qt::ShiftModifier);
    QTest::newRow("Ctrl+E: teach, nothing prefilled") << int(Qt::Key_E) << ctrl << "" << "teach:" << "";
    QTest::newRow("Ctrl+I: why, before any reply") << int(Qt::Key_I) << ctrl << ""
                                                   << U("why:Я еще ничего не ответил.\n") << "";
    QTest::newRow("Ctrl+Shift+E: what was learned") << int(Qt::Key_E) << ctrlShift << "" << "learned" << "";
    QTest::newRow("Ctrl+Z, empty line: undo the last lesson")
        << int(Qt::Key_Z) << ctrl << "" << "" << U("Забывать нечего: в этот раз уроков не было.");
    // With text in the line, Ctrl+Z is the line's own undo: no dialog and no note in panel 0.
    QTest::newRow("Ctrl+Z, something typed: the line's own undo") << int(Qt::Key_Z) << ctrl << "abc" << "" << "";
}

// Keys reach the teaching tools through the window's hooks; after each, no error is reported and
// the window listens.
void FormMainTest::teachingToolsFromTheKeyboard() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, typed);
    QFETCH(QString, opened);
    QFETCH(QString, said);
    TWindow w;
    w.Open();
    w.Form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.Form.get()));
    QStringList shown;
    // The hooks record which dialog opened and with which argument, converted from Windows-1251
    // for comparison.
    w.Form->ShowTeach = [&](const std::string& phrase) { shown << "teach:" + FromWin(phrase); return int(QDialog::Accepted); };
    w.Form->ShowWhy = [&](const std::string& text) { shown << "why:" + FromWin(text); return int(QDialog::Accepted); };
    w.Form->ShowLearned = [&] { shown << "learned"; return int(QDialog::Accepted); };
    w.Form->Edit->setFocus();
    QTest::keyClicks(w.Form->Edit, typed);
    QTest::keyClick(w.Form->Edit, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(shown, opened.isEmpty() ? QStringList() : QStringList{opened});
    QCOMPARE(w.Form->StatusBar->PanelText(0), said);
    QVERIFY(w.Errors.empty());
    QCOMPARE(w.Status(), Texts::Listening());
}

// The teach button's menu holds the learned list and the undo of the last lesson; the learned item
// shows its shortcut after a tab.
void FormMainTest::theTeachMenuHoldsTheOtherTools() {
    TWindow w;
    w.Open();
    QStringList shown;
    w.Form->ShowLearned = [&] { shown << "learned"; return int(QDialog::Accepted); };
    QMenu* menu = w.Form->SpeedButtonTeach->menu();
    QVERIFY(menu);
    QVERIFY(menu->actions().contains(w.Form->ActionLearned));
    QVERIFY(menu->actions().contains(w.Form->ActionUndoLesson));
    QVERIFY(w.Form->ActionLearned->text().endsWith(U("\tCtrl+Shift+E")));
    w.Form->ActionLearned->trigger();
    // With no lesson in this run, the undo opens nothing and sets the note in panel 0 instead.
    w.Form->ActionUndoLesson->trigger();
    QCOMPARE(shown, QStringList{"learned"});
    QCOMPARE(w.Form->StatusBar->PanelText(0), U("Забывать нечего: в этот раз уроков не было."));
}

// With teaching on, the real engine appends the taught phrase to User.mem; Ctrl+Z must restore the
// file to exactly its earlier bytes and name the forgotten phrase.
void FormMainTest::ctrlZTakesBackATaughtTurnToTheExactBytes() {
    TWindow w({}, false);  // the real engine appends the block
    w.Env.Write("Chat.mem", Utf8ToCp866("привет") + CRLF + Utf8ToCp866("и тебе привет") + CRLF);
    const std::string before = Utf8ToCp866("старое") + CRLF;
    w.Env.Write("User.mem", before);
    Settings->SetTeaching(true);
    w.Open();
    w.Form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.Form.get()));
    w.Type(U("привет"));
    // The appended block is an empty line, then an empty answer line, then the phrase, each ending
    // in CR LF.
    QCOMPARE(w.Env.Read("User.mem"), before + CRLF + CRLF + Utf8ToCp866("привет") + CRLF);
    QTest::keyClick(w.Form->Edit, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w.Env.Read("User.mem"), before);
    QCOMPARE(w.Form->StatusBar->PanelText(0), U("Забыл: «привет»."));
    QVERIFY(w.Errors.empty());
}

// With User.mem read-only, each of two Ctrl+Z presses reports the same refusal, the file stays as
// taught, and the next turn still gets its reply.
void FormMainTest::aReadOnlyMemoryRefusesTheUndoEveryTimeAndTheWindowListens() {
    TWindow w;
    w.Open();
    w.Form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.Form.get()));
    // A lesson is taught directly, so there is something for the undo to take back.
    w.Form->Cycle().Lessons().TeachAnswer("", "hello", "hi");
    const std::string taught = w.Env.Read("User.mem");
    QCOMPARE(::chmod(w.Env.Path("User.mem").c_str(), 0444), 0);
    // The expected error names the canonical path of User.mem and a reason saying the file is
    // read-only.
    const std::string refused = "Unable to write to " + std::filesystem::canonical(w.Env.Path("User.mem")).string() +
                                " (файл только для чтения)";
    QTest::keyClick(w.Form->Edit, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(w.Form->Edit, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w.Errors, (std::vector<std::string>{refused, refused}));
    QCOMPARE(w.Env.Read("User.mem"), taught);
    QCOMPARE(w.Status(), Texts::Listening());
    w.Engine.Replies = {"still here"};
    w.Type(U("ok"));
    QVERIFY(w.Shown().contains(U("still here")));
}

// Regression: with a settings file that may not be written (a portable copy
// in a read-only folder), the second Ctrl+T put "[* Ответа нет: снова та же
// ошибка, что и раньше. *]" in the conversation, though no turn had lost a
// reply, and did not say that the switch was refused.
void FormMainTest::aRefusedTeachingSwitchIsToldEveryTimeAndNoReplyIsSaidMissing() {
    // Two refused Ctrl+T presses must report the same error naming velmora.ini twice, and the next
    // turn must get its reply with no "same error again" notice.
    TWindow w;
    w.Engine.Replies = {"hi", "still here"};
    w.Open();
    w.Form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.Form.get()));
    w.Type(U("hello"));
    // Writing the current value once makes sure velmora.ini exists before it is made read-only.
    w.Env.Store().SetTeaching(w.Env.Store().GetTeaching());  // the file is there
    QCOMPARE(::chmod(w.Env.Path("velmora.ini").c_str(), 0444), 0);
    QTest::keyClick(w.Form->Edit, Qt::Key_T, Qt::ControlModifier);
    QTest::keyClick(w.Form->Edit, Qt::Key_T, Qt::ControlModifier);
    ::chmod(w.Env.Path("velmora.ini").c_str(), 0644);
    // The permissions are restored just above, before any of these checks, so a failing check
    // cannot leave the file read-only.
    QCOMPARE(w.Errors.size(), std::size_t(2));
    QCOMPARE(w.Errors[1], w.Errors[0]);
    QVERIFY2(w.Errors[0].find("velmora.ini") != std::string::npos, w.Errors[0].c_str());
    w.Type(U("ok"));
    QVERIFY(w.Shown().contains(U("still here")));
    QVERIFY(!w.Shown().contains(FromWin(Texts::SameErrorAgain())));
    QCOMPARE(w.Status(), Texts::Listening());
}

// After two turns, the why action appears only in the menu of the newest reply, "second".
void FormMainTest::onlyTheNewestReplyOffersWhyInItsMenu() {
    TWindow w;
    w.Engine.Replies = {"first", "second"};
    w.Open();
    w.Type(U("one"));
    w.Type(U("two"));
    const auto hasWhy = [&w](TFrameParagraph* p) {
        // ParagraphMenu gives a menu that this lambda owns and deletes when it returns.
        std::unique_ptr<QMenu> menu(w.Form->ParagraphMenu(p));
        for (QAction* a : menu->actions())
            if (a->objectName() == QLatin1String("ActionWhy")) return true;
        return false;
    };
    QStringList offering;
    for (TFrameParagraph* p : w.Form->Paragraphs())
        if (hasWhy(p)) offering << p->DisplayedText();
    QCOMPARE(offering, QStringList{U("second")});
}

// Accessibility events as a screen reader's bridge would get them.
struct TAccessibleEvents {
    // One recorded accessibility update: its type, its object, and for text events the inserted
    // text.
    struct TEvent {
        QAccessible::Event Type;
        QObject* Object;
        QString Text;  // inserted text, or the new state's "checked"
    };
    // installUpdateHandler takes a plain function pointer, so the lambda can capture nothing and
    // reaches the recorder through the static Current; only one recorder may exist at a time.
    TAccessibleEvents() {
        Current = this;
        QAccessible::installUpdateHandler([](QAccessibleEvent* e) {
            TEvent event{e->type(), e->object(), {}};
            if (e->type() == QAccessible::TextInserted)
                event.Text = static_cast<QAccessibleTextInsertEvent*>(e)->textInserted();
            if (e->type() == QAccessible::TextUpdated)
                event.Text = static_cast<QAccessibleTextUpdateEvent*>(e)->textInserted();
            Current->Events.push_back(event);
        });
        // As a screen reader's bridge does when a reader starts listening.
        if (QPlatformAccessibility* platform = QGuiApplicationPrivate::platformIntegration()->accessibility())
            platform->setActive(true);
    }
    // Accessibility is switched off and the handler removed, so later cases run without the
    // recorder.
    ~TAccessibleEvents() {
        if (QPlatformAccessibility* platform = QGuiApplicationPrivate::platformIntegration()->accessibility())
            platform->setActive(false);
        QAccessible::installUpdateHandler(nullptr);
    }
    // Events recorded for one object and type, in the order they arrived.
    std::vector<TEvent> Of(QObject* object, QAccessible::Event type) const {
        std::vector<TEvent> found;
        for (const TEvent& e : Events)
            if (e.Object == object && e.Type == type) found.push_back(e);
        return found;
    }
    std::vector<TEvent> Events;
    // Set by the constructor for the handler's use; it is not cleared on destruction.
    static inline TAccessibleEvents* Current = nullptr;
};

// Every command key of the window, F10 and Ctrl+Shift+C among them.
void FormMainTest::commandKeysWentToTheInputLineInsteadOfTheirCommands_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    const int ctrl = int(Qt::ControlModifier), ctrlShift = int(Qt::ControlModifier | Qt::ShiftModifier);
    QTest::newRow("Ctrl+N") << int(Qt::Key_N) << ctrl;
    QTest::newRow("Ctrl+Shift+N") << int(Qt::Key_N) << ctrlShift;
    QTest::newRow("Ctrl+T") << int(Qt::Key_T) << ctrl;
    QTest::newRow("Ctrl+,") << int(Qt::Key_Comma) << ctrl;
    QTest::newRow("Ctrl+L") << int(Qt::Key_L) << ctrl;
    QTest::newRow("F1") << int(Qt::Key_F1) << 0;
    QTest::newRow("Ctrl+E") << int(Qt::Key_E) << ctrl;
    QTest::newRow("Ctrl+Shift+E") << int(Qt::Key_E) << ctrlShift;
    QTest::newRow("Ctrl+I") << int(Qt::Key_I) << ctrl;
    QTest::newRow("Ctrl+Q") << int(Qt::Key_Q) << ctrl;
    QTest::newRow("Ctrl+Shift+C") << int(Qt::Key_C) << ctrlShift;
    QTest::newRow("F10") << int(Qt::Key_F10) << 0;
}

void FormMainTest::commandKeysWentToTheInputLineInsteadOfTheirCommands() {
    // Regression: Ctrl+E never opened "Научить ответу": the input line, which
    // always has the focus, claimed it as "end of line" before the window's
    // shortcut could run (on desktops whose keys make Ctrl+E an editing key).
    // A line edit claims a key by accepting its shortcut override; none of
    // the window's command keys may be claimed so.
    QFETCH(int, key);
    QFETCH(int, modifiers);
    TWindow w;
    w.Open();
    // A ShortcutOverride starts ignored; if the line edit accepted it, the line would keep the key
    // for itself and the window's shortcut would never run.
    QKeyEvent override(QEvent::ShortcutOverride, key, Qt::KeyboardModifiers(modifiers));
    override.ignore();
    QApplication::sendEvent(w.Form->Edit, &override);
    QVERIFY(!override.isAccepted());
    // The line's own editing keys stay the line's.
    QKeyEvent home(QEvent::ShortcutOverride, Qt::Key_Home, Qt::NoModifier);
    home.ignore();
    QApplication::sendEvent(w.Form->Edit, &home);
    QVERIFY(home.isAccepted());
}

// F10 opens a menu of every command with its keys, from which About can be chosen by keyboard; Tab
// from the input line reaches the first toolbar button, and Space presses it.
void FormMainTest::everyCommandWasOutOfTheKeyboardsReach() {
    // Regression: the toolbar could not be reached from the keyboard, so "О
    // программе" (which has no shortcut) needed the mouse.
    TWindow w;
    w.Open();
    w.Form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.Form.get()));
    std::vector<std::string> shown;
    w.Form->ShowAbout = [&] { shown.push_back("about"); return int(QDialog::Accepted); };
    w.Form->ShowOptions = [&] { shown.push_back("options"); return int(QDialog::Rejected); };
    w.Form->ShowLearned = [&] { shown.push_back("learned"); return int(QDialog::Accepted); };

    // F10: a menu of every command, each with its keys.
    w.Form->Edit->setFocus();
    QTest::keyClick(w.Form->Edit, Qt::Key_F10);
    QMenu* menu = w.Form->CommandMenu;
    QVERIFY(menu->isVisible());
    QStringList texts;
    for (QAction* a : menu->actions())
        if (!a->isSeparator()) texts << a->text();
    for (const TFormMain::TCommand& c : w.Form->Commands())
        QVERIFY2(texts.contains(c.Button->accessibleName() + U("\t") + c.Keys.toString(QKeySequence::NativeText)),
                 qPrintable(c.Button->objectName()));
    for (const QString& also : {U("О программе"), U("Чему я научился…\tCtrl+Shift+E"),
                                U("Забыть последний урок\tCtrl+Z"), U("Копировать весь разговор\tCtrl+Shift+C")})
        QVERIFY2(texts.contains(also), qPrintable(also));
    // Down to "О программе" and Enter, as a person would.
    const int about = static_cast<int>(texts.indexOf(U("О программе")));
    for (int i = 0; i < about; ++i) QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    QCOMPARE(shown, std::vector<std::string>{"about"});
    QVERIFY(!menu->isVisible());

    // Tab from the input line reaches the toolbar; Space presses the button.
    w.Form->Edit->setFocus();
    QTest::keyClick(w.Form->Edit, Qt::Key_Tab);
    auto* focused = qobject_cast<QToolButton*>(QApplication::focusWidget());
    QVERIFY(focused);
    QCOMPARE(focused->parentWidget(), w.Form->PanelToolbar);
    // The options button is the first stop after the input line in the tab order.
    QCOMPARE(focused, w.Form->SpeedButton1);
    QTest::keyClick(focused, Qt::Key_Space);
    QCOMPARE(shown, (std::vector<std::string>{"about", "options"}));
    QVERIFY(w.Errors.empty());
}

// The window grows to 1200 x 700 and maximises, and the wider paragraph reflows its 30 words into
// fewer lines.
void FormMainTest::theWindowCouldNotGrowPastItsDesignedSize() {
    // Regression: the window could be neither maximised nor made larger than
    // 632 x 449.
    TWindow w;
    const std::string reply(40, 'x');
    std::string longReply;
    // 30 words, word0 to word29, joined by blanks, which wraps at the designed width.
    for (int i = 0; i < 30; ++i) longReply += (i ? " " : "") + std::string("word") + std::to_string(i);
    w.Engine.Replies = {longReply};
    w.Open();
    w.Type(U("hi"));
    TFrameParagraph* paragraph = w.Paragraph(1);
    const int narrowHeight = paragraph->height();
    w.Form->resize(1200, 700);
    QApplication::processEvents();
    QCOMPARE(w.Form->size(), QSize(1200, 700));
    QCOMPARE(paragraph->width(), w.Form->ScrollBox->viewport()->width());
    QVERIFY2(paragraph->height() < narrowHeight, "the reply reflows into fewer lines");
    w.Form->showMaximized();
    QApplication::processEvents();
    QCOMPARE(w.Form->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
}

// The engine's call posts an x and an Enter and then waits, up to 1000 waits of 10 ms, for the
// window to show the x; that can happen only if the window keeps handling events while the engine
// works.
void FormMainTest::theWindowFrozeWhileItThought() {
    // Regression: keys typed while the program thought appeared only after
    // the reply. The engine here waits until the window has taken a key
    // typed meanwhile: on the window's own thread it would wait in vain.
    TWindow w;
    w.Engine.Replies = {"first", "second"};
    w.Open();
    // Atomic because the window's thread sets it and the engine's thread polls it.
    std::atomic<bool> typedShown{false};
    connect(w.Form->Edit, &QLineEdit::textChanged, w.Form.get(), [&](const QString& text) {
        if (text == U("x")) typedShown = true;
    });
    std::thread::id engineThread;
    QLineEdit* edit = w.Form->Edit;
    w.Engine.OnCall = [&] {
        engineThread = std::this_thread::get_id();
        PostKey(edit, Qt::Key_X, U("x"));
        PostKey(edit, Qt::Key_Return, U("\r"));  // sending waits until the reply is out
        for (int i = 0; i < 1000 && !typedShown; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    w.Type(U("hello"));
    w.Engine.OnCall = nullptr;
    QVERIFY(typedShown);
    // The engine ran on a thread other than the one running this case.
    QVERIFY(engineThread != std::this_thread::get_id());
    QCOMPARE(w.Engine.Seen.size(), std::size_t{1});
    // Only one engine call, and the x stays in the line for the next turn.
    QCOMPARE(w.Form->Edit->text(), U("x"));
    QCOMPARE(w.Status(), Texts::Listening());
    QVERIFY(w.Errors.empty());
}

// The teaching button is checkable and reports each change; the status panels give their text as a
// value and through a text interface; a finished reply takes the reader's focus.
void FormMainTest::aScreenReaderCouldNotFollowTheConversation() {
    // Regression: the teaching button had no checked state and Ctrl+T sent
    // no state change, the status panels offered only their names, and a
    // new reply raised nothing a screen reader announces.
    TAccessibleEvents events;
    TWindow w;
    w.Engine.Replies = {Dos("Привет!")};
    w.Open();
    w.Form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.Form.get()));

    QAccessibleInterface* toggle = QAccessible::queryAccessibleInterface(w.Form->SpeedButtonTeaching);
    QVERIFY(toggle->state().checkable);
    for (int round = 0; round < 2; ++round) {
        events.Events.clear();
        QTest::keyClick(w.Form->Edit, Qt::Key_T, Qt::ControlModifier);
        QCOMPARE(bool(toggle->state().checked), Settings->GetTeaching());
        // Each Ctrl+T sends exactly one state change from the teaching button, and its checked
        // state equals the stored setting.
        QCOMPARE(events.Of(w.Form->SpeedButtonTeaching, QAccessible::StateChanged).size(), std::size_t{1});
    }

    QAccessibleInterface* state = QAccessible::queryAccessibleInterface(w.Form->StatusBar->PanelLabel(1));
    QCOMPARE(state->text(QAccessible::Name), U("Состояние"));
    QCOMPARE(state->text(QAccessible::Value), U("Слушаю."));
    QVERIFY(state->textInterface());
    QCOMPARE(state->textInterface()->text(0, state->textInterface()->characterCount()), U("Слушаю."));
    QAccessibleInterface* teaching = QAccessible::queryAccessibleInterface(w.Form->StatusBar->PanelLabel(2));
    QCOMPARE(teaching->text(QAccessible::Value), w.Form->StatusBar->PanelText(2).trimmed());

    events.Events.clear();
    w.Type(U("здравствуй"));
    QStringList states;
    for (const auto& e : events.Of(w.Form->StatusBar->PanelLabel(1), QAccessible::TextUpdated)) states << e.Text;
    // One turn updates the state panel three times: thinking, writing, then listening.
    QCOMPARE(states, QStringList({U("Думаю..."), U("Пишу..."), U("Слушаю.")}));
    // The finished reply, and nothing before it, takes the reader's focus,
    // which reads it whole; typing goes on in the input line.
    QCOMPARE(events.Of(w.Paragraph(1)->RichEdit, QAccessible::Focus).size(), std::size_t{1});
    QCOMPARE(w.Paragraph(1)->DisplayedText(), U("Привет!"));
    QCOMPARE(QAccessible::queryAccessibleInterface(w.Paragraph(1)->RichEdit)->text(QAccessible::Name),
             U("Реплика программы"));
    // The reader's focus goes to the reply while the keyboard focus stays in the input line.
    QCOMPARE(QApplication::focusWidget(), w.Form->Edit);
}

// Learning and forgetting are told in panel 0: the lesson learned in conversation, the undo, and a
// lesson taught through the dialog, each note cleared after kNoteMs on the manual clock.
void FormMainTest::lessonsWereLearnedAndForgottenWithoutAWord() {
    // Regression: learning in the conversation and "Научить" said nothing,
    // and "Последний урок забыт." named no lesson and stayed for minutes.
    TWindow w({}, false);  // the real engine appends the block
    w.Env.Write("Chat.mem", Utf8ToCp866("привет") + CRLF + Utf8ToCp866("и тебе привет") + CRLF);
    Settings->SetTeaching(true);
    w.Open();
    w.Form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.Form.get()));
    w.Type(U("привет"));
    QCOMPARE(w.Form->StatusBar->PanelText(0), U("Запомнил: «привет»."));
    w.Type(U("Как дела у тебя сегодня, мой дорогой собеседник?"));
    const QString learned = w.Form->StatusBar->PanelText(0);
    // The long answer is shown by its first 20 characters followed by three dots.
    QCOMPARE(learned, U("Запомнил: «и тебе привет» — «Как дела у тебя сего...»."));

    // Cleared a few seconds later, on the window's clock.
    w.Env.Clock.Now += TFormMain::kNoteMs - 1;
    w.Form->ClearExpiredNote();
    QCOMPARE(w.Form->StatusBar->PanelText(0), learned);
    w.Env.Clock.Now += 1;
    w.Form->ClearExpiredNote();
    QCOMPARE(w.Form->StatusBar->PanelText(0), QString());

    QTest::keyClick(w.Form->Edit, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w.Form->StatusBar->PanelText(0), U("Забыл: «и тебе привет» — «Как дела у тебя сего...»."));

    // The teach hook teaches a lesson directly and accepts, standing in for the person filling in
    // the dialog.
    w.Form->ShowTeach = [&w](const std::string&) {
        w.Form->Cycle().Lessons().TeachAnswer("", Win("кто ты"), Win("я волшебник"));
        return int(QDialog::Accepted);
    };
    QTest::keyClick(w.Form->Edit, Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(w.Form->StatusBar->PanelText(0), U("Запомнил: «кто ты» — «я волшебник»."));
    QVERIFY(w.Errors.empty());
}

// PageUp and PageDown in the input line move the conversation's scroll bar one page step at a time
// and type nothing into the line.
void FormMainTest::pageKeysDidNotScrollTheConversation() {
    // Regression: PageUp and PageDown in the input line did not scroll the
    // conversation.
    TWindow w;
    for (int i = 0; i < 20; ++i) w.Engine.Replies.push_back("reply " + std::to_string(i));
    w.Open();
    for (int i = 0; i < 20; ++i) w.Type(U("phrase"));
    QApplication::processEvents();
    QScrollBar* bar = w.Form->ScrollBox->verticalScrollBar();
    // More than two pages of room, so two PageUps stay clear of the top and each moves a full page
    // step.
    QVERIFY(bar->maximum() > 2 * bar->pageStep());
    QCOMPARE(bar->value(), bar->maximum());
    QTest::keyClick(w.Form->Edit, Qt::Key_PageUp);
    QCOMPARE(bar->value(), bar->maximum() - bar->pageStep());
    QTest::keyClick(w.Form->Edit, Qt::Key_PageUp);
    QCOMPARE(bar->value(), bar->maximum() - 2 * bar->pageStep());
    QTest::keyClick(w.Form->Edit, Qt::Key_PageDown);
    QCOMPARE(bar->value(), bar->maximum() - bar->pageStep());
    QCOMPARE(w.Form->Edit->text(), QString());
}

// A stored size larger than the screen is cut so that the window and the assumed 8 x 31 frame fit
// the available area exactly.
void FormMainTest::aKeptPlaceLargerThanTheScreenCameBackOffIt() {
    // Regression: a window kept at 1264 x 898 (at scale factor 2 on an
    // 800-pixel screen) came back that large, its input line and status bar
    // below the screen's edge.
    TWindow w;
    for (const auto& [key, value] : {std::pair<const char*, int>{"Left", 8}, {"Top", 0}, {"Width", 1264}, {"Height", 898}})
        Settings->SetWindowValue(key, value);
    TFormMain form(w.Env.Store(), TTurnOptions{}, [](const std::string&) {});
    const QRect screen = form.screen()->availableGeometry();
    // Frame included (8 x 31 assumed), the window lies on the screen.
    QVERIFY(screen.contains(QRect(form.pos(), form.size() + QSize(8, 31))));
    QCOMPARE(form.size(), QSize(screen.width() - 8, screen.height() - 31));
}

// The desktop entry has exactly one Name line, equal to the window's title, and the menu icon
// looks like the window's icon at the same size.
void FormMainTest::theMenuNamedAndPicturedTheProgramOtherwiseThanTheWindow() {
    // Regression: the menu showed «Велмора» with another picture beside the
    // window's "Velmora" and its icon.
    TWindow w;
    QFile desktop(QStringLiteral(VELMORA_DESKTOP_FILE));
    QVERIFY(desktop.open(QIODevice::ReadOnly));
    QStringList names;
    // Any line starting with "Name" counts, so a second Name line of any kind would fail the
    // comparison.
    for (const QString& line : QString::fromUtf8(desktop.readAll()).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Name"))) names << line;
    QCOMPARE(names, QStringList{QStringLiteral("Name=") + w.Form->windowTitle()});

    const QImage menu(QStringLiteral(VELMORA_MENU_ICON));
    // The case is skipped when the rendered menu icon cannot be loaded.
    if (menu.isNull()) QSKIP("the menu's icon is not rendered in this build");
    const QImage window = w.Form->windowIcon().pixmap(menu.size()).toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage rendered = menu.convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(window.size(), rendered.size());
    // Two renderers of one picture differ only at the edges of its shapes.
    double difference = 0;
    for (int y = 0; y < rendered.height(); ++y)
        for (int x = 0; x < rendered.width(); ++x) {
            const QColor a = window.pixelColor(x, y), b = rendered.pixelColor(x, y);
            difference += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                          std::abs(a.blue() - b.blue()) + std::abs(a.alpha() - b.alpha());
        }
    // The mean absolute difference per channel must stay below 8 of 255, which tolerates small
    // edge differences between two renderers but not another picture.
    QVERIFY2(difference / (rendered.width() * rendered.height() * 4) < 8, qPrintable(QString::number(difference)));
}

// QTEST_MAIN creates the application and runs every private slot; the moc include is needed
// because the class with Q_OBJECT is declared in this source file.
QTEST_MAIN(FormMainTest)
#include "FormMainTest.moc"
