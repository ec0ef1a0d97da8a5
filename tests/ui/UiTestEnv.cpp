#include "UiTestEnv.h"

#include <fstream>
#include <random>
#include <sstream>

#include "engine/UHelper.h"
#include "platform/CodePages.h"
#include "platform/Params.h"
#include "platform/Random.h"
#include "settings/USettings.h"

namespace fs = std::filesystem;

TUiTestEnv::TUiTestEnv() {
    std::random_device rd;
    Dir = fs::temp_directory_path() / ("velmora-ui-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(Dir);
    OldCwd = fs::current_path();
    fs::current_path(Dir);
    SetParams({});
    SetClock(&Clock);
    // Stack discipline: an environment made inside another one (a second
    // program run in one test) gives the outer one its store back.
    OuterSettings = Settings;
    Settings = new TSettings((Dir / "velmora.ini").string());
}

TUiTestEnv::~TUiTestEnv() {
    delete Settings;
    Settings = OuterSettings;
    SetClock(nullptr);
    SetParams({});
    std::error_code ec;
    fs::current_path(OldCwd, ec);
    fs::remove_all(Dir, ec);
}

std::string TUiTestEnv::Path(const std::string& name) const { return (Dir / name).string(); }

void TUiTestEnv::Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(Dir / name, std::ios::binary) << bytes;
}

std::string TUiTestEnv::Read(const std::string& name) const {
    std::ifstream in(Dir / name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void TUiTestEnv::Block(const std::string& name) const {
    fs::remove(Dir / name);
    fs::create_directories(Dir / name);
}
void TUiTestEnv::Unblock(const std::string& name) const { fs::remove_all(Dir / name); }

TScriptedRandom::TScriptedRandom(std::vector<double> values) : Values(std::move(values)) {
    SetRandomSource([this] { return Next < Values.size() ? Values[Next++] : 0.5; });
}

TScriptedRandom::~TScriptedRandom() { SetRandomSource({}); }

std::string Win(const std::string& utf8) { return Utf8ToCp1251(utf8); }
std::string Dos(const std::string& utf8) { return Utf8ToCp866(utf8); }
