#pragma once
// The settings store: every option and colour style lives in the ini file
// beside the executable. Nothing is cached: every getter reads the file and
// every setter writes it at once.
#include <cstdint>
#include <memory>
#include <string>

// A font as the settings keep it; the windows turn it into a QFont.
struct TFont {
    std::string Name;
    int Size = 10;  // points
    bool Bold = false, Italic = false, Underline = false;
    std::int32_t Color = 0;  // 0x00BBGGRR, or 0x80000000 + system colour index
};

class TIniFile;

// The font and background colour of one screen element in one style.
class TSettingsList {
public:
    TSettingsList(TIniFile& iniFile, std::string elementName);
    ~TSettingsList();
    TFont& Font();
    std::int32_t Color;
    std::string StyleName;
    const std::string ElementName;
    void Load();  // reads the entry of ElementName in style StyleName
    void Save();  // writes Font and Color as that entry

private:
    TIniFile& IniFile;
    TFont FontValue;
};

class TSettings {
public:
    explicit TSettings(std::string iniFileName);  // opens nothing
    ~TSettings();
    int GetStyleIndex();  void SetStyleIndex(int);
    int GetStoredIndex(); void SetStoredIndex(int);
    bool GetTeaching();   void SetTeaching(bool);
    int GetTeachingOnStart();   void SetTeachingOnStart(int);
    int GetReplyOutputMethod(); void SetReplyOutputMethod(int);
    bool GetShowNickNames();    void SetShowNickNames(bool);
    int StyleCount();  std::string GetStyleName();
    TSettingsList& GetPanel();  TSettingsList& GetPanelDialog(); TSettingsList& GetPanelReply();
    TSettingsList& GetReplyUser(); TSettingsList& GetReplySystem(); TSettingsList& GetLog();
    void StoreStyle(); void RestoreStyle();

private:
    std::unique_ptr<TIniFile> IniFile;
    std::unique_ptr<TSettingsList> Panel, PanelDialog, PanelReply, ReplyUser, ReplySystem, Log;
};

extern TSettings* Settings;
