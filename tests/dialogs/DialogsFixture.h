#pragma once
// Shared set-up of the dialog tests: a QApplication on the offscreen
// platform, a temporary folder that is also the current folder, and a
// settings store over an ini file inside it (Store(), which the tests pass to
// the dialogs; the global Settings points at it as well, for the tests' own
// reads).
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>
#include <string>

#include "platform/IniFile.h"
#include "settings/USettings.h"

class DialogsFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the ini file from UTF-8 text (stored as Windows-1251 bytes).
    void WriteIni(const std::string& utf8);
    // The ini file's bytes.
    std::string IniBytes() const;
    // The value of a key; section and value in UTF-8, "<missing>" when absent.
    std::string Ini(const std::string& section, const std::string& key) const;
    // The keys of a section, in file order (UTF-8).
    std::vector<std::string> IniKeys(const std::string& section) const;
    // Writes a file in the temporary folder.
    void WriteFile(const std::string& name, const std::string& bytes) const;

    TSettings& Store() const { return *OwnStore; }
    // Points the global Settings at a second store, over "global.ini" in the
    // folder, until the test ends: a test can then tell the store a dialog
    // was given from the global one.
    TSettings& OtherGlobalStore();

    std::string Dir;      // the temporary folder (current folder during a test)
    std::string IniPath;  // Dir + "/velmora.ini"

private:
    std::unique_ptr<QTemporaryDir> Temp;
    std::unique_ptr<TSettings> OwnStore;
    std::unique_ptr<TSettings> OtherStore;
    std::string OldCurrent;
};

// Two styles as installed: "Свой" (index 0) and "Золото и Бирюза" (index 1),
// each with all six entries, "Свой" current.
extern const char* const TwoStylesIni;
