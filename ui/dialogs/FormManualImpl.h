#pragma once
// The manual "Руководство": a short Russian guide to the program (how to
// talk, how teaching works, output methods, styles, files, how to end, the
// keys and the command line), shown read-only. The text is a resource of
// the program (":/manual/manual.md"), not a file beside it; its section on
// the files shows the mode and the four paths this run uses (SetLocations).
#include <QDialog>

class QPushButton;
class QTextBrowser;

class TFormManual : public QDialog {
    Q_OBJECT
public:
    explicit TFormManual(QWidget* parent = nullptr);

    // Shows the manual modally from its top; returns QDialog::Accepted or Rejected.
    int ShowModal();

    // Puts the mode and paths in use into the manual: locations is
    // LocationsTextRu's text (UTF-8, one "label: value" a line).
    void SetLocations(const QString& locations);

    // The manual's text (Markdown, UTF-8) with the lines of locations as a
    // list where the files in use are shown (without them: a pointer to
    // "velmora --help").
    static QString ManualText(const QString& locations = {});

    QTextBrowser* Text = nullptr;
    QPushButton* ButtonOk = nullptr;
};
