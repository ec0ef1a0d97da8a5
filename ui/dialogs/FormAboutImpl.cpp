/*
 * Builds the About dialog by hand, with absolute geometry on a single background panel. The panel
 * holds a sunken frame with the picture, the version label, a word-wrapped description, the
 * locations label and an Ok button that accepts. The paths are filled in by SetLocations after
 * construction. It grows the locations label, the description, the button's position, the panel
 * and the fixed dialog size by the same extra height, so all five stay in step.
 */
#include "ui/dialogs/FormAboutImpl.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "ui/dialogs/Pictures.h"
#include "ui/dialogs/StyleLook.h"

namespace {
// The designed box: client area, the description, the paths under it, and
// the top of the button.
constexpr int kWidth = 317, kHeight = 220, kMemo1Height = 161, kLocationsHeight = 121, kButtonTop = 191;
}  // namespace

TFormAbout::TFormAbout(QWidget* parent) : QDialog(parent) {
    setObjectName("FormAbout");
    setWindowTitle(QString::fromUtf8("О программе"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    // This fixed size is the designed one; SetLocations may later make it taller.
    setFixedSize(kWidth, kHeight);

    auto* panel = new QFrame(this);
    panel->setObjectName("Panel");
    panel->setGeometry(0, 0, kWidth, kHeight);
    ApplyBackground(*panel, clBtnFace);

    auto* panel3 = new QFrame(panel);
    panel3->setObjectName("Panel3");
    panel3->setGeometry(4, 4, 62, 82);
    panel3->setFrameShape(QFrame::Panel);
    panel3->setFrameShadow(QFrame::Sunken);
    Image1 = new QLabel(panel3);
    Image1->setObjectName("Image1");
    Image1->setGeometry(1, 1, 60, 80);
    Image1->setPixmap(DialogPicture("about", QSize(60, 80)));

    Memo2 = new QLabel(VersionText(), panel);
    Memo2->setObjectName("Memo2");
    Memo2->setGeometry(72, 4, 225, 17);
    TLook navy;
    navy.Font = TFont{"Verdana", 10, true, false, false, 8388608};  // navy
    navy.Color = clBtnFace;
    ApplyLook(*Memo2, navy);
    Memo2->setTextInteractionFlags(Qt::TextSelectableByMouse);

    Memo1 = new QLabel(QString::fromUtf8("Самообучающаяся программа-собеседник"), panel);
    Memo1->setObjectName("Memo1");
    // Memo1 and Locations both end at 185, six pixels above the button at 191. Locations lies over
    // the lower part of Memo1, below the description's text.
    Memo1->setGeometry(76, 24, 237, kMemo1Height);
    Memo1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Memo1->setWordWrap(true);
    Memo1->setFont(CaptionFont("Microsoft Sans Serif", 8));
    Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse);

    Locations = new QLabel(panel);
    Locations->setObjectName("Locations");
    Locations->setGeometry(76, 64, 237, kLocationsHeight);
    Locations->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Locations->setWordWrap(true);
    Locations->setFont(CaptionFont("Microsoft Sans Serif", 7));
    Locations->setTextInteractionFlags(Qt::TextSelectableByMouse);

    ButtonOk = new QPushButton("Ok", panel);
    ButtonOk->setObjectName("ButtonOk");
    ButtonOk->setGeometry(240, kButtonTop, 73, 25);
    ButtonOk->setDefault(true);
    // Ok accepts; the title-bar close button gives Rejected from ShowModal.
    connect(ButtonOk, &QPushButton::clicked, this, &QDialog::accept);

    Image1->setAccessibleName(QString::fromUtf8("Рисунок программы"));
    Image1->setAccessibleDescription(QString::fromUtf8("Картинка без текста"));
    Memo2->setAccessibleName(QString::fromUtf8("Версия"));
    Memo2->setAccessibleDescription(QString::fromUtf8("Название и версия программы"));
    Memo1->setAccessibleName(QString::fromUtf8("Описание"));
    Memo1->setAccessibleDescription(QString::fromUtf8("Что это за программа"));
    ButtonOk->setAccessibleName(QStringLiteral("Ok"));
    ButtonOk->setAccessibleDescription(QString::fromUtf8("Закрывает окно «О программе»"));
}

int TFormAbout::ShowModal() { return exec(); }

void TFormAbout::SetLocations(const QString& text) {
    // A zero-width space after each slash lets a path longer than the line
    // wrap there instead of running out of the box.
    QString wrappable = text;
    wrappable.replace(QLatin1Char('/'), QStringLiteral("/\u200B"));
    Locations->setText(wrappable);
    // In the desktop's normal type long paths may need more lines than the
    // designed box holds: the box grows downwards by what is missing, the
    // button with it.
    const int extra = std::max(0, Locations->heightForWidth(Locations->width()) - kLocationsHeight);
    // For example, text that needs 150 pixels at the label's width gives an extra of 29. Locations
    // becomes 150 high, Memo1 190, the button top 220 and the dialog 249.
    Locations->resize(Locations->width(), kLocationsHeight + extra);
    Memo1->resize(Memo1->width(), kMemo1Height + extra);
    ButtonOk->move(ButtonOk->x(), kButtonTop + extra);
    // The panel is found by the object name set in the constructor; if that name changed,
    // findChild would return null here.
    findChild<QFrame*>(QStringLiteral("Panel"))->resize(kWidth, kHeight + extra);
    // The fixed size has to grow as well, or the moved button would fall outside the dialog.
    setFixedSize(kWidth, kHeight + extra);
}

QString TFormAbout::VersionText() {
    // VELMORA_VERSION has to expand to a string literal for this compile-time concatenation.
    return QStringLiteral("Velmora version " VELMORA_VERSION);
}
