// The settings store: options, the style list, the six elements and the
// store/restore pair of the options dialog, all against real files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "support/TestFiles.h"
#include "platform/CodePages.h"
#include "platform/Errors.h"
#include "settings/USettings.h"

namespace {

// The entry a default element saves: quoted name, size 10, three 0 flags, then the window
// background and window text colours.
const std::string kDefaultEntry = "\"MS Sans Serif\",10,0,0,0,-2147483643,-2147483640";
// Element keys in the order StoreStyle appends missing ones, as the expected files of the
// StoreStyle tests show.
const char* const kElements[] = {"Panel", "PanelDialog", "PanelReply", "ReplyUser", "ReplySystem", "Log"};

class SettingsTest : public ::testing::Test {
protected:
    TTempDir Dir{TTempDir::ECwd::Keep};
    std::string Path = Dir.Path("velmora.ini");
    // Built over a path with no file yet; tests write the file afterwards, and this same object
    // reads whatever the file holds at each call.
    TSettings S{Path};

    // The six default entries of a style section, in getter order.
    static std::string DefaultSection(const std::string& style) {
        // No trailing blank line; the expected files add the separator before a section
        // themselves.
        std::string s = "[Style." + style + "]\r\n";
        for (const char* e : kElements) s += std::string(e) + "=" + kDefaultEntry + "\r\n";
        return s;
    }
};

using Getter = std::function<TSettingsList&(TSettings&)>;
// Pairs each expected ElementName with its getter, so that one loop can check all six elements.
const std::pair<const char*, Getter> kGetters[] = {
    {"Panel", [](TSettings& s) -> TSettingsList& { return s.GetPanel(); }},
    {"PanelDialog", [](TSettings& s) -> TSettingsList& { return s.GetPanelDialog(); }},
    {"PanelReply", [](TSettings& s) -> TSettingsList& { return s.GetPanelReply(); }},
    {"ReplyUser", [](TSettings& s) -> TSettingsList& { return s.GetReplyUser(); }},
    {"ReplySystem", [](TSettings& s) -> TSettingsList& { return s.GetReplySystem(); }},
    {"Log", [](TSettings& s) -> TSettingsList& { return s.GetLog(); }},
};

}  // namespace

TEST_F(SettingsTest, WithoutAFileEverythingReadsAsDefaultAndNothingIsWritten) {
    EXPECT_EQ(S.GetStyleIndex(), 0);
    EXPECT_EQ(S.GetStoredIndex(), 0);
    EXPECT_FALSE(S.GetTeaching());
    EXPECT_EQ(S.GetTeachingOnStart(), 2);
    EXPECT_EQ(S.GetReplyOutputMethod(), 2);
    EXPECT_FALSE(S.GetShowNickNames());
    EXPECT_EQ(S.StyleCount(), 0);
    // With no StyleList entry for index 0, the style name reads as Invisible, and every element
    // takes that name.
    EXPECT_EQ(S.GetStyleName(), "Invisible");
    for (const auto& [key, get] : kGetters) {
        TSettingsList& e = get(S);
        EXPECT_EQ(e.ElementName, key);
        EXPECT_EQ(e.StyleName, "Invisible");
        EXPECT_EQ(e.Font().Name, "MS Sans Serif") << key;
        EXPECT_EQ(e.Font().Size, 10) << key;
        EXPECT_EQ(e.Color, clWindow) << key;
        EXPECT_EQ(e.Font().Color, clWindowText) << key;
    }
    // Reading alone creates no file.
    EXPECT_TRUE(Dir.Names().empty());
}

TEST_F(SettingsTest, OptionsReadStoredValuesWithDefaultsAndClamps) {
    using Read = std::function<int(TSettings&)>;
    const Read styleIndex = [](TSettings& s) { return s.GetStyleIndex(); };
    const Read storedIndex = [](TSettings& s) { return s.GetStoredIndex(); };
    const Read teaching = [](TSettings& s) { return int(s.GetTeaching()); };
    const Read onStart = [](TSettings& s) { return s.GetTeachingOnStart(); };
    const Read output = [](TSettings& s) { return s.GetReplyOutputMethod(); };
    const Read nicks = [](TSettings& s) { return int(s.GetShowNickNames()); };
    struct Case {
        const char* line;
        Read read;
        int expected;
    };
    // From the cases: keys ignore case and blanks around the = sign. StyleIndex and StoredIndex
    // are not clamped (99, -1); they read $A as 10 and give 0 when unreadable (x, 1.5). Teaching
    // is true for any nonzero integer, including 0x1 and a quoted '1', and false for words.
    // TeachingOnStart and ReplyOutputMethod clamp into 0..2 (5 gives 2, -3 gives 0) and give 2
    // when unreadable or empty.
    const Case cases[] = {
        {"StyleIndex=3", styleIndex, 3},
        {"styleindex = -1", styleIndex, -1},
        {"StyleIndex=99", styleIndex, 99},
        {"StyleIndex=x", styleIndex, 0},
        {"StyleIndex=$A", styleIndex, 10},
        {"StoredIndex=-7", storedIndex, -7},
        {"StoredIndex=1.5", storedIndex, 0},
        {"Teaching=1", teaching, 1},
        {"Teaching=2", teaching, 1},
        {"Teaching=0x1", teaching, 1},
        {"Teaching=-1", teaching, 1},
        {"Teaching=0", teaching, 0},
        {"Teaching=yes", teaching, 0},
        {"Teaching=true", teaching, 0},
        {"Teaching='1'", teaching, 1},
        {"TeachingOnStart=0", onStart, 0},
        {"TeachingOnStart=1", onStart, 1},
        {"TeachingOnStart=5", onStart, 2},
        {"TeachingOnStart=-3", onStart, 0},
        {"TeachingOnStart=never", onStart, 2},
        {"ReplyOutputMethod=7", output, 2},
        {"ReplyOutputMethod=-1", output, 0},
        {"ReplyOutputMethod=1", output, 1},
        {"ReplyOutputMethod=", output, 2},
        {"ShowNickNames=1", nicks, 1},
        {"SHOWNICKNAMES=  \"3\"  ", nicks, 1},
        {"ShowNickNames=on", nicks, 0},
    };
    for (const auto& c : cases) {
        // Each case replaces the file while S stays the same object, so every getter reads the
        // file afresh.
        WriteBytes(Path, std::string("[Main]\r\n") + c.line + "\r\n");
        EXPECT_EQ(c.read(S), c.expected) << c.line;
    }
}

TEST_F(SettingsTest, SettersWriteAtOnceWithClamps) {
    struct Case {
        std::function<void(TSettings&)> set;
        const char* key;
        const char* written;
    };
    // Setters clamp as the getters do (SetTeachingOnStart(9) writes 2, -4 writes 0) but store
    // StyleIndex as given, both -1 and 42.
    const Case cases[] = {
        {[](TSettings& s) { s.SetStyleIndex(-1); }, "StyleIndex", "-1"},
        {[](TSettings& s) { s.SetStyleIndex(42); }, "StyleIndex", "42"},
        {[](TSettings& s) { s.SetStoredIndex(3); }, "StoredIndex", "3"},
        {[](TSettings& s) { s.SetTeaching(true); }, "Teaching", "1"},
        {[](TSettings& s) { s.SetTeaching(false); }, "Teaching", "0"},
        {[](TSettings& s) { s.SetTeachingOnStart(9); }, "TeachingOnStart", "2"},
        {[](TSettings& s) { s.SetTeachingOnStart(-4); }, "TeachingOnStart", "0"},
        {[](TSettings& s) { s.SetTeachingOnStart(1); }, "TeachingOnStart", "1"},
        {[](TSettings& s) { s.SetReplyOutputMethod(7); }, "ReplyOutputMethod", "2"},
        {[](TSettings& s) { s.SetReplyOutputMethod(-1); }, "ReplyOutputMethod", "0"},
        {[](TSettings& s) { s.SetShowNickNames(true); }, "ShowNickNames", "1"},
    };
    for (const auto& c : cases) {
        // Removing the file first makes each setter create it from scratch, so the whole file is
        // one section holding one key.
        std::filesystem::remove(Path);
        c.set(S);
        EXPECT_EQ(ReadBytes(Path), std::string("[Main]\r\n") + c.key + "=" + c.written + "\r\n") << c.key;
    }
    // A second store over the same file sees every change immediately.
    S.SetTeaching(true);
    // A second object on the same path sees S's write, and S sees the second object's, so neither
    // keeps state apart from the file.
    TSettings other(Path);
    EXPECT_TRUE(other.GetTeaching());
    other.SetTeaching(false);
    EXPECT_FALSE(S.GetTeaching());
}

TEST_F(SettingsTest, StyleListCountsKeysAndLooksNamesUpByIndex) {
    WriteBytes(Path, "[StyleList]\r\n1=One\r\n2=Two\r\n\r\n[Main]\r\nStyleIndex=0\r\n");
    // Every key of StyleList counts, here 1 and 2; index 0 has no key, so its name reads as
    // Invisible.
    EXPECT_EQ(S.StyleCount(), 2);
    EXPECT_EQ(S.GetStyleName(), "Invisible");
    S.SetStyleIndex(1);
    EXPECT_EQ(S.GetStyleName(), "One");
    S.SetStyleIndex(3);
    // Index 3 is past the last key, 2, so it reads as Invisible as well.
    EXPECT_EQ(S.GetStyleName(), "Invisible");

    WriteBytes(Path, "[StyleList]\r\n-1=Minus\r\nname=Named\r\n0=\r\n\r\n[Main]\r\nStyleIndex=-1\r\n");
    // Keys count whatever their name or value, giving 3 here, and the lookup matches the index
    // written in decimal, so -1 finds Minus.
    EXPECT_EQ(S.StyleCount(), 3);
    EXPECT_EQ(S.GetStyleName(), "Minus");
    S.SetStyleIndex(0);
    EXPECT_EQ(S.GetStyleName(), "");  // present but empty is not missing
}

TEST_F(SettingsTest, ElementGettersLoadTheCurrentStyleIntoTheSameObject) {
    const std::string own = Utf8ToCp1251("Свой");
    WriteBytes(Path, "[StyleList]\r\n0=" + own + "\r\n1=Gold\r\n\r\n[Style." + own +
                         "]\r\nReplyUser=Verdana,12,1,0,0,16447653,8388608\r\n"
                         "[Style.Gold]\r\nReplyUser=\"DejaVu Serif\",11,0,1,0,255,0\r\n");
    TSettingsList& first = S.GetReplyUser();
    // Every call returns the same object and reloads it from the current style.
    EXPECT_EQ(&S.GetReplyUser(), &first);
    EXPECT_EQ(first.StyleName, own);
    EXPECT_EQ(first.Font().Name, "Verdana");
    EXPECT_EQ(first.Color, 16447653);

    first.Font().Name = "Unsaved";
    first.Color = 1;
    // This call reloads from the file, dropping the unsaved edits made just above.
    S.GetReplyUser();
    EXPECT_EQ(first.Font().Name, "Verdana");
    EXPECT_EQ(first.Color, 16447653);

    S.SetStyleIndex(1);
    // After the index changes, the next getter call moves the same object over to Gold.
    S.GetReplyUser();
    EXPECT_EQ(first.StyleName, "Gold");
    EXPECT_EQ(first.Font().Name, "DejaVu Serif");
    EXPECT_TRUE(first.Font().Italic);

    // Saved changes go into the current style and survive the next load.
    first.Font().Size = 20;
    // Save writes into Gold, the current style; switching back to index 0 loads that style's own
    // size of 12.
    first.Save();
    EXPECT_EQ(S.GetReplyUser().Font().Size, 20);
    S.SetStyleIndex(0);
    EXPECT_EQ(S.GetReplyUser().Font().Size, 12);

    // Each getter serves its own key.
    for (const auto& [key, get] : kGetters) EXPECT_EQ(get(S).ElementName, key);
}

TEST_F(SettingsTest, StoreStyleWritesMissingEntriesOnceAndThenChangesNothing) {
    const std::string head = "; mine\r\n[StyleList]\r\n0=Own\r\n\r\n[Style.Own]\r\nLog=Verdana,$C\r\n";
    WriteBytes(Path, head);
    S.StoreStyle();
    // StoreStyle rewrites the existing Log entry in place in normal form ($C becomes 12). It
    // appends the five missing keys after it in getter order, creates Main at the end with
    // StoredIndex, and keeps the leading comment.
    const std::string expected =
        "; mine\r\n[StyleList]\r\n0=Own\r\n\r\n[Style.Own]\r\nLog=Verdana,12,0,0,0,-2147483643,-2147483640\r\n"
        "Panel=" + kDefaultEntry + "\r\nPanelDialog=" + kDefaultEntry + "\r\nPanelReply=" + kDefaultEntry +
        "\r\nReplyUser=" + kDefaultEntry + "\r\nReplySystem=" + kDefaultEntry +
        "\r\n\r\n[Main]\r\nStoredIndex=0\r\n";
    EXPECT_EQ(ReadBytes(Path), expected);
    // A second call finds everything already in normal form and writes the same bytes.
    S.StoreStyle();
    EXPECT_EQ(ReadBytes(Path), expected);
}

TEST_F(SettingsTest, StoreStyleInAStyleWithoutAnyEntryCreatesItsSection) {
    S.StoreStyle();
    // With no file, Main and its StoredIndex come first and the Invisible section follows, since
    // new sections are appended at the end.
    EXPECT_EQ(ReadBytes(Path), "[Main]\r\nStoredIndex=0\r\n\r\n" + DefaultSection("Invisible"));
}

TEST_F(SettingsTest, RestoreStyleReturnsToTheStoredStyleAndLeavesTheOtherAlone) {
    const std::string styleOne = "[Style.One]\r\nPanel=  Odd , 9 \r\n";
    WriteBytes(Path, "[Main]\r\nStyleIndex=0\r\n\r\n[StyleList]\r\n0=Zero\r\n1=One\r\n\r\n" + styleOne);
    S.StoreStyle();
    S.SetStyleIndex(1);
    // Loading style One reads its loose Panel entry as Odd without rewriting it.
    EXPECT_EQ(S.GetPanel().Font().Name, "Odd");
    S.RestoreStyle();
    EXPECT_EQ(S.GetStyleIndex(), 0);
    EXPECT_EQ(S.GetStoredIndex(), 0);
    // The One section keeps its unnormalised bytes, and Zero's defaults stay where StoreStyle put
    // them.
    EXPECT_EQ(ReadBytes(Path),
              "[Main]\r\nStyleIndex=0\r\nStoredIndex=0\r\n\r\n[StyleList]\r\n0=Zero\r\n1=One\r\n\r\n" +
                  styleOne + "\r\n" + DefaultSection("Zero"));
}

TEST_F(SettingsTest, CancelledDialogKeepsSavesMadeInOtherStyles) {
    // The dialog's sequence: store on open, pick a style, edit, cancel.
    WriteBytes(Path, "[StyleList]\r\n0=Zero\r\n1=One\r\n");
    S.SetStyleIndex(1);
    S.StoreStyle();
    S.SetStyleIndex(0);
    TSettingsList& user = S.GetReplyUser();
    user.Font().Bold = true;
    user.Save();
    // Restore only moves the index back to the stored 1; the save made in style 0 stays in the
    // file.
    S.RestoreStyle();
    EXPECT_EQ(S.GetStyleIndex(), 1);
    EXPECT_EQ(S.GetStoredIndex(), 1);
    EXPECT_FALSE(S.GetReplyUser().Font().Bold);
    S.SetStyleIndex(0);
    EXPECT_TRUE(S.GetReplyUser().Font().Bold);
}

TEST_F(SettingsTest, StoreAndRestoreKeepTheRestOfTheFileByteForByte) {
    const std::string rest =
        "; Settings edited by hand\r\n"
        "[Main]\r\n"
        "StyleIndex = 1 \r\n"
        "Unknown=keep me\r\n"
        "; a comment inside\r\n"
        "\r\n"
        "\r\n"
        "[StyleList]\n"
        "0=Zero\n"
        "1=One\n"
        "[Extra]\r\n"
        "key with blanks = \"value\" \r\n"
        "\t[Style.One]\r\n"
        "Panel=Verdana,10,0,0,0,-2147483643,-2147483640\r\n"
        "Custom=\xC0\xC1\r\n";
    WriteBytes(Path, rest);
    S.StoreStyle();
    S.RestoreStyle();
    S.SetTeaching(true);
    const std::string entries = "PanelDialog=" + kDefaultEntry + "\r\nPanelReply=" + kDefaultEntry +
                                "\r\nReplyUser=" + kDefaultEntry + "\r\nReplySystem=" + kDefaultEntry +
                                "\r\nLog=" + kDefaultEntry + "\r\n";
    // Only these changes appear. The StyleIndex line keeps its key text, blank included, and gets
    // the bare value. StoredIndex and Teaching go after the last key of Main, before its comment
    // and blank lines. The tab-indented header still counts as One's section, so the five missing
    // entries follow Custom. LF-only lines and non-ASCII bytes stay as they were.
    EXPECT_EQ(ReadBytes(Path),
              "; Settings edited by hand\r\n"
              "[Main]\r\n"
              "StyleIndex =1\r\n"
              "Unknown=keep me\r\n"
              "StoredIndex=1\r\n"
              "Teaching=1\r\n"
              "; a comment inside\r\n"
              "\r\n"
              "\r\n"
              "[StyleList]\n"
              "0=Zero\n"
              "1=One\n"
              "[Extra]\r\n"
              "key with blanks = \"value\" \r\n"
              "\t[Style.One]\r\n"
              "Panel=Verdana,10,0,0,0,-2147483643,-2147483640\r\n"
              "Custom=\xC0\xC1\r\n" +
                  entries);
}

TEST_F(SettingsTest, RefusedWriteReachesTheCallerAndChangesNothing) {
    const std::string content = "[Main]\r\nTeaching=0\r\n";
    WriteBytes(Path, content);
    MakeReadOnly(Path);
    const std::function<void()> writes[] = {
        [&] { S.SetTeaching(true); },
        [&] { S.SetStyleIndex(2); },
        [&] { S.StoreStyle(); },
        [&] { S.RestoreStyle(); },
        [&] { S.GetLog().Save(); },
    };
    for (const auto& write : writes) {
        // Each writer must throw; ADD_FAILURE records a missing throw and lets the loop go on to
        // the next writer.
        try {
            write();
            ADD_FAILURE() << "no error";
        } catch (const EIniWriteError& e) {
            EXPECT_EQ(std::string(e.what()), "Unable to write to " + Path);
        }
    }
    // No writer changed a byte, and the store still names the same file.
    EXPECT_EQ(ReadBytes(Path), content);
    EXPECT_FALSE(S.GetTeaching());  // reading still works
    EXPECT_EQ(S.FileName(), Path);
}

TEST(IniFileNameFor, ReplacesOrAppendsTheExtension) {
    struct Case {
        const char* exe;
        const char* ini;
    };
    // Only the last dot of the last path part counts. Dots in folder names are ignored, a trailing
    // dot is replaced, and a leading dot as in .velmora is kept with .ini appended.
    const Case cases[] = {
        {"/opt/velmora/velmora", "/opt/velmora/velmora.ini"},
        {"/opt/velmora/velmora.exe", "/opt/velmora/velmora.ini"},
        {"/opt/v1.2/velmora", "/opt/v1.2/velmora.ini"},
        {"/opt/v1.2/run.bin.exe", "/opt/v1.2/run.bin.ini"},
        {"velmora", "velmora.ini"},
        {"velmora.", "velmora.ini"},
        {"/home/u/.velmora", "/home/u/.velmora.ini"},
    };
    for (const auto& c : cases) EXPECT_EQ(IniFileNameFor(c.exe), c.ini) << c.exe;
}

TEST(ResolveColor, GivesRgbForSystemAndPlainColours) {
    struct Case {
        std::int32_t color, rgb;
    };
    // Colours are 0x00BBGGRR. System colours resolve to fixed RGB values and an unknown system
    // index to 0, while a plain colour keeps its low three bytes, so -1 gives 0xFFFFFF.
    const Case cases[] = {
        {clWindow, 0xFFFFFF},
        {clWindowText, 0x000000},
        {clBtnFace, 0xF0F0F0},
        {SystemColor(24), 0xE1FFFF},         // tooltip background, pale yellow as 0x00BBGGRR
        {SystemColor(13), 0xFF9933},         // highlight
        {SystemColor(200), 0},               // unknown index
        {16447653, 16447653},
        {0x00FF0000, 0x00FF0000},            // pure blue
        {0x02123456, 0x00123456},            // high byte dropped
        {-1, 0x00FFFFFF},
    };
    for (const auto& c : cases) EXPECT_EQ(ResolveColor(c.color), c.rgb) << c.color;
    // These are the values files store, so they must not move.
    EXPECT_EQ(clWindow, -2147483643);
    EXPECT_EQ(clWindowText, -2147483640);
    // 16447653 is 0xFAF8A5, so its red channel, the low byte, is 0xA5; splitting the colour into
    // channels and rebuilding it gives the same number.
    EXPECT_EQ(MakeRgb(RedOf(16447653), GreenOf(16447653), BlueOf(16447653)), 16447653);
    EXPECT_EQ(RedOf(16447653), 0xA5);
}

// A quoted style name keeps its blanks ("0=\" Mine \""), so its section name
// does too; the file's own header reads trimmed. Before, such a section was
// never found again: every save appended one more copy of it and every load
// gave the defaults.
TEST_F(SettingsTest, StyleNameWithBlanksAroundFindsItsOwnSectionAgain) {
    // The quoted value keeps its blanks, which the assertion checks before anything else.
    WriteBytes(Path, "[StyleList]\r\n0=\" Mine \"\r\n");
    ASSERT_EQ(S.GetStyleName(), " Mine ");
    TSettingsList& log = S.GetLog();
    log.Font().Name = "Verdana";
    log.Save();
    EXPECT_EQ(S.GetLog().Font().Name, "Verdana");
    S.StoreStyle();
    S.StoreStyle();
    const std::string bytes = ReadBytes(Path);
    // Equal first and last positions mean the header appears at most once after two StoreStyle
    // calls; the load after this shows the section was found.
    EXPECT_EQ(bytes.find("[Style. Mine ]"), bytes.rfind("[Style. Mine ]")) << bytes;
    EXPECT_EQ(S.GetLog().Font().Name, "Verdana");
}
