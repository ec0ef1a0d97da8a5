#pragma once
// What every conversation test stands on: a temporary folder that is the
// current directory (the program opens its files by bare name), a fresh
// settings store over an ini file inside it (Store(), which the tests pass to
// the windows and the turn cycle; the global Settings points at it as well,
// for the tests' own reads), a manual clock (no test waits)
// and no command-line switches. All of it is undone by the destructor.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "support/TestFiles.h"

class TSettings;

class TUiTestEnv {
public:
    TUiTestEnv();
    ~TUiTestEnv();
    TUiTestEnv(const TUiTestEnv&) = delete;
    TUiTestEnv& operator=(const TUiTestEnv&) = delete;

    std::string Path(const std::string& name) const;
    void Write(const std::string& name, const std::string& bytes) const;
    std::string Read(const std::string& name) const;  // "" when missing
    // Replaces name by a folder, so that opening it as a file fails (also
    // for root); Unblock removes the folder again.
    void Block(const std::string& name) const;
    void Unblock(const std::string& name) const;

    TSettings& Store() const { return *OwnStore; }

    TManualClock Clock;

private:
    TTempDir Dir;  // the current directory while the environment stands
    std::unique_ptr<TSettings> OwnStore;
    TSettings* OuterSettings = nullptr;
};

// For its life, points the global Settings at a store of its own over
// another ini file, so that a test can tell the store an object was given
// from the global one.
class TOtherGlobalSettings {
public:
    explicit TOtherGlobalSettings(const std::string& iniPath);
    ~TOtherGlobalSettings();
    TOtherGlobalSettings(const TOtherGlobalSettings&) = delete;
    TOtherGlobalSettings& operator=(const TOtherGlobalSettings&) = delete;

    TSettings& Store() const { return *Own; }

private:
    std::unique_ptr<TSettings> Own;
    TSettings* Kept;
};

// Scripts the generator: Random() returns the values in order (then 0.5
// forever). Random(n) is floor(value * n), so Pick(k, n) makes Random(n) == k.
class TScriptedRandom {
public:
    explicit TScriptedRandom(std::vector<double> values = {});
    ~TScriptedRandom();
    void Push(double value) { Values.push_back(value); }
    static double Pick(int k, int n) { return (k + 0.5) / n; }
    std::size_t Used() const { return Next; }

private:
    std::vector<double> Values;
    std::size_t Next = 0;
};

// UTF-8 text as Windows-1251 / CP866 bytes, for readable expectations.
std::string Win(const std::string& utf8);
std::string Dos(const std::string& utf8);
