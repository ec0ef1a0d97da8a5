#pragma once
// The options dialog "Опции": the tab " Цвета " picks the current colour
// style and edits the six screen elements of style 0 (the user's own) with a
// live miniature of the main window; the tab " Опции " sets teaching,
// teaching at start, nick names and the reply output method.
//
// Every change is written to the settings file at once through the settings
// store the dialog is given (which must outlive it). What the samples and the memo show is always read back from the
// file; showing writes nothing. An edit (check box, colour, font) writes six
// entries into style 0: the five elements the samples show, then the selected
// element from the memo, and makes style 0 current.
//
// "Готово" ends with QDialog::Accepted. "Отменить", Esc and the title bar's
// close button return to the style current at opening (RestoreStyle) and end
// with QDialog::Rejected; edits written meanwhile stay written.
//
// Errors (a refused settings write) never leave an event handler: they go to
// the error reporter, the controls show the stored values again, and the
// dialog stays usable.
#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "ui/dialogs/DialogErrors.h"
#include "ui/dialogs/StyleLook.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TChoosers;
class TSampleWindow;

class TFormOptions : public QDialog {
    Q_OBJECT
public:
    // Builds the dialog; the style box holds the designed items "Свой" and
    // "Золото и Бирюза" until the first showing. Reads no settings.
    explicit TFormOptions(TSettings& settings, QWidget* parent = nullptr);
    ~TFormOptions() override;

    // Shows the dialog modally; returns QDialog::Accepted or Rejected.
    int ShowModal();

    // The colour and font choosers (not owned; nullptr means Qt's own).
    void SetChoosers(TChoosers* choosers);
    // Where errors of the event handlers go (default: a message box).
    void SetErrorReporter(TErrorReporter reporter);

    // The opening steps, run whenever the dialog is shown: StoreStyle, the
    // style box refilled from "StyleList", element 0 selected when none is,
    // ShowSamples, TabSheetOptionsShow. A failing step is reported and the
    // steps after it are skipped; the dialog still opens.
    void FormShow();
    // Shows the current style in the samples and the selected element in the
    // memo and the check boxes. Writes nothing.
    void ShowSamples();
    // A style whose hand-edited name cannot be written (TSettings::
    // IsWritableStyleName) is skipped: it cannot be picked, is not current
    // while the dialog is open (the first writable style is), and one notice
    // in Russian says so, once per dialog. When it is style 0, the
    // controls that edit style 0 are disabled. names: "StyleList" in order.
    void SkipUnwritableStyles(const std::vector<std::string>& names);
    // Writes what the samples and the memo show into style 0 (six entry
    // writes), makes style 0 current, then ShowSamples. May throw
    // EIniWriteError.
    void SaveSamples();
    // Selects the option buttons from the stored options.
    void TabSheetOptionsShow();

    QTabWidget* PageControl = nullptr;
    QWidget* TabSheetColors = nullptr;
    QWidget* TabSheetOptions = nullptr;
    QComboBox* ComboBoxStyle = nullptr;
    QListWidget* ListBox = nullptr;
    QGroupBox* GroupBoxTextAttributes = nullptr;
    QCheckBox* CheckBoxBold = nullptr;
    QCheckBox* CheckBoxItalic = nullptr;
    QCheckBox* CheckBoxUnderline = nullptr;
    QPushButton* ButtonTextColor = nullptr;
    QPushButton* ButtonColor = nullptr;
    QPushButton* ButtonFont = nullptr;
    TSampleWindow* SamplePanel = nullptr;
    QPlainTextEdit* MemoSample = nullptr;
    QPushButton* ButtonExportStyle = nullptr;
    QPushButton* ButtonImportStyle = nullptr;
    QPushButton* ButtonOk = nullptr;
    QPushButton* ButtonCancel = nullptr;
    QPushButton* ButtonApply = nullptr;
    QRadioButton* RadioButtonTeachOn = nullptr;
    QRadioButton* RadioButtonTeachOff = nullptr;
    QRadioButton* RadioButtonTeachingOnStartOn = nullptr;
    QRadioButton* RadioButtonTeachingOnStartOff = nullptr;
    QRadioButton* RadioButtonTeachingOnStartRestore = nullptr;
    QRadioButton* RadioButtonNickNamesOn = nullptr;
    QRadioButton* RadioButtonNickNamesOff = nullptr;
    QRadioButton* RadioButtonReplyOutputSimulate = nullptr;
    QRadioButton* RadioButtonReplyOutputRunning = nullptr;
    QRadioButton* RadioButtonReplyOutputSimple = nullptr;
    // The rules the replies are chosen by (FittingRules), with its hint.
    QCheckBox* CheckBoxFittingRules = nullptr;
    QLabel* LabelFittingRulesHint = nullptr;

public slots:
    // Cancel: RestoreStyle (a failure is reported), then closes with Rejected.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildColorsTab();
    void BuildOptionsTab();
    void BuildButtonRow();
    void FormCreate();
    void ComboBoxStyleChange(int index);
    void ListBoxClick();
    void CheckBoxBoldClick();
    void ButtonTextColorClick();
    void ButtonColorClick();
    void ButtonFontClick();
    void ButtonCancelClick();
    // The element of the selected list item (no or an unknown selection: Panel).
    TSettingsList& SelectedElement();
    void ShowMemo(const TLook& look);
    void Guarded(const std::function<void()>& action);
    // Guarded for a handler that writes settings: when it fails, every
    // control shows the stored values again.
    void GuardedWrite(const std::function<void()>& action);
    void DescribeControls();
    // Widens the option groups whose captions do not fit (see the source).
    void FitOptionCaptions();

    TSettings& Store;
    bool StylesStorable = true;     // the current style can be stored at opening and restored at cancel
    bool StyleNoticeGiven = false;  // the notice of skipped styles was given
    TChoosers* Choosers = nullptr;
    std::unique_ptr<TChoosers> QtChoosers;
    TErrorReporter Report;

    // What the samples and the memo show, as stored values.
    std::int32_t SamplePanelColor = clWindow;
    TLook DialogLook;  // SamplePanelDialogInner
    TLook EditLook;    // SampleEdit
    TLook MemoLook;    // MemoSample
};
