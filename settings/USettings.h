#pragma once
// The settings store: every option and colour style lives in the ini file
// beside the executable. Nothing is cached: every getter reads the file and
// every setter writes it at once, so the file is the state. A write that the
// file system refuses throws EIniWriteError ("Unable to write to <path>")
// and leaves the file as it was; nothing here catches it.
//
// File layout: section "Main" holds the options, section "StyleList" maps
// style indexes ("0", "1", ...) to style names, and section "Style." + name
// holds the six element entries of a style, each a comma text of seven
// fields: font name, size in points, bold, italic, underline ("1"/"0"),
// background colour and text colour (signed decimal), e.g.
//     ReplySystem=Verdana,10,1,0,0,16447653,8388608
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "settings/SystemColors.h"

// A font as the settings keep it; the windows turn it into a QFont. A fresh
// font carries the desktop's default attributes.
struct TFont {
    std::string Name = "DejaVu Sans";
    int Size = 10;  // points
    bool Bold = false, Italic = false, Underline = false;
    std::int32_t Color = clWindowText;  // 0x00BBGGRR, or a system colour
};

class TIniFile;

// The font and background colour of one screen element in one style: the
// entry of key ElementName in section "Style." + StyleName.
class TSettingsList {
public:
    // Remembers the file (not owned; must outlive this object) and the key.
    // StyleName starts as "Undefined", Font as a fresh TFont, Color as
    // clWindow. Reads nothing.
    TSettingsList(TIniFile& iniFile, std::string elementName);
    TSettingsList(const TSettingsList&) = delete;
    TSettingsList& operator=(const TSettingsList&) = delete;
    ~TSettingsList();

    // The font itself; callers read and change it in place.
    TFont& Font();
    const TFont& Font() const;
    std::int32_t Color;      // background
    std::string StyleName;   // set by the store right before every Load
    const std::string ElementName;

    // Reads the entry and sets Font and Color from it. A missing file,
    // section or key reads as an empty entry. Fields, missing ones taking
    // the default in brackets: name ("MS Sans Serif"; an empty name leaves
    // Font.Name as it was), size (10 when not an integer), bold, italic and
    // underline (on only for the integer 1), background (clWindow when not
    // an integer), text colour (clWindowText when not an integer). Fields
    // after the seventh are ignored. Never throws for file content.
    void Load();
    // Writes Font and Color as the entry in normal form: all seven fields,
    // integers in decimal, flags "1"/"0", a name with a blank, comma or quote
    // in quotes. Creates the file, section and key when missing. Throws
    // EIniWriteError when the write is refused.
    void Save();

private:
    TIniFile& IniFile;
    TFont FontValue;
};

class TSettings {
public:
    // Fixes the file name (made absolute now); opens and creates nothing.
    explicit TSettings(std::string iniFileName);
    TSettings(const TSettings&) = delete;
    TSettings& operator=(const TSettings&) = delete;
    ~TSettings();

    // The full path of the settings file.
    const std::string& FileName() const;

    // "Main" options. Reads give the default (in brackets) for a missing
    // key or a value that is not a whole 32-bit integer; booleans are true
    // for any integer but 0 and are written "1"/"0".
    int GetStyleIndex();  void SetStyleIndex(int);    // "StyleIndex" (0), never clamped
    int GetStoredIndex(); void SetStoredIndex(int);   // "StoredIndex" (0), never clamped
    bool GetTeaching();   void SetTeaching(bool);     // "Teaching" (false)
    // "TeachingOnStart" (2): 0 switch teaching on, 1 off, 2 leave it.
    // Clamped to 0..2 on reading and on writing.
    int GetTeachingOnStart();   void SetTeachingOnStart(int);
    // "ReplyOutputMethod" (2): 0 typing, 1 running line, 2 at once.
    // Clamped to 0..2 on reading and on writing.
    int GetReplyOutputMethod(); void SetReplyOutputMethod(int);
    bool GetShowNickNames();    void SetShowNickNames(bool);  // "ShowNickNames" (false)
    // "FittingRules" (false): the engine chooses replies by the fitting
    // rules (engine/reply/UFittingRules.h) instead of the classic ones. The
    // shipped ini switches them on; a file without the key keeps the classic.
    bool GetFittingRules();     void SetFittingRules(bool);

    // Section "Window": where the person left the windows (positions and
    // sizes in pixels, keys named by the windows). A missing key or one that
    // is not a whole 32-bit integer reads as nullopt.
    std::optional<std::int32_t> GetWindowValue(const std::string& key);
    // Writes the key, unless it already holds the value: an unchanged window
    // never rewrites the file. Throws EIniWriteError like every setter.
    void SetWindowValue(const std::string& key, std::int32_t value);

    // The number of keys in "StyleList", whatever their names.
    int StyleCount();
    // The value of key GetStyleIndex() (in decimal, so -1 is "-1") in
    // "StyleList", or "Invisible" when that key is missing.
    std::string GetStyleName();
    // Whether a style of this name can be written: its section
    // "Style.<name>" may hold no ']' (the ini file would read the section's
    // name as ending there), no line break and no NUL. A hand-edited name
    // can break this; such a style can be read but never stored.
    static bool IsWritableStyleName(const std::string& name);

    // The element of that key, with StyleName set to GetStyleName() and
    // freshly loaded. The same object every time for a key; the store owns
    // it. Unsaved changes to it are lost at the next call of its getter.
    TSettingsList& GetPanel();  TSettingsList& GetPanelDialog(); TSettingsList& GetPanelReply();
    TSettingsList& GetReplyUser(); TSettingsList& GetReplySystem(); TSettingsList& GetLog();

    // Remembers the current style index in "StoredIndex", then loads and
    // saves the six elements of the current style (missing entries are
    // written with defaults, present ones rewritten in normal form).
    void StoreStyle();
    // Sets "StyleIndex" back to "StoredIndex", then loads and saves the six
    // elements of that style. Entries of other styles are not touched.
    void RestoreStyle();

private:
    TSettingsList& Fresh(TSettingsList& element);
    void RewriteCurrentStyle();

    std::unique_ptr<TIniFile> IniFile;
    std::unique_ptr<TSettingsList> Panel, PanelDialog, PanelReply, ReplyUser, ReplySystem, Log;
};

// The one settings store of the program: null until the program entry
// creates it (before any window) and after it frees it at shutdown. Only the
// program entry uses it: it passes the store by reference to the windows,
// the dialogs and the turn cycle.
extern TSettings* Settings;

// The settings file of an executable: its path with the extension of the
// file name replaced by ".ini", or ".ini" appended when the name has none
// ("/opt/velmora/velmora" -> "/opt/velmora/velmora.ini", "a.b/run.exe" ->
// "a.b/run.ini"; dots in folder names and a leading dot do not count).
std::string IniFileNameFor(const std::string& exePath);
