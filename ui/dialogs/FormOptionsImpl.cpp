/*
 * Runs the options dialog, a tab of style colours and a tab of conversation options, built in code
 * at fixed positions. Every handler runs through Guarded, which sends errors to Report, or through
 * GuardedWrite, which after a refused write shows both tabs again from the store. Each
 * non-spontaneous showing reads the style names from the settings file and disables the ones that
 * cannot be written. It then stores the current style so that Cancel can restore it, and shows the
 * samples and the option states. Colour edits are written at once into style 0 by SaveSamples, and
 * option clicks go straight to the store, so Ok only closes the window.
 */
#include "ui/dialogs/FormOptionsImpl.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>
#include <string>
#include <vector>

#include "platform/CodePages.h"
#include "platform/IniFile.h"
#include "ui/dialogs/Choosers.h"
#include "ui/dialogs/NamedComboBox.h"
#include "ui/dialogs/Pictures.h"
#include "ui/dialogs/SampleParagraph.h"
#include "ui/dialogs/SampleWindow.h"

namespace {

// Style names and font names are kept in Windows-1251, so they pass through UTF-8 on their way to
// a QString.
QString FromWin(const std::string& text) { return QString::fromStdString(Cp1251ToUtf8(text)); }

// The object names given here are the keys that DescribeControls and FitOptionCaptions look
// controls up by, so they must stay as they are.
template <class W>
W* Place(QWidget* parent, const char* name, int x, int y, int w, int h) {
    auto* widget = new W(parent);
    widget->setObjectName(name);
    widget->setGeometry(x, y, w, h);
    return widget;
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption, int x, int y,
                    int w, int h) {
    auto* button = Place<QPushButton>(parent, name, x, y, w, h);
    button->setText(QString::fromUtf8(caption));
    // Enter on a focused button clicks that button; elsewhere it is "Готово".
    button->setAutoDefault(true);
    return button;
}

// The label takes the size of its caption. The buddy lets the caption's &-letter move focus to
// that control; the "Образец" label has none.
QLabel* Label(QWidget* parent, const char* name, const char* caption, int x, int y,
              QWidget* buddy) {
    auto* label = new QLabel(QString::fromUtf8(caption), parent);
    label->setObjectName(name);
    label->move(x, y);
    label->adjustSize();
    label->setBuddy(buddy);
    return label;
}

}  // namespace

// Choosers starts as the owned Qt choosers and Report as a message box; both can be replaced
// later. Both tabs must exist before FormCreate, DescribeControls and FitOptionCaptions, which
// look the controls up by name.
TFormOptions::TFormOptions(TSettings& settings, QWidget* parent)
    : QDialog(parent), Store(settings), QtChoosers(std::make_unique<TQtChoosers>()) {
    setObjectName("FormOptions");
    setWindowTitle(QString::fromUtf8("Опции"));
    setFont(CaptionFont("MS Sans Serif", 8));
    setFixedSize(538, 347);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    Choosers = QtChoosers.get();
    Report = [this](const std::string& message) { ShowErrorBox(this, message); };

    // The tab widget leaves 41 pixels at the bottom of the fixed 347-pixel window for the button
    // row.
    PageControl = Place<QTabWidget>(this, "PageControl", 0, 0, 538, 347 - 41);
    BuildColorsTab();
    BuildOptionsTab();
    BuildButtonRow();
    // Switching tabs reads the store again, so the tab that comes up shows the current values, not
    // the ones from when it was last seen.
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int index) {
        Guarded([this, index] {
            if (PageControl->widget(index) == TabSheetColors) ShowSamples();  // TabSheetColorsShow
            else if (PageControl->widget(index) == TabSheetOptions) TabSheetOptionsShow();
        });
    });
    FormCreate();
    DescribeControls();
    FitOptionCaptions();
}

// Example: if the longest radio caption of GroupBoxTeaching needs 150 pixels, the box needs
// 8+150+4 = 162 > 145 and widens to 162. Its right edge becomes 56+162-1 = 217, so leftEdge is 218
// and shift is 218+23-224 = 17. Image3, Image4, GroupBox2 and GroupBox3 then move 17 pixels right.
// With the designed width of 145 the edge is 200, leftEdge is 201 and the shift is 0.
void TFormOptions::FitOptionCaptions() {
    // The groups are designed for captions in 8-point type; in the desktop's
    // normal size a caption may need more room than its button has. Each
    // group then widens to its longest caption, and the right column moves
    // over as far as the left one grew, keeping the designed gap.
    const auto fit = [](QGroupBox* box) {
        int widest = 0;
        for (QRadioButton* radio : box->findChildren<QRadioButton*>()) widest = std::max(widest, radio->sizeHint().width());
        for (QRadioButton* radio : box->findChildren<QRadioButton*>())
            if (widest > radio->width()) radio->resize(widest, radio->height());
        // 8 is the left offset at which the radio buttons are placed, and 4 is a margin on the
        // right.
        const int needed = 8 + widest + 4;
        if (needed > box->width()) box->resize(needed, box->height());
    };
    const auto child = [this](const char* name) { return TabSheetOptions->findChild<QWidget*>(QString::fromLatin1(name)); };
    auto* teaching = static_cast<QGroupBox*>(child("GroupBoxTeaching"));
    auto* onStart = static_cast<QGroupBox*>(child("GroupBox1"));
    for (const char* name : {"GroupBoxTeaching", "GroupBox1", "GroupBox2", "GroupBox3"})
        fit(static_cast<QGroupBox*>(child(name)));
    const int leftEdge = std::max(teaching->geometry().right(), onStart->geometry().right()) + 1;
    const int shift = std::max(0, leftEdge + 23 - 224);  // designed: the left groups end at 201, the pictures start at 224
    if (shift == 0) return;
    for (const char* name : {"Image3", "Image4", "GroupBox2", "GroupBox3"}) {
        QWidget* w = child(name);
        w->move(w->x() + shift, w->y());
    }
}

TFormOptions::~TFormOptions() = default;

// The table names controls by object name. Rows whose control is not found are skipped, so a
// renamed control silently loses its description.
void TFormOptions::DescribeControls() {
    // Object name, accessible name ("" : the control's caption) and description.
    static const char* const table[][3] = {
        {"PageControl", "Вкладки", "Цвета окна или опции разговора"},
        {"ComboBoxStyle", "Стиль", "Цветовой стиль окна; изменения попадают в стиль «Свой»"},
        {"ListBox", "Элемент", "Часть окна, которой задаются шрифт и цвета"},
        {"CheckBoxBold", "", "Жирный шрифт выбранного элемента"},
        {"CheckBoxItalic", "", "Наклонный шрифт выбранного элемента"},
        {"CheckBoxUnderline", "", "Подчёркнутый шрифт выбранного элемента"},
        {"ButtonTextColor", "", "Выбрать цвет текста выбранного элемента"},
        {"ButtonColor", "", "Выбрать цвет фона выбранного элемента"},
        {"ButtonFont", "", "Выбрать шрифт выбранного элемента"},
        {"SamplePanel", "Образец окна", "Как окно выглядит в выбранном стиле"},
        {"MemoSample", "Образец", "Шрифт и цвета выбранного элемента"},
        {"ButtonExportStyle", "", "Сохранить стиль в файл (недоступно)"},
        {"ButtonImportStyle", "", "Загрузить стиль из файла (недоступно)"},
        {"ButtonOk", "", "Закрыть окно; изменения уже сохранены"},
        {"ButtonCancel", "", "Вернуть стиль, бывший при открытии, и закрыть окно"},
        {"ButtonApply", "", "Изменения сохраняются сразу (недоступно)"},
        {"RadioButtonTeachOn", "", "Программа запоминает ваши ответы на её реплики"},
        {"RadioButtonTeachOff", "", "Программа ничего не запоминает"},
        {"RadioButtonTeachingOnStartOn", "", "При старте обучение включается"},
        {"RadioButtonTeachingOnStartOff", "", "При старте обучение выключается"},
        {"RadioButtonTeachingOnStartRestore", "", "При старте обучение остаётся, каким было"},
        {"RadioButtonNickNamesOn", "", "Перед репликами стоят «Ч:» и «С:»"},
        {"RadioButtonNickNamesOff", "", "Реплики без подписей"},
        {"RadioButtonReplyOutputSimulate", "", "Ответ печатается буква за буквой"},
        {"RadioButtonReplyOutputRunning", "", "Ответ появляется бегущей строкой"},
        {"RadioButtonReplyOutputSimple", "", "Ответ появляется сразу"},
        {"CheckBoxFittingRules", "", "Регистр букв и ё не важны, \"не\" учитывается, выученное важнее; "
                                     "непонятное - честное \"не понял\""},
    };
    // Group boxes and tabs are named by their captions without the padding
    // blanks the captions carry.
    for (QGroupBox* box : findChildren<QGroupBox*>()) box->setAccessibleName(box->title().trimmed());
    for (int i = 0; i < PageControl->count(); ++i)
        PageControl->tabBar()->setAccessibleTabName(i, PageControl->tabText(i).trimmed());
    // An empty name takes the button's caption with the & marks removed and the blanks trimmed,
    // e.g. "&Жирный" gives "Жирный" and "Цвет фона  " gives "Цвет фона".
    for (const auto& row : table) {
        auto* w = findChild<QWidget*>(QString::fromLatin1(row[0]));
        if (!w) continue;
        QString name = QString::fromUtf8(row[1]);
        if (name.isEmpty())
            if (auto* button = qobject_cast<QAbstractButton*>(w)) name = button->text().remove('&').trimmed();
        w->setAccessibleName(name);
        w->setAccessibleDescription(QString::fromUtf8(row[2]));
    }
}

void TFormOptions::BuildColorsTab() {
    TabSheetColors = new QWidget;
    TabSheetColors->setObjectName("TabSheetColors");
    PageControl->addTab(TabSheetColors, QString::fromUtf8(" Цвета "));
    QWidget* tab = TabSheetColors;

    // These two items only fill the box until the first showing; FormShow replaces them with the
    // names read from the settings file.
    ComboBoxStyle = Place<TNamedComboBox>(tab, "ComboBoxStyle", 12, 24, 121, 21);
    ComboBoxStyle->addItem(QString::fromUtf8("Свой"));
    ComboBoxStyle->addItem(QString::fromUtf8("Золото и Бирюза"));
    Label(tab, "Label2", "&Стиль", 12, 8, ComboBoxStyle);
    // activated: only the person's picks, never our own selection.
    connect(ComboBoxStyle, &QComboBox::activated, this,
            [this](int index) { GuardedWrite([this, index] { ComboBoxStyleChange(index); }); });

    // The order of these rows is the order SelectedElement maps. "Сообщения" is the dialog panel
    // and "Строка ввода" is the reply panel.
    ListBox = Place<QListWidget>(tab, "ListBox", 12, 68, 121, 121);
    for (const char* item : {"Панели", "Сообщения", "Реплики системы", "Реплики человека",
                             "Строка ввода", "Лог"})
        ListBox->addItem(QString::fromUtf8(item));
    Label(tab, "Label1", "&Элемент", 12, 52, ListBox);
    // Choosing another element only shows its look and writes nothing.
    connect(ListBox, &QListWidget::currentRowChanged, this,
            [this] { Guarded([this] { ListBoxClick(); }); });

    GroupBoxTextAttributes = Place<QGroupBox>(tab, "GroupBoxTextAttributes", 148, 8, 121, 85);
    GroupBoxTextAttributes->setTitle(QString::fromUtf8(" Атрибуты текста "));
    // All three check boxes share one handler, because SaveSamples reads all three flags together.
    CheckBoxBold = Place<QCheckBox>(GroupBoxTextAttributes, "CheckBoxBold", 8, 20, 105, 17);
    CheckBoxBold->setText(QString::fromUtf8("&Жирный"));
    CheckBoxItalic = Place<QCheckBox>(GroupBoxTextAttributes, "CheckBoxItalic", 8, 40, 105, 17);
    CheckBoxItalic->setText(QString::fromUtf8("&Наклонный"));
    CheckBoxUnderline =
        Place<QCheckBox>(GroupBoxTextAttributes, "CheckBoxUnderline", 8, 60, 105, 17);
    CheckBoxUnderline->setText(QString::fromUtf8("&Подчеркнутый"));
    // clicked: only the person's clicks; showing the flags is no click.
    for (QCheckBox* box : {CheckBoxBold, CheckBoxItalic, CheckBoxUnderline})
        connect(box, &QCheckBox::clicked, this,
                [this] { GuardedWrite([this] { CheckBoxBoldClick(); }); });

    // The blanks padding the captions are trimmed away again for the accessible names.
    ButtonTextColor = Button(tab, "ButtonTextColor", "Цвет текста", 148, 100, 121, 25);
    ButtonColor = Button(tab, "ButtonColor", "Цвет фона  ", 148, 132, 121, 25);
    ButtonFont = Button(tab, "ButtonFont", "Шрифт         ", 148, 164, 121, 25);
    connect(ButtonTextColor, &QPushButton::clicked, this,
            [this] { GuardedWrite([this] { ButtonTextColorClick(); }); });
    connect(ButtonColor, &QPushButton::clicked, this,
            [this] { GuardedWrite([this] { ButtonColorClick(); }); });
    connect(ButtonFont, &QPushButton::clicked, this,
            [this] { GuardedWrite([this] { ButtonFontClick(); }); });

    // The sample window gets the store, and ShowSamples later paints its parts in the current
    // style.
    SamplePanel = new TSampleWindow(Store, tab);
    SamplePanel->setGeometry(284, 8, 233, 181);

    // The memo shows the selected element's font name, set in that element's own font and colours.
    MemoSample = Place<QPlainTextEdit>(tab, "MemoSample", 12, 212, 369, 57);
    MemoSample->setReadOnly(true);
    Label(tab, "Label3", "Образец", 12, 196, nullptr);

    ButtonExportStyle = Button(tab, "ButtonExportStyle", "Экспортировать...", 396, 212, 121, 25);
    ButtonImportStyle = Button(tab, "ButtonImportStyle", "Импортировать... ", 396, 244, 121, 25);
    ButtonExportStyle->setEnabled(false);
    ButtonImportStyle->setEnabled(false);
}

// The groups below are built from a table: each choice pairs a radio button member with the store
// write its click makes.
void TFormOptions::BuildOptionsTab() {
    TabSheetOptions = new QWidget;
    TabSheetOptions->setObjectName("TabSheetOptions");
    PageControl->addTab(TabSheetOptions, QString::fromUtf8(" Опции "));
    QWidget* tab = TabSheetOptions;

    // Button holds the address of the member pointer, which the loop fills once the radio exists.
    struct TChoice {
        QRadioButton** Button;
        const char* Name;
        const char* Caption;
        std::function<void()> Click;
    };
    struct TGroup {
        const char* Name;
        const char* Caption;
        int X, Y;
        std::vector<TChoice> Choices;
    };
    // The codes 0, 1 and 2 of each three-way group follow the order of the arrays that
    // TabSheetOptionsShow uses to show the stored value.
    const std::vector<TGroup> groups = {
        {"GroupBoxTeaching", " Обучение ", 56, 8,
         {{&RadioButtonTeachOn, "RadioButtonTeachOn", "Обучение включено",
           [this] { Store.SetTeaching(true); }},
          {&RadioButtonTeachOff, "RadioButtonTeachOff", "Обучение выключено",
           [this] { Store.SetTeaching(false); }}}},
        {"GroupBox1", " При старте ", 56, 80,
         {{&RadioButtonTeachingOnStartOn, "RadioButtonTeachingOnStartOn", "Включить обучение",
           [this] { Store.SetTeachingOnStart(0); }},
          {&RadioButtonTeachingOnStartOff, "RadioButtonTeachingOnStartOff", "Выключить обучение",
           [this] { Store.SetTeachingOnStart(1); }},
          {&RadioButtonTeachingOnStartRestore, "RadioButtonTeachingOnStartRestore", "Как было",
           [this] { Store.SetTeachingOnStart(2); }}}},
        {"GroupBox2", " Реплики ", 268, 8,
         {{&RadioButtonNickNamesOn, "RadioButtonNickNamesOn", "Подписывать",
           [this] { Store.SetShowNickNames(true); }},
          {&RadioButtonNickNamesOff, "RadioButtonNickNamesOff", "Не подписывать",
           [this] { Store.SetShowNickNames(false); }}}},
        {"GroupBox3", " Вывод реплик ", 268, 80,
         {{&RadioButtonReplyOutputSimulate, "RadioButtonReplyOutputSimulate", "Имитация терминала",
           [this] { Store.SetReplyOutputMethod(0); }},
          {&RadioButtonReplyOutputRunning, "RadioButtonReplyOutputRunning", "Бегущая строка",
           [this] { Store.SetReplyOutputMethod(1); }},
          {&RadioButtonReplyOutputSimple, "RadioButtonReplyOutputSimple", "Простой вывод",
           [this] { Store.SetReplyOutputMethod(2); }}}},
    };
    // Pictures are named Image1 to Image4 in group order, so Image3 and Image4 belong to the
    // right-column groups that FitOptionCaptions moves.
    int image = 0;
    for (const TGroup& g : groups) {
        // Radios sit at y 20, 40 and 60, so a group of two needs 65 pixels and a group of three
        // needs 85.
        const int height = g.Choices.size() == 2 ? 65 : 85;
        auto* box = Place<QGroupBox>(tab, g.Name, g.X, g.Y, 145, height);
        box->setTitle(QString::fromUtf8(g.Caption));
        auto* picture = new QLabel(tab);
        picture->setObjectName(QString("Image%1").arg(++image));
        // Groups at x 56 form the left column with their picture at 12; the others get it at 224.
        picture->setGeometry(g.X == 56 ? 12 : 224, g.Y + 4, 32, 32);
        picture->setPixmap(DialogPicture("option", QSize(32, 32)));
        int y = 20;
        for (const TChoice& c : g.Choices) {
            auto* radio = Place<QRadioButton>(box, c.Name, 8, y, 133, 17);
            radio->setText(QString::fromUtf8(c.Caption));
            *c.Button = radio;
            // clicked fires only on the person's click; the setChecked calls of
            // TabSheetOptionsShow do not trigger a write.
            connect(radio, &QRadioButton::clicked, this,
                    [this, click = c.Click] { GuardedWrite(click); });
            y += 20;
        }
    }

    // clicked passes the box's new state, which is written as it stands.
    CheckBoxFittingRules = Place<QCheckBox>(tab, "CheckBoxFittingRules", 56, 176, 357, 17);
    CheckBoxFittingRules->setText(QString::fromUtf8("Подбирать ответ точнее"));
    connect(CheckBoxFittingRules, &QCheckBox::clicked, this,
            [this](bool on) { GuardedWrite([this, on] { Store.SetFittingRules(on); }); });
    LabelFittingRulesHint = new QLabel(
        QString::fromUtf8("Регистр букв и ё не важны, \"не\" учитывается, на непонятное - \"не понял\"."), tab);
    LabelFittingRulesHint->setObjectName("LabelFittingRulesHint");
    LabelFittingRulesHint->move(74, 196);
    LabelFittingRulesHint->adjustSize();
}

void TFormOptions::BuildButtonRow() {
    // 347-41+8 = 314 puts the row 8 pixels below the tab widget.
    const int top = 347 - 41 + 8;
    ButtonOk = Button(this, "ButtonOk", "Готово", 283, top, 77, 25);
    ButtonCancel = Button(this, "ButtonCancel", "Отменить", 367, top, 77, 25);
    ButtonApply = Button(this, "ButtonApply", "Применить", 451, top, 77, 25);
    ButtonOk->setDefault(true);
    ButtonApply->setEnabled(false);
    // Ok only accepts: every edit has already been stored by the time it is clicked.
    connect(ButtonOk, &QPushButton::clicked, this, &QDialog::accept);
    // Cancel goes through the overridden reject, so Escape restores the style the same way.
    connect(ButtonCancel, &QPushButton::clicked, this, &TFormOptions::reject);
}

void TFormOptions::FormCreate() { ComboBoxStyle->setCurrentIndex(0); }

int TFormOptions::ShowModal() { return exec(); }

// A null pointer goes back to the owned Qt choosers.
void TFormOptions::SetChoosers(TChoosers* choosers) {
    Choosers = choosers ? choosers : QtChoosers.get();
}

void TFormOptions::SetErrorReporter(TErrorReporter reporter) { Report = std::move(reporter); }

void TFormOptions::Guarded(const std::function<void()>& action) { RunGuarded(Report, action); }

// RunGuarded's result tells whether the action finished. Only a failed action leads to showing
// both tabs again.
void TFormOptions::GuardedWrite(const std::function<void()>& action) {
    if (RunGuarded(Report, action)) return;
    // The write was refused: the clicked control must not go on showing a
    // value that was never stored. Both tabs show the file again.
    RunGuarded(Report, [this] {
        ShowSamples();
        TabSheetOptionsShow();
    });
}

void TFormOptions::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show is the window coming back from the task bar.
    if (!event->spontaneous()) Guarded([this] { FormShow(); });
}

// Runs at each non-spontaneous showing, before any edit can be made.
void TFormOptions::FormShow() {
    // The names are read straight from "StyleList": asking the store would
    // mean changing the current style index, and showing writes nothing.
    const int count = Store.StyleCount();
    const TIniFile ini(Store.FileName());
    std::vector<std::string> names;
    // A missing key reads as "Invisible".
    for (int i = 0; i < count; ++i) names.push_back(ini.ReadString("StyleList", std::to_string(i), "Invisible"));
    SkipUnwritableStyles(names);
    // The style is stored after SkipUnwritableStyles, which may have moved the current index to a
    // writable style, and only when some style could be stored.
    if (StylesStorable) Store.StoreStyle();

    ComboBoxStyle->clear();
    for (const std::string& name : names) {
        ComboBoxStyle->addItem(FromWin(name));
        // A style that cannot be written stays in its place (the items'
        // indices are the styles' indices) but cannot be picked.
        if (!TSettings::IsWritableStyleName(name))
            if (auto* model = qobject_cast<QStandardItemModel*>(ComboBoxStyle->model()))
                model->item(ComboBoxStyle->count() - 1)->setEnabled(false);
    }

    // A first row is picked with signals blocked so that ListBoxClick does not run; ShowSamples
    // below shows it anyway.
    if (ListBox->currentRow() < 0) {
        const QSignalBlocker quiet(ListBox);
        ListBox->setCurrentRow(0);
    }
    ShowSamples();
    TabSheetOptionsShow();
}

// writable treats an index outside the list as writable, so only a name that is actually listed
// and unwritable blocks anything. Example: names {"Свой", "A]"} with current index 1 make index 0
// current. If no name is writable, StylesStorable becomes false and the style is neither stored
// nor restored.
void TFormOptions::SkipUnwritableStyles(const std::vector<std::string>& names) {
    const auto writable = [&names](int i) {
        return i < 0 || i >= static_cast<int>(names.size()) || TSettings::IsWritableStyleName(names[i]);
    };
    std::string skipped;
    for (const std::string& name : names)
        if (!TSettings::IsWritableStyleName(name)) skipped += (skipped.empty() ? "«" : ", «") + Cp1251ToUtf8(name) + "»";
    // Edits go into style 0: they need its name to be writable.
    const bool editable = writable(0);
    // With style 0 unwritable, the controls that edit a look are disabled, since every edit goes
    // into style 0.
    for (QWidget* w : std::initializer_list<QWidget*>{GroupBoxTextAttributes, ButtonTextColor, ButtonColor, ButtonFont})
        w->setEnabled(editable);
    StylesStorable = true;
    if (skipped.empty()) return;
    // The current style cannot be stored at opening (nor restored at
    // cancel): the first style that can becomes current instead.
    if (!writable(Store.GetStyleIndex())) {
        int usable = 0;
        while (usable < static_cast<int>(names.size()) && !writable(usable)) ++usable;
        if (usable < static_cast<int>(names.size()))
            Store.SetStyleIndex(usable);
        else
            StylesStorable = false;
    }
    // The notice is given at most once in the dialog's life, though every showing checks the names
    // again.
    if (StyleNoticeGiven) return;
    StyleNoticeGiven = true;
    std::string notice = "Пропущен стиль с названием, которое нельзя записать в файл настроек (в нём есть «]»): " +
                         skipped + ". Исправьте название в разделе [StyleList] файла " + Store.FileName() + ".";
    if (!editable) notice += " Пока оно не исправлено, свой стиль не меняется.";
    Report(notice);
}

void TFormOptions::ShowSamples() {
    const int index = Store.GetStyleIndex();
    // A stored index outside the box's items shows no selection rather than a wrong style.
    ComboBoxStyle->setCurrentIndex(index >= 0 && index < ComboBoxStyle->count() ? index : -1);

    // SamplePanelColor, DialogLook and EditLook keep what is shown so that SaveSamples can write
    // it back into style 0.
    SamplePanelColor = Store.GetPanel().Color;
    for (QWidget* w : {static_cast<QWidget*>(SamplePanel), static_cast<QWidget*>(SamplePanel->SampleStatusBar),
                       static_cast<QWidget*>(SamplePanel->SamplePanelInner),
                       static_cast<QWidget*>(SamplePanel->SamplePanelDialog),
                       static_cast<QWidget*>(SamplePanel->SamplePanelEdit),
                       static_cast<QWidget*>(SamplePanel->SamplePanelToolBar),
                       static_cast<QWidget*>(SamplePanel->PanelStatusBar)})
        ApplyBackground(*w, SamplePanelColor);

    DialogLook = LookOf(Store.GetPanelDialog());
    ApplyLook(*SamplePanel->SamplePanelDialogInner, DialogLook);

    // Each paragraph lays itself out in the style of its kind.
    SamplePanel->FrameParagraphSystemMessage->SetText(Utf8ToCp1251("[* Системные сообщения *]"));
    SamplePanel->FrameParagraphSystemMessage->SetKind(2);
    SamplePanel->FrameParagraphReplyUser->SetText(Utf8ToCp1251("Реплики человека"));
    SamplePanel->FrameParagraphReplyUser->SetKind(0);
    SamplePanel->FrameParagraphReplySystem->SetText(Utf8ToCp1251("Реплики системы"));
    SamplePanel->FrameParagraphReplySystem->SetKind(1);

    SamplePanel->SampleEdit->setText(QString::fromUtf8("Строка ввода"));
    EditLook = LookOf(Store.GetPanelReply());
    ApplyLook(*SamplePanel->SampleEdit, EditLook);

    // The memo and the check boxes follow the element selected in the list.
    ShowMemo(LookOf(SelectedElement()));
}

void TFormOptions::ShowMemo(const TLook& look) {
    MemoLook = look;
    ApplyLook(*MemoSample, MemoLook);
    MemoSample->setPlainText(FromWin(MemoLook.Font.Name));
    // Showing the flags is no click: setChecked does not emit clicked.
    CheckBoxBold->setChecked(MemoLook.Font.Bold);
    CheckBoxItalic->setChecked(MemoLook.Font.Italic);
    CheckBoxUnderline->setChecked(MemoLook.Font.Underline);
}

// Example: while style 1 is shown, a click on "Жирный" makes style 0 current, copies the panel
// colour, the reply, dialog and both paragraph looks of style 1 into it, and then writes the
// selected element with the new flag. The selected element is saved last, so its memo look wins
// over the sample copied a line earlier. ShowSamples then shows style 0.
void TFormOptions::SaveSamples() {
    // Edits always go into style 0. The samples still show the style that was
    // displayed, so the writes below copy it there.
    Store.SetStyleIndex(0);

    TSettingsList& panel = Store.GetPanel();
    panel.Color = SamplePanelColor;  // its font stays as style 0 has it
    panel.Save();

    const auto save = [](TSettingsList& element, const TLook& look) {
        PutLook(element, look);
        element.Save();
    };
    save(Store.GetPanelReply(), EditLook);
    save(Store.GetPanelDialog(), DialogLook);
    // The paragraph looks are read back from the sample frames that ShowSamples laid out.
    save(Store.GetReplyUser(), SamplePanel->FrameParagraphReplyUser->Look());
    save(Store.GetReplySystem(), SamplePanel->FrameParagraphReplySystem->Look());

    // Bold, italic and underline come from the check boxes alone.
    MemoLook.Font.Bold = CheckBoxBold->isChecked();
    MemoLook.Font.Italic = CheckBoxItalic->isChecked();
    MemoLook.Font.Underline = CheckBoxUnderline->isChecked();
    // The selected element is resolved again here, after the index was set to 0, so the write
    // lands in style 0.
    save(SelectedElement(), MemoLook);

    ShowSamples();
}

void TFormOptions::TabSheetOptionsShow() {
    (Store.GetTeaching() ? RadioButtonTeachOn : RadioButtonTeachOff)->setChecked(true);
    QRadioButton* const onStart[] = {RadioButtonTeachingOnStartOn, RadioButtonTeachingOnStartOff,
                                     RadioButtonTeachingOnStartRestore};
    // Clamping shows an out-of-range stored code as the nearest choice, e.g. 5 as "Простой вывод".
    onStart[std::clamp(Store.GetTeachingOnStart(), 0, 2)]->setChecked(true);
    (Store.GetShowNickNames() ? RadioButtonNickNamesOn : RadioButtonNickNamesOff)
        ->setChecked(true);
    QRadioButton* const output[] = {RadioButtonReplyOutputSimulate, RadioButtonReplyOutputRunning,
                                    RadioButtonReplyOutputSimple};
    output[std::clamp(Store.GetReplyOutputMethod(), 0, 2)]->setChecked(true);
    CheckBoxFittingRules->setChecked(Store.GetFittingRules());
}

void TFormOptions::ComboBoxStyleChange(int index) {
    // index is the combo item, which equals the style index because FormShow keeps unwritable
    // styles in their places.
    Store.SetStyleIndex(index);
    ShowSamples();
}

void TFormOptions::ListBoxClick() { ShowSamples(); }

void TFormOptions::CheckBoxBoldClick() { SaveSamples(); }

void TFormOptions::ButtonTextColorClick() {
    QColor chosen;
    // A cancelled chooser returns false, and then nothing changes or is written.
    if (!Choosers->ChooseColor(this, PaintColor(MemoLook.Font.Color), chosen)) return;
    MemoLook.Font.Color = StoredColor(chosen);
    ApplyLook(*MemoSample, MemoLook);
    SaveSamples();
}

void TFormOptions::ButtonColorClick() {
    QColor chosen;
    if (!Choosers->ChooseColor(this, PaintColor(MemoLook.Color), chosen)) return;
    MemoLook.Color = StoredColor(chosen);
    ApplyLook(*MemoSample, MemoLook);
    SaveSamples();
}

void TFormOptions::ButtonFontClick() {
    QFont chosen;
    if (!Choosers->ChooseFont(this, PaintFont(MemoLook.Font), chosen)) return;
    // The chosen font is stored together with the element's present colour and size.
    MemoLook.Font = StoredFont(chosen, MemoLook.Font.Color, MemoLook.Font.Size);
    ApplyLook(*MemoSample, MemoLook);
    SaveSamples();
}

void TFormOptions::ButtonCancelClick() {
    // Without StylesStorable no style was stored at showing, so there is nothing to restore.
    if (StylesStorable) Store.RestoreStyle();
}

void TFormOptions::reject() {
    // A refused write is reported; the dialog closes all the same.
    Guarded([this] { ButtonCancelClick(); });
    QDialog::reject();
}

// No current row, or row 0, means the panel.
TSettingsList& TFormOptions::SelectedElement() {
    switch (ListBox->currentRow()) {
        case 1: return Store.GetPanelDialog();
        case 2: return Store.GetReplySystem();
        case 3: return Store.GetReplyUser();
        case 4: return Store.GetPanelReply();
        case 5: return Store.GetLog();
        default: return Store.GetPanel();
    }
}
