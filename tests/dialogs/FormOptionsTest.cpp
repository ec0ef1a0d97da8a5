// The options dialog against a real settings file in a temporary folder.
#include <QAccessible>
#include <QCheckBox>
#include <QStandardItemModel>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <map>
#include <sys/stat.h>

#include "DialogsFixture.h"
#include "platform/Files.h"
#include "ui/dialogs/Choosers.h"
#include "ui/dialogs/FormOptionsImpl.h"
#include "ui/dialogs/SampleParagraph.h"
#include "ui/dialogs/SampleWindow.h"

namespace {

// Answers the choosers at once: with the prepared value, or as a cancel.
class TFakeChoosers : public TChoosers {
public:
    // Stores the colour the form offered before answering, so a test can check it even when the
    // choice is cancelled; an invalid Color answers as a cancel and leaves chosen as it was.
    bool ChooseColor(QWidget*, const QColor& initial, QColor& chosen) override {
        ColorAskedWith = initial;
        if (!Color.isValid()) return false;
        chosen = Color;
        return true;
    }
    // Works like ChooseColor: the offered font is recorded first, and chosen is filled only when
    // FontOk is set.
    bool ChooseFont(QWidget*, const QFont& initial, QFont& chosen) override {
        FontAskedWith = initial;
        if (!FontOk) return false;
        chosen = Font;
        return true;
    }
    // A default QColor is invalid, so every colour choice is cancelled until a test sets a colour.
    QColor Color;  // invalid: cancel
    QFont Font;
    // False by default, so font choices are cancelled unless a test asks otherwise.
    bool FontOk = false;
    // The two AskedWith fields show what the form offered: the current look of the selected
    // element.
    QColor ColorAskedWith;
    QFont FontAskedWith;
};

// Section names are "Style." plus the name listed under [StyleList]; Own is style 0, Gold is style
// 1.
const std::string Own = "Style.Свой";
const std::string Gold = "Style.Золото и Бирюза";
// Key order as the tests walk it; the element list's rows use a different order (see keyOfRow
// below).
const std::vector<std::string> ElementKeys = {"Panel",     "PanelDialog", "PanelReply",
                                              "ReplyUser", "ReplySystem", "Log"};

// Each test gets a fresh form on the fixture's settings store, with fake choosers and collected
// errors.
class FormOptionsTest : public DialogsFixture {
protected:
    void SetUp() override {
        DialogsFixture::SetUp();
        // The form reads and writes the store it is given; a second store stays untouched (see
        // TheStoreItIsGivenDecidesNotTheGlobalOne).
        Form = std::make_unique<TFormOptions>(Store());
        // The form keeps a pointer to Choosers, which must outlive it; TearDown destroys the form
        // first for that reason.
        Form->SetChoosers(&Choosers);
        // Error texts are collected instead of shown, so tests can count refusals and read their
        // wording.
        Form->SetErrorReporter([this](const std::string& m) { Errors.push_back(m); });
    }
    void TearDown() override {
        // The form goes before the fixture's own teardown and before the member Choosers it points
        // to is destroyed.
        Form.reset();
        DialogsFixture::TearDown();
    }
    // show() rather than a modal run, so the test keeps control; the showing is when the form
    // rewrites the current style and fills the style box.
    void Open() { Form->show(); }
    // A style picked by the person, with the keyboard of the closed box.
    void PickStyle(int index) {
        QComboBox* box = Form->ComboBoxStyle;
        if (box->currentIndex() < 0) box->setCurrentIndex(0);
        while (box->currentIndex() < index) QTest::keyClick(box, Qt::Key_Down);
        while (box->currentIndex() > index) QTest::keyClick(box, Qt::Key_Up);
    }
    // Rows map to elements as keyOfRow lists: 0 Panel, 1 PanelDialog, 2 ReplySystem, 3 ReplyUser,
    // 4 PanelReply, 5 Log.
    void PickElement(int row) { Form->ListBox->setCurrentRow(row); }
    // Plain text only, so nick-name prefixes can be checked without formatting.
    QString Shown(TSampleParagraph* p) { return p->RichEdit->toPlainText(); }

    std::unique_ptr<TFormOptions> Form;
    TFakeChoosers Choosers;
    std::vector<std::string> Errors;
};

// The captions must match byte for byte, trailing padding blanks included.
TEST_F(FormOptionsTest, ControlsCarryTheirExactCaptions) {
    const std::vector<std::pair<const char*, const char*>> captions = {
        {"ButtonOk", "Готово"},
        {"ButtonCancel", "Отменить"},
        {"ButtonApply", "Применить"},
        {"ButtonTextColor", "Цвет текста"},
        {"ButtonColor", "Цвет фона  "},
        {"ButtonFont", "Шрифт         "},
        {"ButtonExportStyle", "Экспортировать..."},
        {"ButtonImportStyle", "Импортировать... "},
        {"CheckBoxBold", "&Жирный"},
        {"CheckBoxItalic", "&Наклонный"},
        {"CheckBoxUnderline", "&Подчеркнутый"},
        {"RadioButtonTeachOn", "Обучение включено"},
        {"RadioButtonTeachOff", "Обучение выключено"},
        {"RadioButtonTeachingOnStartOn", "Включить обучение"},
        {"RadioButtonTeachingOnStartOff", "Выключить обучение"},
        {"RadioButtonTeachingOnStartRestore", "Как было"},
        {"RadioButtonNickNamesOn", "Подписывать"},
        {"RadioButtonNickNamesOff", "Не подписывать"},
        {"RadioButtonReplyOutputSimulate", "Имитация терминала"},
        {"RadioButtonReplyOutputRunning", "Бегущая строка"},
        {"RadioButtonReplyOutputSimple", "Простой вывод"},
    };
    // QAbstractButton covers push, check and radio buttons, so one lookup serves all three kinds.
    for (const auto& [name, caption] : captions) {
        auto* button = Form->findChild<QAbstractButton*>(name);
        // ASSERT ends the test on a missing control before it is dereferenced.
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(button->text().toStdString(), caption) << name;
    }
    EXPECT_EQ(Form->windowTitle().toStdString(), "Опции");
    // The fixed 538 x 347 size is what the button row checks further down are derived from.
    EXPECT_EQ(Form->size(), QSize(538, 347));
    EXPECT_EQ(Form->PageControl->tabText(0).toStdString(), " Цвета ");
    EXPECT_EQ(Form->PageControl->tabText(1).toStdString(), " Опции ");
    // Apply, Export and Import start disabled.
    EXPECT_FALSE(Form->ButtonApply->isEnabled());
    EXPECT_FALSE(Form->ButtonExportStyle->isEnabled());
    EXPECT_FALSE(Form->ButtonImportStyle->isEnabled());
    EXPECT_TRUE(Form->ButtonOk->isDefault());
    // The designed style items, until the first showing replaces them.
    ASSERT_EQ(Form->ComboBoxStyle->count(), 2);
    EXPECT_EQ(Form->ComboBoxStyle->currentIndex(), 0);
    EXPECT_EQ(Form->ComboBoxStyle->itemText(1).toStdString(), "Золото и Бирюза");
    for (const char* name : {"Image1", "Image2", "Image3", "Image4", "SamplePanelToolBar",
                             "SamplePanelInner", "SamplePanelDialog", "SamplePanelDialogInner",
                             "SamplePanelEdit", "SampleEdit", "PanelStatusBar", "SampleStatusBar",
                             "FrameParagraphSystemMessage", "FrameParagraphReplySystem",
                             "FrameParagraphReplyUser", "MemoSample", "ListBox"})
        EXPECT_NE(Form->findChild<QWidget*>(name), nullptr) << name;
}

TEST_F(FormOptionsTest, LabelsGroupsElementItemsAndHintsCarryTheirExactTexts) {
    const std::vector<std::pair<const char*, const char*>> labels = {
        {"Label2", "&Стиль"}, {"Label1", "&Элемент"}, {"Label3", "Образец"}};
    for (const auto& [name, text] : labels) {
        auto* label = Form->findChild<QLabel*>(name);
        ASSERT_NE(label, nullptr) << name;
        EXPECT_EQ(label->text().toStdString(), text) << name;
    }
    // The & in a label's text gives an Alt shortcut that moves focus to its buddy.
    EXPECT_EQ(Form->findChild<QLabel*>("Label2")->buddy(), Form->ComboBoxStyle);
    EXPECT_EQ(Form->findChild<QLabel*>("Label1")->buddy(), Form->ListBox);

    const std::vector<std::pair<const char*, const char*>> groups = {
        {"GroupBoxTextAttributes", " Атрибуты текста "}, {"GroupBoxTeaching", " Обучение "},
        {"GroupBox1", " При старте "}, {"GroupBox2", " Реплики "}, {"GroupBox3", " Вывод реплик "}};
    for (const auto& [name, title] : groups) {
        auto* group = Form->findChild<QGroupBox*>(name);
        ASSERT_NE(group, nullptr) << name;
        EXPECT_EQ(group->title().toStdString(), title) << name;
    }

    // The element list's order is the index every handler maps to an element.
    const std::vector<std::string> items = {"Панели",           "Сообщения",    "Реплики системы",
                                            "Реплики человека", "Строка ввода", "Лог"};
    // Every handler maps by this row order, so both the count and the order matter.
    ASSERT_EQ(Form->ListBox->count(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Form->ListBox->item(i)->text().toStdString(), items[i]);

    std::vector<std::string> hints;
    // The hints are collected in child order, so the expected list checks their order as well.
    for (auto* button : Form->SamplePanel->SamplePanelToolBar->findChildren<QToolButton*>())
        hints.push_back(button->toolTip().toStdString());
    EXPECT_EQ(hints, (std::vector<std::string>{"Настройки", "Обучение включить/выключить",
                                               "Новый диалог", "Просмотреть лог", "Выход"}));
}

TEST_F(FormOptionsTest, ControlsStandWhereTheyAreDesigned) {
    struct TCase { const char* Name; QRect Geometry; };
    const std::vector<TCase> cases = {
        {"ComboBoxStyle", {12, 24, 121, 21}},
        {"ListBox", {12, 68, 121, 121}},
        {"GroupBoxTextAttributes", {148, 8, 121, 85}},
        {"ButtonTextColor", {148, 100, 121, 25}},
        {"ButtonColor", {148, 132, 121, 25}},
        {"ButtonFont", {148, 164, 121, 25}},
        {"SamplePanel", {284, 8, 233, 181}},
        {"MemoSample", {12, 212, 369, 57}},
        {"ButtonExportStyle", {396, 212, 121, 25}},
        {"ButtonImportStyle", {396, 244, 121, 25}},
    };
    // The colour tab's controls must stand exactly at their designed rectangles.
    for (const TCase& c : cases) {
        auto* widget = Form->findChild<QWidget*>(c.Name);
        ASSERT_NE(widget, nullptr) << c.Name;
        EXPECT_EQ(widget->geometry(), c.Geometry) << c.Name;
    }
    // The option groups are designed for 8-point captions: where the normal
    // type needs more room they grow to the right (and the right column
    // moves over), never up, down or smaller.
    const std::vector<TCase> options = {
        {"Image1", {12, 12, 32, 32}},
        {"Image2", {12, 84, 32, 32}},
        {"Image3", {224, 12, 32, 32}},
        {"Image4", {224, 84, 32, 32}},
        {"GroupBoxTeaching", {56, 8, 145, 65}},
        {"GroupBox1", {56, 80, 145, 85}},
        {"GroupBox2", {268, 8, 145, 65}},
        {"GroupBox3", {268, 80, 145, 85}},
        {"RadioButtonTeachOn", {8, 20, 133, 17}},
        {"RadioButtonTeachOff", {8, 40, 133, 17}},
        {"RadioButtonTeachingOnStartRestore", {8, 60, 133, 17}},
        {"RadioButtonReplyOutputSimple", {8, 60, 133, 17}},
    };
    // On the options tab x and width may only grow, while y and height must be exact.
    for (const TCase& c : options) {
        const QRect r = Form->findChild<QWidget*>(c.Name)->geometry();
        EXPECT_GE(r.x(), c.Geometry.x()) << c.Name;
        EXPECT_EQ(r.y(), c.Geometry.y()) << c.Name;
        EXPECT_GE(r.width(), c.Geometry.width()) << c.Name;
        EXPECT_EQ(r.height(), c.Geometry.height()) << c.Name;
    }
    // The left column keeps its exact x; only the right column may move over.
    EXPECT_EQ(Form->findChild<QWidget*>("GroupBoxTeaching")->x(), 56);
    EXPECT_EQ(Form->findChild<QWidget*>("RadioButtonTeachOn")->x(), 8);
    const std::vector<std::pair<const char*, QPoint>> labels = {
        {"Label2", {12, 8}}, {"Label1", {12, 52}}, {"Label3", {12, 196}}};
    for (const auto& [name, place] : labels)
        EXPECT_EQ(Form->findChild<QWidget*>(name)->pos(), place) << name;
    for (QCheckBox* box : {Form->CheckBoxBold, Form->CheckBoxItalic, Form->CheckBoxUnderline})
        EXPECT_EQ(box->pos().x(), 8);
    EXPECT_EQ(Form->CheckBoxBold->pos().y(), 20);
    EXPECT_EQ(Form->CheckBoxItalic->pos().y(), 40);
    EXPECT_EQ(Form->CheckBoxUnderline->pos().y(), 60);
    // The button row: 77 x 25 each, Ok, Cancel, Apply from left to right,
    // below the page control.
    const QRect ok = Form->ButtonOk->geometry(), cancel = Form->ButtonCancel->geometry(),
                apply = Form->ButtonApply->geometry();
    for (const QRect& r : {ok, cancel, apply}) EXPECT_EQ(r.size(), QSize(77, 25));
    // Strictly less: the buttons neither touch nor overlap, Ok left of Cancel left of Apply.
    EXPECT_LT(ok.right(), cancel.left());
    EXPECT_LT(cancel.right(), apply.left());
    // 347 - 41 = 306: the page control fills the width and leaves a 41-pixel strip at the bottom,
    // where Ok must start.
    EXPECT_EQ(Form->PageControl->geometry(), QRect(0, 0, 538, 347 - 41));
    EXPECT_GE(ok.top(), 347 - 41);
    // The sample toolbar is expected 41 high as well.
    EXPECT_EQ(Form->SamplePanel->SamplePanelToolBar->height(), 41);
}

TEST_F(FormOptionsTest, OpeningStoresTheStyleAndListsTheStyleNames) {
    // Style 1 with an entry missing and one in loose form.
    WriteIni(
        "[Main]\nStyleIndex=1\nStoredIndex=0\n"
        "[StyleList]\n0=Свой\n1=Золото и Бирюза\n"
        "[Style.Золото и Бирюза]\nPanel=Arial,9\n");
    // Taken before opening, to show that opening rewrites only the current style.
    const std::string ownBefore = Ini(Own, "Panel");
    Open();
    // Opening stores the StyleIndex in force at that moment (1) as StoredIndex.
    EXPECT_EQ(Ini("Main", "StoredIndex"), "1");
    EXPECT_EQ(Ini("Main", "StyleIndex"), "1");
    // The loose entry "Arial,9" comes back in full seven-field form: name, size, bold, italic,
    // underline, background, text colour, with the missing fields set to the values shown.
    EXPECT_EQ(Ini(Gold, "Panel"), "Arial,9,0,0,0,-2147483643,-2147483640");
    // Every missing key of the current style is written too, six in all.
    EXPECT_EQ(IniKeys(Gold).size(), 6u);
    EXPECT_EQ(Ini(Own, "Panel"), ownBefore);  // other styles untouched
    ASSERT_EQ(Form->ComboBoxStyle->count(), 2);
    EXPECT_EQ(Form->ComboBoxStyle->itemText(0).toStdString(), "Свой");
    EXPECT_EQ(Form->ComboBoxStyle->currentIndex(), 1);
    // The element list starts on row 0 (Panel), so the memo shows that entry's font name.
    EXPECT_EQ(Form->ListBox->currentRow(), 0);
    EXPECT_EQ(Form->MemoSample->toPlainText().toStdString(), "Arial");
    EXPECT_TRUE(Errors.empty());
}

TEST_F(FormOptionsTest, ShowingWritesNothing) {
    WriteIni(TwoStylesIni);
    Open();
    // The baseline comes after opening, because opening itself may write the normalised style.
    const std::string afterOpening = IniBytes();
    for (int row = 0; row < 6; ++row) PickElement(row);
    Form->PageControl->setCurrentIndex(1);
    Form->PageControl->setCurrentIndex(0);
    Form->ShowSamples();
    // Whole-file bytes catch any write, reordering included.
    EXPECT_EQ(IniBytes(), afterOpening);
}

TEST_F(FormOptionsTest, SamplesShowTheCurrentStyle) {
    WriteIni(TwoStylesIni);
    Open();
    PickStyle(1);
    // A pick in the style box is written at once, not on Ok.
    EXPECT_EQ(Ini("Main", "StyleIndex"), "1");
    const TSampleWindow* s = Form->SamplePanel;
    EXPECT_EQ(s->SamplePanelToolBar->palette().color(QPalette::Window), QColor(0xFF, 0x99, 0x33));
    EXPECT_EQ(s->SamplePanelDialogInner->palette().color(QPalette::Window),
              QColor(0xCC, 0xFF, 0xCC));
    EXPECT_EQ(s->SampleEdit->font().family().toStdString(), "Tahoma");
    EXPECT_EQ(s->SampleEdit->text().toStdString(), "Строка ввода");
    EXPECT_EQ(s->FrameParagraphReplyUser->Look().Font.Name, "Georgia");
    EXPECT_EQ(s->FrameParagraphReplySystem->Look().Font.Name, "Courier New");
    EXPECT_EQ(s->FrameParagraphSystemMessage->Look().Font.Name, "Arial");
    EXPECT_EQ(Shown(s->FrameParagraphSystemMessage).toStdString(), "[* Системные сообщения *]");
    EXPECT_EQ(Shown(s->FrameParagraphReplyUser).toStdString(), "Реплики человека");
    EXPECT_EQ(Shown(s->FrameParagraphReplySystem).toStdString(), "Реплики системы");
}

TEST_F(FormOptionsTest, NickNamesPrefixTheReplySamplesOnly) {
    WriteIni(std::string(TwoStylesIni) + "[Main]\n");
    // Set before opening, so the samples are built with the nick-name prefixes "С: " and "Ч: ".
    Settings->SetShowNickNames(true);
    Open();
    const TSampleWindow* s = Form->SamplePanel;
    EXPECT_EQ(Shown(s->FrameParagraphReplySystem).toStdString(), "С: Реплики системы");
    EXPECT_EQ(Shown(s->FrameParagraphReplyUser).toStdString(), "Ч: Реплики человека");
    // The system message sample never gets a prefix.
    EXPECT_EQ(Shown(s->FrameParagraphSystemMessage).toStdString(), "[* Системные сообщения *]");
}

TEST_F(FormOptionsTest, TheStoreItIsGivenDecidesNotTheGlobalOne) {
    WriteIni(TwoStylesIni);
    Store().SetShowNickNames(true);
    Store().SetTeaching(true);
    TSettings& global = OtherGlobalStore();
    global.SetShowNickNames(false);
    global.SetTeaching(false);
    // Snapshot of the second store's file, compared after the dialog closes.
    const std::string globalIni = ReadWholeFile(Dir + "/global.ini");
    Open();
    EXPECT_EQ(Shown(Form->SamplePanel->FrameParagraphReplySystem).toStdString(), "С: Реплики системы");
    Form->PageControl->setCurrentIndex(1);
    EXPECT_TRUE(Form->RadioButtonNickNamesOn->isChecked());
    EXPECT_TRUE(Form->RadioButtonTeachOn->isChecked());
    // Option buttons write at once into the given store's file.
    Form->RadioButtonTeachOff->click();
    EXPECT_EQ(Ini("Main", "Teaching"), "0");
    Form->hide();
    EXPECT_EQ(ReadWholeFile(Dir + "/global.ini"), globalIni);
}

TEST_F(FormOptionsTest, EditAfterPickingStyleOneCopiesItIntoStyleZero) {
    // Style 0 starts without entries: after the edit it holds exactly the
    // entries the six writes produce.
    WriteIni(
        "[Main]\nStyleIndex=1\n[StyleList]\n0=Свой\n1=Золото и Бирюза\n"
        "[Style.Золото и Бирюза]\n"
        "Panel=Arial,9,0,0,0,3381759,0\n"
        "PanelDialog=Arial,11,0,1,0,13434828,128\n"
        "PanelReply=Tahoma,12,0,0,1,16777215,32768\n"
        "ReplyUser=Georgia,13,1,0,0,10092543,8388608\n"
        "ReplySystem=\"Courier New\",14,0,1,0,16764057,255\n"
        "Log=Verdana,8,0,0,0,0,16777215\n");
    Open();
    // Row 2 is ReplySystem.
    PickElement(2);  // "Реплики системы"
    Form->CheckBoxBold->click();
    // Editing while style 1 is current copies it into style 0 and makes style 0 current.
    EXPECT_EQ(Ini("Main", "StyleIndex"), "0");
    // Style 0 gets the five sampled entries in write order; Log is not written because it was not
    // selected and style 0 had none.
    EXPECT_EQ(IniKeys(Own), (std::vector<std::string>{"Panel", "PanelReply", "PanelDialog",
                                                      "ReplyUser", "ReplySystem"}));
    // Panel: the colour of the sample, the font as style 0 had it (none: defaults).
    EXPECT_EQ(Ini(Own, "Panel"), "\"MS Sans Serif\",10,0,0,0,3381759,-2147483640");
    EXPECT_EQ(Ini(Own, "PanelDialog"), "Arial,11,0,1,0,13434828,128");
    EXPECT_EQ(Ini(Own, "PanelReply"), "Tahoma,12,0,0,1,16777215,32768");
    EXPECT_EQ(Ini(Own, "ReplyUser"), "Georgia,13,1,0,0,10092543,8388608");
    // The bold flag, the third field, went from 0 to 1 in the copy only; style 1 keeps 0.
    EXPECT_EQ(Ini(Own, "ReplySystem"), "\"Courier New\",14,1,1,0,16764057,255");
    EXPECT_EQ(Ini(Gold, "ReplySystem"), "\"Courier New\",14,0,1,0,16764057,255");
    EXPECT_EQ(Form->ComboBoxStyle->currentIndex(), 0);
    EXPECT_TRUE(Form->CheckBoxBold->isChecked());
}

TEST_F(FormOptionsTest, AnEditWritesTheFiveSampledEntriesAndTheSelectedOne) {
    const std::vector<std::string> sampled = {"Panel", "PanelReply", "PanelDialog", "ReplyUser",
                                              "ReplySystem"};
    const std::vector<std::string> keyOfRow = {"Panel",     "PanelDialog", "ReplySystem",
                                               "ReplyUser", "PanelReply",  "Log"};
    // The file is rewritten for every row, so each pass starts with style 1 current and style 0
    // empty.
    for (int row = 0; row < 6; ++row) {
        // Style 1 current, style 0 without entries.
        WriteIni(
            "[Main]\nStyleIndex=1\n[StyleList]\n0=Свой\n1=Золото и Бирюза\n"
            "[Style.Золото и Бирюза]\nLog=Verdana,8,0,0,0,0,16777215\n");
        Open();
        PickElement(row);
        Form->CheckBoxBold->click();
        std::vector<std::string> expected = sampled;
        // Only the Log row adds a sixth entry, since Log is written only when selected.
        if (row == 5) expected.push_back("Log");
        EXPECT_EQ(IniKeys(Own), expected) << "row " << row;
        const std::string entry = Ini(Own, keyOfRow[row]);
        // Index just after the second comma. For "Georgia,13,1,..." the first comma is at 7, the
        // second at 10, so the bold field starts at 11; checking "1," makes sure the field is
        // exactly 1.
        const std::size_t bold = entry.find(',', entry.find(',') + 1) + 1;  // third field
        EXPECT_EQ(entry.substr(bold, 2), "1,") << "row " << row << ": " << entry;
        // Hidden so the next Open is a new showing that reads the rewritten file.
        Form->hide();
    }
}

TEST_F(FormOptionsTest, CheckBoxWithLogSelectedChangesOnlyTheLogEntry) {
    WriteIni(TwoStylesIni);
    Open();
    // The test file has StyleIndex=0, so style 0 is current and nothing is copied.
    PickElement(5);  // "Лог"
    std::map<std::string, std::string> before;
    // The five other entries must keep their exact text.
    for (const auto& key : ElementKeys) before[key] = Ini(Own, key);
    Form->CheckBoxUnderline->click();
    for (const auto& key : ElementKeys) {
        if (key == "Log")
            EXPECT_EQ(Ini(Own, key), "\"MS Sans Serif\",10,0,0,1,-2147483643,-2147483640");
        else
            EXPECT_EQ(Ini(Own, key), before[key]) << key;
    }
    EXPECT_TRUE(Errors.empty());
}

TEST_F(FormOptionsTest, PickingAnElementShowsItsFlagsAndWritesNothing) {
    WriteIni(TwoStylesIni);
    Open();
    const std::string bytes = IniBytes();
    // Picking only updates the check boxes and the memo, here bold on and the font name Verdana.
    PickElement(2);  // ReplySystem: bold
    EXPECT_TRUE(Form->CheckBoxBold->isChecked());
    EXPECT_EQ(Form->MemoSample->toPlainText().toStdString(), "Verdana");
    PickElement(0);
    EXPECT_FALSE(Form->CheckBoxBold->isChecked());
    EXPECT_EQ(Form->MemoSample->toPlainText().toStdString(), "MS Sans Serif");
    // Selecting elements reads and never writes.
    EXPECT_EQ(IniBytes(), bytes);
}

TEST_F(FormOptionsTest, ChosenBoldFontIsStoredPlainWhenTheCheckBoxIsClear) {
    WriteIni(TwoStylesIni);
    Open();
    PickElement(3);  // "Реплики человека"
    QFont chosen("Georgia");
    chosen.setPointSize(15);
    chosen.setBold(true);
    Choosers.Font = chosen;
    Choosers.FontOk = true;
    Form->ButtonFont->click();
    // The chooser is offered the element's current font, Verdana.
    EXPECT_EQ(Choosers.FontAskedWith.family().toStdString(), "Verdana");
    // Font name and size come from the chooser; the bold flag stays 0 because the cleared Bold box
    // decides it, and both colours are kept.
    EXPECT_EQ(Ini(Own, "ReplyUser"), "Georgia,15,0,0,0,16447653,8388608");
    EXPECT_FALSE(Form->CheckBoxBold->isChecked());
}

TEST_F(FormOptionsTest, ColourChoicesGoToTheSelectedElement) {
    WriteIni(TwoStylesIni);
    Open();
    PickElement(1);  // "Сообщения"
    Choosers.Color = QColor(0x12, 0x34, 0x56);
    Form->ButtonTextColor->click();
    EXPECT_EQ(Choosers.ColorAskedWith, QColor(0, 0, 0));  // window text
    // Text colour is the seventh field, stored with red in the low byte: 0x123456 gives 0x563412 =
    // 5649426.
    EXPECT_EQ(Ini(Own, "PanelDialog"), "\"MS Sans Serif\",10,0,0,0,16447653,5649426");
    Choosers.Color = QColor(0xFF, 0, 0);
    Form->ButtonColor->click();
    // Background is the sixth field: pure red 0xFF0000 is stored as 255.
    EXPECT_EQ(Ini(Own, "PanelDialog"), "\"MS Sans Serif\",10,0,0,0,255,5649426");
    EXPECT_EQ(Form->SamplePanel->SamplePanelDialogInner->palette().color(QPalette::Window),
              QColor(0xFF, 0, 0));
}

// Enter on a focused push button clicks that button, as on any desktop;
// it used to close the dialog through "Готово" instead.
TEST_F(FormOptionsTest, EnterOnAFocusedButtonClicksThatButtonNotOk) {
    WriteIni(TwoStylesIni);
    Open();
    // Ok is the default button, so Enter would go to it unless the focused button takes the key.
    Form->ButtonFont->setFocus();
    QTest::keyClick(Form->ButtonFont, Qt::Key_Return);
    EXPECT_TRUE(Form->isVisible());
    // The chooser ran with the default font; it was cancelled, because FontOk is false.
    EXPECT_EQ(Choosers.FontAskedWith.family().toStdString(), "MS Sans Serif");
    // With the focus elsewhere, Enter is "Готово".
    Form->ListBox->setFocus();
    // A list widget does not use Enter for itself, so the default Ok accepts.
    QTest::keyClick(Form->ListBox, Qt::Key_Return);
    EXPECT_FALSE(Form->isVisible());
    EXPECT_EQ(Form->result(), QDialog::Accepted);
}

TEST_F(FormOptionsTest, CancelledChoosersWriteNothing) {
    WriteIni(TwoStylesIni);
    Open();
    const std::string bytes = IniBytes();
    // Each chooser answers as a cancel by default, so none of the three clicks may write.
    Form->ButtonTextColor->click();
    Form->ButtonColor->click();
    Form->ButtonFont->click();
    EXPECT_EQ(IniBytes(), bytes);
}

TEST_F(FormOptionsTest, CancelRestoresTheStyleIndexButKeepsTheEdit) {
    WriteIni(TwoStylesIni);
    Settings->SetStyleIndex(1);
    Open();
    PickElement(0);
    // Italic is the fourth field; with style 1 current the edit first copies it into style 0.
    Form->CheckBoxItalic->click();  // copies style 1 into style 0, italic panel
    EXPECT_EQ(Ini("Main", "StyleIndex"), "0");
    Form->ButtonCancel->click();
    EXPECT_FALSE(Form->isVisible());
    EXPECT_EQ(Form->result(), QDialog::Rejected);
    // Cancel puts back the StyleIndex stored at opening, yet the copied and edited style 0 stays
    // in the file.
    EXPECT_EQ(Ini("Main", "StyleIndex"), "1");
    EXPECT_EQ(Ini(Own, "Panel"), "Arial,9,0,1,0,3381759,0");
    // A new showing selects the restored style 1.
    Open();
    EXPECT_EQ(Form->ComboBoxStyle->currentIndex(), 1);
}

TEST_F(FormOptionsTest, ShowModalEndsWithTheButtonsResult) {
    WriteIni(TwoStylesIni);
    struct TCase { const char* Name; std::function<void(TFormOptions&)> Close; int Result; int Index; };
    const std::vector<TCase> cases = {
        {"ok", [](TFormOptions& f) { f.ButtonOk->click(); }, QDialog::Accepted, 1},
        {"esc", [](TFormOptions& f) { QTest::keyClick(&f, Qt::Key_Escape); }, QDialog::Rejected, 0},
        {"title bar", [](TFormOptions& f) { f.close(); }, QDialog::Rejected, 0},
    };
    for (const TCase& c : cases) {
        // Reset each time, because the Ok case leaves style 1 current.
        Settings->SetStyleIndex(0);
        // A zero timer fires once the modal loop runs, so the pick and the close happen inside
        // ShowModal.
        QTimer::singleShot(0, Form.get(), [&] {
            PickStyle(1);
            c.Close(*Form);
        });
        // Ok keeps the picked index 1; Escape and closing from the title bar reject and put back
        // 0.
        EXPECT_EQ(Form->ShowModal(), c.Result) << c.Name;
        EXPECT_EQ(Ini("Main", "StyleIndex"), std::to_string(c.Index)) << c.Name;
    }
}

TEST_F(FormOptionsTest, OpensOnColoursFirstAndThenOnTheTabLastActive) {
    WriteIni(TwoStylesIni);
    Open();
    // The first showing opens on the colours tab.
    EXPECT_EQ(Form->PageControl->currentWidget(), Form->TabSheetColors);
    Form->PageControl->setCurrentWidget(Form->TabSheetOptions);
    Form->ButtonOk->click();
    Open();
    // After Ok the next showing returns to the tab last active.
    EXPECT_EQ(Form->PageControl->currentWidget(), Form->TabSheetOptions);
}

TEST_F(FormOptionsTest, OptionButtonsWriteTheirOptions) {
    // Member pointers let one table drive every radio button of the form.
    struct TCase { QRadioButton* TFormOptions::*Button; const char* Key; const char* Value; };
    const std::vector<TCase> cases = {
        {&TFormOptions::RadioButtonTeachOn, "Teaching", "1"},
        {&TFormOptions::RadioButtonTeachOff, "Teaching", "0"},
        {&TFormOptions::RadioButtonTeachingOnStartOn, "TeachingOnStart", "0"},
        {&TFormOptions::RadioButtonTeachingOnStartOff, "TeachingOnStart", "1"},
        {&TFormOptions::RadioButtonTeachingOnStartRestore, "TeachingOnStart", "2"},
        {&TFormOptions::RadioButtonNickNamesOn, "ShowNickNames", "1"},
        {&TFormOptions::RadioButtonNickNamesOff, "ShowNickNames", "0"},
        {&TFormOptions::RadioButtonReplyOutputSimulate, "ReplyOutputMethod", "0"},
        {&TFormOptions::RadioButtonReplyOutputRunning, "ReplyOutputMethod", "1"},
        {&TFormOptions::RadioButtonReplyOutputSimple, "ReplyOutputMethod", "2"},
    };
    WriteIni(TwoStylesIni);
    Open();
    Form->PageControl->setCurrentIndex(1);
    for (const TCase& c : cases) {
        (Form.get()->*c.Button)->click();
        EXPECT_EQ(Ini("Main", c.Key), c.Value) << c.Key << "=" << c.Value;
        EXPECT_TRUE((Form.get()->*c.Button)->isChecked());
    }
}

TEST_F(FormOptionsTest, OptionButtonsShowTheStoredValues) {
    struct TCase { const char* Main; std::vector<QRadioButton* TFormOptions::*> Checked; };
    using F = TFormOptions;
    // Empty [Main] shows the defaults; out-of-range values show as the nearest end: -3 as On (like
    // 0), 7 as Simple (like 2).
    const std::vector<TCase> cases = {
        {"", {&F::RadioButtonTeachOff, &F::RadioButtonTeachingOnStartRestore,
              &F::RadioButtonNickNamesOff, &F::RadioButtonReplyOutputSimple}},
        {"Teaching=1\nTeachingOnStart=0\nShowNickNames=1\nReplyOutputMethod=0\n",
         {&F::RadioButtonTeachOn, &F::RadioButtonTeachingOnStartOn, &F::RadioButtonNickNamesOn,
          &F::RadioButtonReplyOutputSimulate}},
        {"Teaching=0\nTeachingOnStart=1\nShowNickNames=0\nReplyOutputMethod=1\n",
         {&F::RadioButtonTeachOff, &F::RadioButtonTeachingOnStartOff, &F::RadioButtonNickNamesOff,
          &F::RadioButtonReplyOutputRunning}},
        {"TeachingOnStart=-3\nReplyOutputMethod=7\n",
         {&F::RadioButtonTeachOff, &F::RadioButtonTeachingOnStartOn, &F::RadioButtonNickNamesOff,
          &F::RadioButtonReplyOutputSimple}},
    };
    for (const TCase& c : cases) {
        WriteIni(std::string("[Main]\n") + c.Main);
        Open();
        for (auto button : c.Checked)
            EXPECT_TRUE((Form.get()->*button)->isChecked())
                << c.Main << " " << (Form.get()->*button)->objectName().toStdString();
        // Hidden so the next case is read afresh on showing.
        Form->hide();
    }
}

TEST_F(FormOptionsTest, WithoutStyleListEditsGoToTheInvisibleStyle) {
    Open();
    EXPECT_EQ(Form->ComboBoxStyle->count(), 0);
    // Without [StyleList] the box is empty and nothing is selected.
    EXPECT_EQ(Form->ComboBoxStyle->currentIndex(), -1);
    EXPECT_EQ(Form->MemoSample->toPlainText().toStdString(), "MS Sans Serif");
    EXPECT_EQ(Form->SamplePanel->SamplePanelToolBar->palette().color(QPalette::Window),
              QColor(255, 255, 255));
    Form->CheckBoxBold->click();
    // Edits then go to a section named Style.Invisible, which is filled with all six keys.
    EXPECT_EQ(Ini("Style.Invisible", "Panel"), "\"MS Sans Serif\",10,1,0,0,-2147483643,-2147483640");
    EXPECT_EQ(IniKeys("Style.Invisible").size(), 6u);
}

TEST_F(FormOptionsTest, StyleListWithAGapNamesTheMissingIndexInvisible) {
    WriteIni("[StyleList]\n1=One\n2=Two\n");
    Open();
    // The box holds as many items as [StyleList] has entries, taken by index from 0: index 0 is
    // missing and named Invisible, index 1 is One, and Two at index 2 is not listed.
    ASSERT_EQ(Form->ComboBoxStyle->count(), 2);
    EXPECT_EQ(Form->ComboBoxStyle->itemText(0).toStdString(), "Invisible");
    EXPECT_EQ(Form->ComboBoxStyle->itemText(1).toStdString(), "One");
    EXPECT_EQ(Form->ComboBoxStyle->currentIndex(), 0);
}

TEST_F(FormOptionsTest, StoredIndexWithoutAnItemShowsNoSelection) {
    WriteIni(std::string(TwoStylesIni) + "[Main]\n");
    // StyleIndex 5 has no item, so nothing is selected and the samples show the values used
    // without a style.
    Settings->SetStyleIndex(5);
    Open();
    EXPECT_EQ(Form->ComboBoxStyle->count(), 2);
    EXPECT_EQ(Form->ComboBoxStyle->currentIndex(), -1);
    EXPECT_EQ(Form->MemoSample->toPlainText().toStdString(), "MS Sans Serif");
}

TEST_F(FormOptionsTest, RefusedWriteIsReportedAndTheDialogStaysOpen) {
    WriteIni(TwoStylesIni);
    Open();
    // A read-only file makes every write fail; the mode is put back at the end.
    ASSERT_EQ(::chmod(IniPath.c_str(), 0444), 0);
    const std::string bytes = IniBytes();
    Form->CheckBoxBold->click();
    Form->RadioButtonTeachOn->click();
    // Each refused write is reported once: one for the check box, one for the radio button.
    ASSERT_EQ(Errors.size(), 2u);
    EXPECT_EQ(Errors[0], "Unable to write to " + IniPath);
    EXPECT_TRUE(Form->isVisible());
    // Nothing reached the file, not even partly.
    EXPECT_EQ(IniBytes(), bytes);
    ::chmod(IniPath.c_str(), 0644);
}

TEST_F(FormOptionsTest, RefusedWriteWhileOpeningStillOpensTheDialog) {
    WriteIni(TwoStylesIni);
    // Opening writes the normalised current style, so a read-only file gives one report at
    // opening.
    ASSERT_EQ(::chmod(IniPath.c_str(), 0444), 0);
    Open();
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_EQ(Errors[0], "Unable to write to " + IniPath);
    // The refused write still leaves the dialog shown.
    EXPECT_TRUE(Form->isVisible());
    ::chmod(IniPath.c_str(), 0644);
}

TEST_F(FormOptionsTest, ARefusedWriteLeftTheClickedControlShowingAValueNeverStored) {
    // Every kind of control that writes: a check box, option buttons of each
    // group, the style box and a chooser. After the refusal each shows the
    // stored value again.
    WriteIni(TwoStylesIni);
    Settings->SetTeaching(false);
    Settings->SetTeachingOnStart(2);
    Settings->SetShowNickNames(false);
    Settings->SetReplyOutputMethod(2);
    Open();
    // Row 2 (ReplySystem), so the Bold click is an edit of that element.
    PickElement(2);
    // The memo's look before the refusals, compared after the refused colour choice.
    const QString memoStyle = Form->MemoSample->styleSheet();
    const QPalette memoPalette = Form->MemoSample->palette();
    ASSERT_EQ(::chmod(IniPath.c_str(), 0444), 0);
    struct TCase {
        QAbstractButton* Clicked;
        QAbstractButton* Stored;  // what must show ticked afterwards
    };
    // Each radio click must fall back to the button of the stored value.
    const TCase cases[] = {
        {Form->RadioButtonTeachOn, Form->RadioButtonTeachOff},
        {Form->RadioButtonTeachingOnStartOn, Form->RadioButtonTeachingOnStartRestore},
        {Form->RadioButtonNickNamesOn, Form->RadioButtonNickNamesOff},
        {Form->RadioButtonReplyOutputSimulate, Form->RadioButtonReplyOutputSimple},
        {Form->CheckBoxBold, nullptr},
    };
    const bool bold = Form->CheckBoxBold->isChecked();
    for (const TCase& c : cases) {
        c.Clicked->click();
        if (c.Stored) {
            EXPECT_FALSE(c.Clicked->isChecked()) << c.Clicked->objectName().toStdString();
            EXPECT_TRUE(c.Stored->isChecked()) << c.Stored->objectName().toStdString();
        }
    }
    // The check box returns to its state before the refused click.
    EXPECT_EQ(Form->CheckBoxBold->isChecked(), bold);

    ASSERT_EQ(Form->ComboBoxStyle->currentIndex(), 0);
    QTest::keyClick(Form->ComboBoxStyle, Qt::Key_Down);  // the person picks style 1
    // The refused style pick leaves the box on style 0.
    EXPECT_EQ(Form->ComboBoxStyle->currentIndex(), 0);
    Choosers.Color = QColor(1, 2, 3);
    Form->ButtonColor->click();
    EXPECT_EQ(Form->MemoSample->palette().color(QPalette::Base), memoPalette.color(QPalette::Base));
    EXPECT_EQ(Form->MemoSample->styleSheet(), memoStyle);
    // Seven refusals: four radio buttons, the check box, the style pick and the colour choice.
    EXPECT_EQ(Errors.size(), 7u);
    ::chmod(IniPath.c_str(), 0644);
}

TEST_F(FormOptionsTest, EveryControlHasAnAccessibleNameAndDescription) {
    WriteIni(TwoStylesIni);
    Open();
    int checked = 0;
    // All descendants are walked, including those inside tabs and group boxes.
    for (QWidget* w : Form->findChildren<QWidget*>()) {
        // The miniature window is a picture of the main window, not a control.
        if (Form->SamplePanel->isAncestorOf(w)) continue;
        // The tab bar's own scroll arrows are Qt's and described by Qt.
        if (qobject_cast<QTabBar*>(w->parentWidget())) continue;
        // Only these widget kinds count as controls here; labels and group boxes are not in this
        // check.
        const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) ||
                             qobject_cast<QListWidget*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
                             qobject_cast<QTabWidget*>(w);
        // Names starting with qt_ belong to Qt's own inner widgets.
        if (!control || w->objectName().startsWith("qt_")) continue;
        ++checked;
        EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
        EXPECT_FALSE(w->accessibleDescription().isEmpty()) << w->objectName().toStdString();
    }
    // The lower bound shows the filters above did not skip the controls to be checked.
    EXPECT_GE(checked, 25);
    EXPECT_EQ(Form->RadioButtonTeachOn->accessibleName().toStdString(), "Обучение включено");
    // Accessible names drop the & of the shortcut.
    EXPECT_EQ(Form->CheckBoxBold->accessibleName().toStdString(), "Жирный");
    EXPECT_EQ(Form->SamplePanel->accessibleName().toStdString(), "Образец окна");
}

// Regression: in the desktop's normal type the option captions ran past
// their buttons ("Имитация терминал", "Выключить обучени").
TEST_F(FormOptionsTest, OptionCaptionsWereCutInTheDesktopsType) {
    Open();
    for (QRadioButton* radio : Form->TabSheetOptions->findChildren<QRadioButton*>()) {
        // A width at least the size hint means the caption fits in the desktop's normal type.
        EXPECT_GE(radio->width(), radio->sizeHint().width()) << radio->objectName().toStdString();
        EXPECT_LE(radio->geometry().right(), radio->parentWidget()->contentsRect().right())
            << radio->objectName().toStdString();
    }
    // The columns do not overlap, and the right one stays inside the tab.
    const QRect teaching = Form->findChild<QWidget*>("GroupBoxTeaching")->geometry(),
                onStart = Form->findChild<QWidget*>("GroupBox1")->geometry(),
                picture = Form->findChild<QWidget*>("Image3")->geometry(),
                output = Form->findChild<QWidget*>("GroupBox3")->geometry();
    // Both left groups end before the right column's picture begins.
    EXPECT_LT(std::max(teaching.right(), onStart.right()), picture.left());
    EXPECT_LE(output.right(), Form->TabSheetOptions->width());
}

// Regression: a hand-edited style name holding "]" was refused in an English
// technical box at every opening, and the dialog could not be used.
TEST_F(FormOptionsTest, AStyleNameWithABracketLockedTheDialogOut) {
    std::string ini = TwoStylesIni;
    // 12 is the length of "StyleIndex=0"; the current style becomes index 2, the bad one.
    ini.replace(ini.find("StyleIndex=0"), 12, "StyleIndex=2");
    // The new entry is inserted just before the [Style.Свой] section, so it lands inside
    // [StyleList].
    ini.insert(ini.find("[Style.Свой]"), "2=Плохой]стиль\n");
    WriteIni(ini);
    for (int opening = 0; opening < 2; ++opening) {
        Open();
        ASSERT_EQ(Form->ComboBoxStyle->count(), 3);
        // The bad style cannot be written, so the first writable one, style 0, becomes current.
        EXPECT_EQ(Form->ComboBoxStyle->currentIndex(), 0) << "the first writable style is current";
        auto* model = qobject_cast<QStandardItemModel*>(Form->ComboBoxStyle->model());
        ASSERT_TRUE(model);
        // The bad style's item is disabled, so it cannot be picked.
        EXPECT_FALSE(model->item(2)->isEnabled());
        EXPECT_TRUE(model->item(1)->isEnabled());
        EXPECT_TRUE(Form->ButtonFont->isEnabled());
        // Closed between the two showings; the second showing must not report again.
        Form->reject();
    }
    // One report across two showings.
    ASSERT_EQ(Errors.size(), 1u) << "one notice, in Russian, naming the style";
    EXPECT_NE(Errors[0].find("«Плохой]стиль»"), std::string::npos) << Errors[0];
    EXPECT_NE(Errors[0].find("[StyleList]"), std::string::npos) << Errors[0];
    // Edits still work, into style 0.
    Open();
    // Edits go to style 0 without a new report.
    Form->CheckBoxBold->click();
    EXPECT_EQ(Errors.size(), 1u);
    EXPECT_EQ(Ini("Main", "StyleIndex"), "0");
}

TEST_F(FormOptionsTest, AnUnwritableOwnStyleDisablesEditingButNotTheDialog) {
    // Style 0's own name holds "]", so edits cannot be written to it and style 1 becomes current.
    WriteIni("[StyleList]\n0=Свой]\n1=Другой\n[Main]\nStyleIndex=0\n");
    Open();
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_NE(Errors[0].find("свой стиль не меняется"), std::string::npos) << Errors[0];
    EXPECT_EQ(Form->ComboBoxStyle->currentIndex(), 1);
    // The controls that edit a style are disabled.
    for (QWidget* w : std::initializer_list<QWidget*>{Form->GroupBoxTextAttributes, Form->ButtonTextColor,
                                                      Form->ButtonColor, Form->ButtonFont})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    // Option writes are kept apart from the style and still succeed.
    Form->RadioButtonNickNamesOn->click();  // the other tab still works
    EXPECT_EQ(Ini("Main", "ShowNickNames"), "1");
    EXPECT_EQ(Errors.size(), 1u);
}

// Regression: a screen reader heard the style box as its current item, the
// sample toolbar's buttons as nameless, and the group boxes and tabs with
// their padding blanks.
TEST_F(FormOptionsTest, AScreenReaderHeardTheStyleBoxAsItsItemAndNamelessButtons) {
    WriteIni(TwoStylesIni);
    Open();
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(Form->ComboBoxStyle);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->role(), QAccessible::ComboBox);
    // The box is named by its label, shortcut mark removed; its current item is given as the
    // Value.
    EXPECT_EQ(box->text(QAccessible::Name).toStdString(), "Стиль");
    EXPECT_EQ(box->text(QAccessible::Value).toStdString(), "Свой");
    QStringList buttons;
    for (QToolButton* b : Form->SamplePanel->findChildren<QToolButton*>())
        buttons << QAccessible::queryAccessibleInterface(b)->text(QAccessible::Name);
    EXPECT_EQ(buttons.join("|").toStdString(),
              "Настройки|Обучение включить/выключить|Новый диалог|Просмотреть лог|Выход");
    QStringList groups;
    for (QGroupBox* g : Form->findChildren<QGroupBox*>())
        groups << QAccessible::queryAccessibleInterface(g)->text(QAccessible::Name);
    // Sorted because the check is of the set of names, without padding blanks.
    groups.sort();
    EXPECT_EQ(groups.join("|").toStdString(), "Атрибуты текста|Вывод реплик|Обучение|При старте|Реплики");
    // The tab name is trimmed of its padding blanks too.
    EXPECT_EQ(Form->PageControl->tabBar()->accessibleTabName(0).toStdString(), "Цвета");
}

}  // namespace

TEST_F(FormOptionsTest, TheFittingRulesBoxShowsAndWritesItsOption) {
    // Absent, on and off, each read fresh from the file.
    for (const char* stored : {"", "FittingRules=1\n", "FittingRules=0\n"}) {
        WriteIni(std::string("[Main]\n") + stored);
        Open();
        Form->PageControl->setCurrentIndex(1);
        // Only an explicit FittingRules=1 shows ticked.
        EXPECT_EQ(Form->CheckBoxFittingRules->isChecked(), std::string(stored) == "FittingRules=1\n") << stored;
        EXPECT_EQ(Form->CheckBoxFittingRules->text(), QString::fromUtf8("Подбирать ответ точнее"));
        EXPECT_FALSE(Form->LabelFittingRulesHint->text().isEmpty());
        // The space key, as a person using the keyboard toggles it.
        Form->CheckBoxFittingRules->setFocus();
        // Space toggles the focused check box and writes at once.
        QTest::keyClick(Form->CheckBoxFittingRules, Qt::Key_Space);
        // Compared with the box's own state, so the same check holds whatever the starting value;
        // the second press toggles back and writes again.
        EXPECT_EQ(Ini("Main", "FittingRules"), Form->CheckBoxFittingRules->isChecked() ? "1" : "0") << stored;
        QTest::keyClick(Form->CheckBoxFittingRules, Qt::Key_Space);
        EXPECT_EQ(Ini("Main", "FittingRules"), Form->CheckBoxFittingRules->isChecked() ? "1" : "0") << stored;
        // Hidden so the next stored value is read on a new showing.
        Form->hide();
    }
}
