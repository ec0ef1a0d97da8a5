/*
 * Keeps the program's options and colour styles in an ini file through TIniFile, reading or
 * writing the file on each call instead of keeping copies. TSettings owns the file and six
 * TSettingsList elements that each hold a reference to it, so the file member must be built before
 * them and destroyed after them. An element's getter first sets its StyleName from the
 * "StyleIndex" in "Main" and the matching name in "StyleList", then loads its entry, so callers
 * see the current style. Save writes the entry back as seven comma-separated fields.
 */
#include "settings/USettings.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/CommaText.h"
#include "platform/IniFile.h"

TSettings* Settings = nullptr;

namespace {
const char* const kMain = "Main";
const char* const kStyleList = "StyleList";
const char* const kStylePrefix = "Style.";
const char* const kWindow = "Window";

// What a missing field of an entry stands for, field by field; "" where the
// default is taken when the field is not an integer.
const char* const kFieldDefaults[7] = {"MS Sans Serif", "10", "0", "0", "0", "", ""};

// Falls back to def whenever TryStrToInt fails. This is how the empty default fields of
// kFieldDefaults turn into the colour defaults passed in by Load.
std::int32_t IntOr(const std::string& field, std::int32_t def) {
    std::int32_t v = 0;
    return TryStrToInt(field, v) ? v : def;
}

// Only an integer equal to 1 turns a flag on: "1" is on, while "2" and "" are off.
bool IsOne(const std::string& field) { return IntOr(field, 0) == 1; }

// Forces a value into 0..2: -1 gives 0 and 7 gives 2.
int Clamp02(int value) { return std::max(0, std::min(value, 2)); }
}  // namespace

// ---- TSettingsList ---------------------------------------------------------

TSettingsList::TSettingsList(TIniFile& iniFile, std::string elementName)
    : Color(clWindow), StyleName("Undefined"), ElementName(std::move(elementName)), IniFile(iniFile) {}

TSettingsList::~TSettingsList() = default;

TFont& TSettingsList::Font() { return FontValue; }
const TFont& TSettingsList::Font() const { return FontValue; }

void TSettingsList::Load() {
    // Short entries are padded with the defaults for the missing positions. "Arial,12" becomes
    // Arial, 12, 0, 0, 0 and two empty colours, which then read as clWindow and clWindowText.
    std::vector<std::string> fields =
        SplitCommaText(IniFile.ReadString(kStylePrefix + StyleName, ElementName, ""));
    while (fields.size() < 7) fields.emplace_back(kFieldDefaults[fields.size()]);

    // The element object is reused across styles, so an empty name keeps the font name of
    // whichever style was loaded before.
    if (!fields[0].empty()) FontValue.Name = fields[0];
    FontValue.Size = IntOr(fields[1], 10);
    FontValue.Bold = IsOne(fields[2]);
    FontValue.Italic = IsOne(fields[3]);
    FontValue.Underline = IsOne(fields[4]);
    Color = IntOr(fields[5], clWindow);
    FontValue.Color = IntOr(fields[6], clWindowText);
}

void TSettingsList::Save() {
    const auto flag = [](bool on) { return std::string(on ? "1" : "0"); };
    // Colours go out through std::to_string of the signed value, so a system colour is written as
    // a negative number and IntOr reads it back unchanged.
    const std::vector<std::string> fields = {
        FontValue.Name,          std::to_string(FontValue.Size), flag(FontValue.Bold),
        flag(FontValue.Italic),  flag(FontValue.Underline),      std::to_string(Color),
        std::to_string(FontValue.Color),
    };
    IniFile.WriteString(kStylePrefix + StyleName, ElementName, JoinCommaText(fields));
}

// ---- TSettings -------------------------------------------------------------

TSettings::TSettings(std::string iniFileName)
    : IniFile(std::make_unique<TIniFile>(iniFileName)),
      Panel(std::make_unique<TSettingsList>(*IniFile, "Panel")),
      PanelDialog(std::make_unique<TSettingsList>(*IniFile, "PanelDialog")),
      PanelReply(std::make_unique<TSettingsList>(*IniFile, "PanelReply")),
      ReplyUser(std::make_unique<TSettingsList>(*IniFile, "ReplyUser")),
      ReplySystem(std::make_unique<TSettingsList>(*IniFile, "ReplySystem")),
      Log(std::make_unique<TSettingsList>(*IniFile, "Log")) {}

// The members go in reverse order: the six elements, then the file.
TSettings::~TSettings() = default;

const std::string& TSettings::FileName() const { return IniFile->FileName(); }

int TSettings::GetStyleIndex() { return IniFile->ReadInteger(kMain, "StyleIndex", 0); }
void TSettings::SetStyleIndex(int index) { IniFile->WriteInteger(kMain, "StyleIndex", index); }

int TSettings::GetStoredIndex() { return IniFile->ReadInteger(kMain, "StoredIndex", 0); }
void TSettings::SetStoredIndex(int index) { IniFile->WriteInteger(kMain, "StoredIndex", index); }

bool TSettings::GetTeaching() { return IniFile->ReadBool(kMain, "Teaching", false); }
void TSettings::SetTeaching(bool on) { IniFile->WriteBool(kMain, "Teaching", on); }

int TSettings::GetTeachingOnStart() { return Clamp02(IniFile->ReadInteger(kMain, "TeachingOnStart", 2)); }
void TSettings::SetTeachingOnStart(int mode) { IniFile->WriteInteger(kMain, "TeachingOnStart", Clamp02(mode)); }

int TSettings::GetReplyOutputMethod() { return Clamp02(IniFile->ReadInteger(kMain, "ReplyOutputMethod", 2)); }
void TSettings::SetReplyOutputMethod(int method) {
    IniFile->WriteInteger(kMain, "ReplyOutputMethod", Clamp02(method));
}

std::optional<std::int32_t> TSettings::GetWindowValue(const std::string& key) {
    std::int32_t v = 0;
    if (!IniFile->ValueExists(kWindow, key) || !TryStrToInt(IniFile->ReadString(kWindow, key, ""), v))
        return std::nullopt;
    return v;
}

void TSettings::SetWindowValue(const std::string& key, std::int32_t value) {
    // A missing or non-integer key gives nullopt, which differs from every value, so it is always
    // written.
    if (GetWindowValue(key) != value) IniFile->WriteInteger(kWindow, key, value);
}

bool TSettings::GetShowNickNames() { return IniFile->ReadBool(kMain, "ShowNickNames", false); }
void TSettings::SetShowNickNames(bool on) { IniFile->WriteBool(kMain, "ShowNickNames", on); }
bool TSettings::GetFittingRules() { return IniFile->ReadBool(kMain, "FittingRules", false); }
void TSettings::SetFittingRules(bool on) { IniFile->WriteBool(kMain, "FittingRules", on); }

int TSettings::StyleCount() { return static_cast<int>(IniFile->ReadSection(kStyleList).size()); }

std::string TSettings::GetStyleName() {
    return IniFile->ReadString(kStyleList, std::to_string(GetStyleIndex()), "Invisible");
}

bool TSettings::IsWritableStyleName(const std::string& name) {
    // The length 4 is needed for the NUL to be part of the search set; a string built from the
    // literal alone would end before it.
    return name.find_first_of(std::string("]\r\n\0", 4)) == std::string::npos;
}

// StyleName is set before Load so the entry comes from the current style's section; each call
// reads the style index and name again.
TSettingsList& TSettings::Fresh(TSettingsList& element) {
    element.StyleName = GetStyleName();
    element.Load();
    return element;
}

TSettingsList& TSettings::GetPanel() { return Fresh(*Panel); }
TSettingsList& TSettings::GetPanelDialog() { return Fresh(*PanelDialog); }
TSettingsList& TSettings::GetPanelReply() { return Fresh(*PanelReply); }
TSettingsList& TSettings::GetReplyUser() { return Fresh(*ReplyUser); }
TSettingsList& TSettings::GetReplySystem() { return Fresh(*ReplySystem); }
TSettingsList& TSettings::GetLog() { return Fresh(*Log); }

// Each element is loaded and then saved in turn; an EIniWriteError from one save leaves the later
// elements unwritten.
void TSettings::RewriteCurrentStyle() {
    GetPanel().Save();
    GetPanelDialog().Save();
    GetPanelReply().Save();
    GetReplyUser().Save();
    GetReplySystem().Save();
    GetLog().Save();
}

void TSettings::StoreStyle() {
    SetStoredIndex(GetStyleIndex());
    RewriteCurrentStyle();
}

// The index is set first, so the six getters load and save the restored style rather than the
// previous one.
void TSettings::RestoreStyle() {
    SetStyleIndex(GetStoredIndex());
    RewriteCurrentStyle();
}

// ---- file name -------------------------------------------------------------

std::string IniFileNameFor(const std::string& exePath) {
    std::filesystem::path p(exePath);
    p.replace_extension(".ini");
    return p.string();
}
