/*
 * Starts one QApplication for the whole test program and gives each dialog test its own setting. A
 * global gtest environment creates the application on the offscreen platform before the first
 * test. Each test gets a fresh temporary folder, made the current folder, and a settings store
 * over the ini file inside it. The global Settings points at that store as well. TearDown undoes
 * these steps in reverse order. The helpers read and write the ini file, turning UTF-8 into
 * Windows-1251 and back, so tests can write expected text in UTF-8.
 */
#include "DialogsFixture.h"

#include <QApplication>
#include <QDir>
#include <fstream>

#include "platform/CodePages.h"
#include "platform/Files.h"

namespace {

// One QApplication for the whole test program, created before the first
// test and destroyed after the last, while Qt's own statics still live.
class TQtEnvironment : public ::testing::Environment {
public:
    // A platform the caller has already chosen is kept; only an unset variable becomes offscreen.
    // The variable must be set before the QApplication is built, because the application reads it
    // then.
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        App = std::make_unique<QApplication>(Argc, Argv);
    }
    void TearDown() override { App.reset(); }

private:
    // Argc and the Argv array are members because QApplication holds on to argc and argv and needs
    // them valid for its whole life. Name is 14 chars: 13 letters plus the terminating NUL.
    int Argc = 1;
    char Name[14] = "dialogs_tests";
    char* Argv[2] = {Name, nullptr};
    std::unique_ptr<QApplication> App;
};

// gtest takes ownership of the environment. The pointer is kept only so that registration happens
// during static initialisation, before main runs the tests.
[[maybe_unused]] ::testing::Environment* const QtEnvironment =
    ::testing::AddGlobalTestEnvironment(new TQtEnvironment);

}  // namespace

// Written in UTF-8 and passed through WriteIni, so the Cyrillic section and style names reach the
// file as Windows-1251 bytes.
const char* const TwoStylesIni =
    "[Main]\n"
    "StyleIndex=0\n"
    "[StyleList]\n"
    "0=Свой\n"
    "1=Золото и Бирюза\n"
    "[Style.Свой]\n"
    "Panel=\"MS Sans Serif\",10,0,0,0,-2147483643,-2147483640\n"
    "PanelDialog=\"MS Sans Serif\",10,0,0,0,16447653,-2147483640\n"
    "PanelReply=Verdana,10,0,0,0,-2147483643,-2147483640\n"
    "ReplyUser=Verdana,10,0,0,0,16447653,8388608\n"
    "ReplySystem=Verdana,10,1,0,0,16447653,8388608\n"
    "Log=\"MS Sans Serif\",10,0,0,0,-2147483643,-2147483640\n"
    "[Style.Золото и Бирюза]\n"
    "Panel=Arial,9,0,0,0,3381759,0\n"
    "PanelDialog=Arial,11,0,1,0,13434828,128\n"
    "PanelReply=Tahoma,12,0,0,1,16777215,32768\n"
    "ReplyUser=Georgia,13,1,0,0,10092543,8388608\n"
    "ReplySystem=\"Courier New\",14,0,1,0,16764057,255\n"
    "Log=Verdana,8,0,0,0,0,16777215\n";

// The old current folder is saved before switching, so TearDown can restore it. The store is
// opened last, once IniPath names a file inside the new current folder.
void DialogsFixture::SetUp() {
    Temp = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(Temp->isValid());
    Dir = Temp->path().toStdString();
    IniPath = Dir + "/velmora.ini";
    OldCurrent = QDir::currentPath().toStdString();
    QDir::setCurrent(Temp->path());
    OwnStore = std::make_unique<TSettings>(IniPath);
    Settings = OwnStore.get();
}

// The global pointer is cleared before the stores are destroyed, so it never points at a freed
// store. The folder is restored before Temp is reset, because QTemporaryDir deletes its folder
// when destroyed.
void DialogsFixture::TearDown() {
    Settings = nullptr;
    OtherStore.reset();
    OwnStore.reset();
    QDir::setCurrent(QString::fromStdString(OldCurrent));
    Temp.reset();
}

// The second store is created only on the first call. Each call repoints Settings at it, while
// Store() still returns the test's own store.
TSettings& DialogsFixture::OtherGlobalStore() {
    if (!OtherStore) OtherStore = std::make_unique<TSettings>(Dir + "/global.ini");
    Settings = OtherStore.get();
    return *OtherStore;
}

// The fixed name here is the file IniPath points to, since WriteFile writes relative to Dir.
void DialogsFixture::WriteIni(const std::string& utf8) { WriteFile("velmora.ini", Utf8ToCp1251(utf8)); }

// Returns an empty string when the file does not exist yet, so a test can capture the bytes before
// anything has been saved.
std::string DialogsFixture::IniBytes() const {
    return FileExists(IniPath) ? ReadWholeFile(IniPath) : std::string();
}

// Only the section is converted for the lookup; the key is passed as given. A new TIniFile is
// opened on every call, so it sees whatever the dialogs have written since.
std::string DialogsFixture::Ini(const std::string& section, const std::string& key) const {
    const TIniFile ini(IniPath);
    return Cp1251ToUtf8(ini.ReadString(Utf8ToCp1251(section), key, "<missing>"));
}

std::vector<std::string> DialogsFixture::IniKeys(const std::string& section) const {
    const TIniFile ini(IniPath);
    return ini.ReadSection(Utf8ToCp1251(section));
}

// Binary mode with truncation writes the bytes exactly, with no newline translation, and replaces
// any earlier content. The path is built from Dir, not the current folder, which some tests change
// with chdir.
void DialogsFixture::WriteFile(const std::string& name, const std::string& bytes) const {
    std::ofstream out(Dir + "/" + name, std::ios::binary | std::ios::trunc);
    out << bytes;
}
