// The manual and the About box as a reader and a screen reader meet them.
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>

#include "DialogsFixture.h"
#include "ui/dialogs/FormAboutImpl.h"
#include "ui/dialogs/FormManualImpl.h"

namespace {

using FormManualTest = DialogsFixture;

TEST_F(FormManualTest, TheManualCoversWhatANewcomerNeedsAndCannotBeEdited) {
    TFormManual manual;
    EXPECT_EQ(manual.windowTitle().toStdString(), "Руководство");
    EXPECT_TRUE(manual.Text->isReadOnly());
    const std::string text = manual.Text->toPlainText().toStdString();
    // One phrase of each topic: talking, teaching, output, styles, files,
    // ending, keys, command line.
    for (const char* topic : {"Как разговаривать", "что вы отвечаете на её", "Имитация терминала",
                              "Бегущая строка", "Простой вывод", "Стили", "User.mem", "Chat.log",
                              "velmora.ini", "bye", "exit", "abort", "Ctrl+Shift+C", "F1", "--console",
                              "--seed", "/autochat", "/teach on"})
        EXPECT_NE(text.find(topic), std::string::npos) << topic;
    // Markdown is rendered, not shown as marks.
    EXPECT_EQ(text.find("## "), std::string::npos);
}

// Regression: the manual told installed users that the files were in the
// current folder and the settings beside the program.
TEST_F(FormManualTest, TheManualToldInstalledUsersTheWrongPlaces) {
    TFormManual manual;
    manual.SetLocations(QString::fromUtf8("Режим: установленный\n"
                                          "Настройки: /home/анна/.config/velmora/velmora.ini\n"
                                          "Память: /usr/share/velmora/Chat.mem\n"
                                          "Выученное: /home/анна/.local/share/velmora/User_1.mem\n"
                                          "Журнал: C:\\Users\\анна\\AppData\\Local\\Velmora\\Chat_*.log\n"));
    const std::string text = manual.Text->toPlainText().toStdString();
    for (const char* line : {"Режим: установленный", "Настройки: /home/анна/.config/velmora/velmora.ini",
                             "Память: /usr/share/velmora/Chat.mem",
                             "Выученное: /home/анна/.local/share/velmora/User_1.mem",
                             "Журнал: C:\\Users\\анна\\AppData\\Local\\Velmora\\Chat_*.log"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    EXPECT_EQ(text.find("в текущей папке."), std::string::npos) << "no single place claimed for every mode";
    EXPECT_EQ(text.find("@FILES_IN_USE@"), std::string::npos);
    // Without paths (a test, say) it points to where they are shown.
    EXPECT_NE(TFormManual::ManualText().indexOf("velmora --help"), -1);
    EXPECT_EQ(TFormManual::ManualText().indexOf("@FILES_IN_USE@"), -1);
}

TEST_F(FormManualTest, ShowModalOpensAtTheTopAndOkCloses) {
    TFormManual manual;
    manual.Text->moveCursor(QTextCursor::End);
    int position = -1;
    QTimer::singleShot(0, &manual, [&] {
        position = manual.Text->textCursor().position();
        manual.ButtonOk->click();
    });
    EXPECT_EQ(manual.ShowModal(), QDialog::Accepted);
    EXPECT_EQ(position, 0);
}

TEST_F(FormManualTest, ManualAndAboutControlsHaveAccessibleNamesAndDescriptions) {
    TFormManual manual;
    TFormAbout about;
    for (QWidget* w : {static_cast<QWidget*>(manual.Text), static_cast<QWidget*>(manual.ButtonOk),
                       static_cast<QWidget*>(about.Image1), static_cast<QWidget*>(about.Memo1),
                       static_cast<QWidget*>(about.Memo2), static_cast<QWidget*>(about.ButtonOk)}) {
        EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
        EXPECT_FALSE(w->accessibleDescription().isEmpty()) << w->objectName().toStdString();
    }
}

}  // namespace
