#pragma once
// The About box "О программе": the program's picture, name and version, a
// one-line description, and the mode and files in use (set by the program
// entry). It has no behaviour beyond being shown and closed.
#include <QDialog>

class QLabel;
class QPushButton;

class TFormAbout : public QDialog {
    Q_OBJECT
public:
    // Builds the box: fixed size, only the close button in the title bar.
    explicit TFormAbout(QWidget* parent = nullptr);

    // Shows the box modally; returns QDialog::Accepted ("Ok") or Rejected.
    int ShowModal();

    // "Velmora version " followed by the project's version.
    static QString VersionText();

    // Shows the mode and the paths of the files (LocationsTextRu) under the
    // description; long paths wrap at their slashes.
    void SetLocations(const QString& text);

    QLabel* Image1 = nullptr;
    QLabel* Memo2 = nullptr;
    QLabel* Memo1 = nullptr;
    QLabel* Locations = nullptr;
    QPushButton* ButtonOk = nullptr;
};
