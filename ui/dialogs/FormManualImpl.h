#pragma once
// The manual "Руководство": a short Russian guide to the program (how to
// talk, how teaching works, output methods, styles, files, how to end, the
// keys and the command line), shown read-only. The text is a resource of
// the program (":/manual/manual.md"), not a file beside it.
#include <QDialog>

class QPushButton;
class QTextBrowser;

class TFormManual : public QDialog {
    Q_OBJECT
public:
    explicit TFormManual(QWidget* parent = nullptr);

    // Shows the manual modally from its top; returns QDialog::Accepted or Rejected.
    int ShowModal();

    // The manual's text (Markdown, UTF-8).
    static QString ManualText();

    QTextBrowser* Text = nullptr;
    QPushButton* ButtonOk = nullptr;
};
