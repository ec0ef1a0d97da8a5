// The About box: its texts, version and picture.
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "DialogsFixture.h"
#include "ui/dialogs/FormAboutImpl.h"

namespace {

using FormAboutTest = DialogsFixture;

// The version text is checked both as a literal and against the build-defined VELMORA_VERSION, so
// the two must change together.
TEST_F(FormAboutTest, ShowsNameVersionDescriptionAndPicture) {
    TFormAbout about;
    EXPECT_EQ(about.windowTitle().toStdString(), "О программе");
    EXPECT_EQ(about.size(), QSize(317, 220));
    EXPECT_EQ(about.Memo2->text().toStdString(), "Velmora version 1.0.4.86");
    EXPECT_EQ(about.Memo2->text().toStdString(), std::string("Velmora version ") + VELMORA_VERSION);
    EXPECT_TRUE(about.Memo2->font().bold());
    EXPECT_EQ(about.Memo2->palette().color(QPalette::WindowText), QColor(0, 0, 0x80));
    EXPECT_EQ(about.Memo1->text().toStdString(), "Самообучающаяся программа-собеседник");
    EXPECT_EQ(about.ButtonOk->text().toStdString(), "Ok");
    EXPECT_TRUE(about.ButtonOk->isDefault());
    ASSERT_FALSE(about.Image1->pixmap().isNull());
    const QImage picture = about.Image1->pixmap().toImage();
    EXPECT_EQ(picture.size(), QSize(60, 80));
    // (30, 2) is near the top centre of the 60×80 picture. A non-zero alpha there shows the pixmap
    // carries real drawing, not just an empty image of the right size.
    EXPECT_NE(picture.pixelColor(30, 2).alpha(), 0);  // drawn, not transparent
}

TEST_F(FormAboutTest, ControlsStandWhereTheyAreDesigned) {
    TFormAbout about;
    // Each QWidget::geometry is relative to the widget's own parent. findChild searches the whole
    // tree by objectName, so each control must keep exactly these object names.
    const std::vector<std::pair<const char*, QRect>> cases = {
        {"Panel", {0, 0, 317, 220}},     {"Panel3", {4, 4, 62, 82}},
        {"Memo2", {72, 4, 225, 17}},     {"Memo1", {76, 24, 237, 161}},
        {"ButtonOk", {240, 191, 73, 25}},
    };
    for (const auto& [name, geometry] : cases) {
        auto* widget = about.findChild<QWidget*>(name);
        ASSERT_NE(widget, nullptr) << name;
        EXPECT_EQ(widget->geometry(), geometry) << name;
    }
    EXPECT_EQ(about.Image1->size(), QSize(60, 80));
}

TEST_F(FormAboutTest, TheModeAndLongPathsFitUnderTheDescription) {
    TFormAbout about;
    const QString text = QString::fromUtf8(
        "Режим: установленный\n"
        "Настройки: /home/a.person.with.a.long.name/.config/velmora/velmora.ini\n"
        "Память: /usr/local/share/velmora/Chat.mem\n"
        "Выученное: /home/a.person.with.a.long.name/.local/share/velmora/User.mem\n"
        "Журнал: /home/a.person.with.a.long.name/.local/share/velmora/Chat.log\n");
    about.SetLocations(text);
    // SetLocations may insert zero-width spaces (U+200B) as break points inside long paths that
    // have no blanks. Removing them must give back the input unchanged.
    EXPECT_EQ(about.Locations->text().remove(QChar(0x200B)), text) << "only wrapping points are added";
    EXPECT_TRUE(about.Locations->wordWrap());
    // heightForWidth at the current width is the height the wrapped text needs. If it is no more
    // than the label's height, no line is cut off.
    EXPECT_LE(about.Locations->heightForWidth(about.Locations->width()), about.Locations->height())
        << "the paths fit in the box";
    EXPECT_LE(about.Locations->geometry().bottom(), about.ButtonOk->geometry().top()) << "above the button";
    // The lower bound uses the height the description text actually needs, not Memo1's box. So
    // Locations may sit inside the empty lower part of Memo1's geometry.
    EXPECT_GE(about.Locations->geometry().top(), about.Memo1->geometry().top() + about.Memo1->heightForWidth(about.Memo1->width()))
        << "below the description";
}

TEST_F(FormAboutTest, OkClosesWithAccepted) {
    TFormAbout about;
    // The zero-delay timer fires only once ShowModal's event loop is running, so the click reaches
    // the open dialog. Without it, ShowModal would wait forever.
    QTimer::singleShot(0, &about, [&] { about.ButtonOk->click(); });
    EXPECT_EQ(about.ShowModal(), QDialog::Accepted);
}

}  // namespace
