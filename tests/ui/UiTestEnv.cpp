/*
 * Implements the conversation test environment and its helpers by swapping process-wide hooks and
 * undoing the swap in reverse order. The constructor clears the switches, installs the manual
 * clock and points the global Settings at a store it owns, keeping the earlier pointer.
 * TOtherGlobalSettings swaps only Settings for its lifetime. TScriptedRandom installs a generator
 * that reads its own vector.
 */
#include "UiTestEnv.h"

#include "engine/UHelper.h"
#include "platform/CodePages.h"
#include "platform/Params.h"
#include "platform/Random.h"
#include "settings/USettings.h"

namespace fs = std::filesystem;

TUiTestEnv::TUiTestEnv() {
    SetParams({});
    SetClock(&Clock);
    // Stack discipline: an environment made inside another one (a second
    // program run in one test) gives the outer one its store back.
    OuterSettings = Settings;
    OwnStore = std::make_unique<TSettings>(Dir.Path("velmora.ini"));
    Settings = OwnStore.get();
}

TUiTestEnv::~TUiTestEnv() {
    // The global goes back to the outer store before OwnStore is freed, so Settings never points
    // at a destroyed store.
    Settings = OuterSettings;
    OwnStore.reset();
    SetClock(nullptr);
    SetParams({});
}

std::string TUiTestEnv::Path(const std::string& name) const { return Dir.Path(name); }

void TUiTestEnv::Write(const std::string& name, const std::string& bytes) const { Dir.Write(name, bytes); }

std::string TUiTestEnv::Read(const std::string& name) const { return Dir.Read(name); }

void TUiTestEnv::Block(const std::string& name) const {
    // Removing first lets create_directories put a folder where a file stood; Unblock's remove_all
    // then takes the folder and anything inside it.
    fs::remove(Dir.Path(name));
    fs::create_directories(Dir.Path(name));
}
void TUiTestEnv::Unblock(const std::string& name) const { fs::remove_all(Dir.Path(name)); }

TOtherGlobalSettings::TOtherGlobalSettings(const std::string& iniPath)
    : Own(std::make_unique<TSettings>(iniPath)), Kept(Settings) {
    Settings = Own.get();
}

TOtherGlobalSettings::~TOtherGlobalSettings() { Settings = Kept; }

TScriptedRandom::TScriptedRandom(std::vector<double> values) : Values(std::move(values)) {
    // The lambda captures this, so the destructor must clear the source before Values goes away;
    // once Values runs out, every call yields 0.5.
    SetRandomSource([this] { return Next < Values.size() ? Values[Next++] : 0.5; });
}

TScriptedRandom::~TScriptedRandom() { SetRandomSource({}); }

std::string Win(const std::string& utf8) { return Utf8ToCp1251(utf8); }
std::string Dos(const std::string& utf8) { return Utf8ToCp866(utf8); }
