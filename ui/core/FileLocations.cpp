/*
 * LocateFiles decides the mode and fills a TFileLocations by looking only at which files exist and
 * whether the executable's folder is writable. PrepareFiles then acts on that result: it makes the
 * folders, copies the default settings, collects Russian notices and removes stale temporaries.
 * LocationsText and LocationsTextRu format the same result through one shared Describe. Search
 * lists are built with AddOnce, so each place appears once and in order, and FirstFile picks the
 * first existing file from them.
 */
#include "ui/core/FileLocations.h"

#include <exception>

#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "platform/ReplaceFile.h"
#include "settings/USettings.h"
#include "ui/core/Unanswered.h"

namespace {
const char* const kFolder = "velmora";
const char* const kIni = "velmora.ini";
const char* const kSystemMemory = "Chat.mem";
const char* const kUserMemory = "User.mem";
const char* const kLog = "Chat.log";

std::string Join(const std::string& dir, const std::string& name) { return JoinPath(dir, name); }

// A linear search keeps the first position of a duplicate, so a place reached twice (for instance
// an XDG_DATA_DIRS entry equal to the prefix's share folder) is looked at once, at its earlier
// rank.
void AddOnce(std::vector<std::string>& list, const std::string& item) {
    for (const std::string& s : list)
        if (s == item) return;
    list.push_back(item);
}

// The first regular file of the places, or the first place when none is.
std::string FirstFile(const std::vector<std::string>& places, bool& found) {
    for (const std::string& p : places)
        if (FileExists(p)) {
            found = true;
            return p;
        }
    // When nothing exists, an empty list gives "" and any other list gives its first place, so a
    // message can still name a path; callers decide whether to keep it.
    found = false;
    return places.empty() ? std::string() : places.front();
}

std::string Listed(const std::vector<std::string>& places) {
    std::string text;
    for (const std::string& p : places) text += (text.empty() ? "" : ", ") + p;
    return text;
}

// Why the default settings cannot serve as the start of a person's
// settings, or "" when they can.
std::string DefaultIniProblem(const std::string& path) {
    try {
        // Any exception, from reading or from parsing, becomes the problem text through its
        // what().
        ReadWholeFile(path);
        const TIniFile ini(path);
        // Either section is enough; only a file with neither is refused.
        if (!ini.SectionExists("Main") && !ini.SectionExists("StyleList"))
            return "в нём нет разделов [Main] и [StyleList]";
        return {};
    } catch (const std::exception& e) {
        return e.what();
    }
}

// Writes the bytes as a new file at target, whole or not at all; an
// existing target (another instance's copy) is kept. Returns "" or the
// system's reason for the failure.
std::string CreateWhole(const std::string& target, const std::string& bytes) {
    try {
        CreateFileWhole(target, bytes);
        return {};
    } catch (const EFileError& e) {
        return e.Reason();
    }
}

void CopyDefaultSettings(const TFileLocations& files, TPreparedFiles& prepared) {
    // An existing settings file is never replaced, so the copy happens only while none exists yet.
    if (FileExists(files.IniFile)) return;
    const std::string builtIn = " Работаю со встроенными настройками.";
    if (files.DefaultIni.empty()) {
        prepared.Notices.push_back("Не найдены настройки по умолчанию (искал: " + Listed(files.DefaultIniSearched) +
                                   ")." + builtIn);
        return;
    }
    if (const std::string problem = DefaultIniProblem(files.DefaultIni); !problem.empty()) {
        prepared.Notices.push_back("Настройки по умолчанию " + files.DefaultIni + " не годятся: " + problem + "." +
                                   builtIn);
        return;
    }
    std::string bytes;
    try {
        bytes = ReadWholeFile(files.DefaultIni);
    } catch (const std::exception& e) {
        prepared.Notices.push_back(std::string(e.what()) + "." + builtIn);
        return;
    }
    // A failure to create leaves the program on its built-in settings for this run; only the
    // notice records it.
    if (const std::string error = CreateWhole(files.IniFile, bytes); !error.empty())
        prepared.Notices.push_back("Не удалось создать файл настроек " + files.IniFile + ": " + error + "." + builtIn);
}
}  // namespace

bool IsPortableFolder(const std::string& exePath) {
    return FileExists(IniFileNameFor(exePath)) && IsWritableFolder(ExtractFileDir(exePath));
}

TFileLocations LocateFiles(const std::string& exePath, const std::string& currentDir, bool portable,
                           const TBaseDirs& base) {
    TFileLocations files;
    const std::string exeDir = ExtractFileDir(exePath);
    files.ProgramDir = exeDir;
    const bool iniBeside = FileExists(IniFileNameFor(exePath));
    // The --portable flag wins on its own. Without it, an ini beside a read-only folder gives
    // ReadOnlyCopy, and no ini gives Installed even in a writable folder.
    if (portable || (iniBeside && IsWritableFolder(exeDir))) {
        files.Mode = TFileMode::Portable;
        files.IniFile = IniFileNameFor(exePath);
        files.UserMemory = Join(currentDir, kUserMemory);
        files.Log = Join(currentDir, kLog);
        // Current folder first, then the executable's; when both are the same folder, AddOnce
        // keeps one entry.
        AddOnce(files.MemorySearched, Join(currentDir, kSystemMemory));
        AddOnce(files.MemorySearched, Join(exeDir, kSystemMemory));
    } else {
        files.Mode = iniBeside ? TFileMode::ReadOnlyCopy : TFileMode::Installed;
        files.ConfigDir = Join(base.ConfigHome, base.Folder);
        files.DataDir = Join(base.DataHome, base.Folder);
        files.IniFile = Join(files.ConfigDir, kIni);
        files.UserMemory = Join(files.DataDir, kUserMemory);
        files.Log = Join(files.DataDir, kLog);
        // Inside this branch, iniBeside means the read-only copy.
        if (iniBeside) {
            // The copy's own files come first: it was unpacked with them.
            AddOnce(files.MemorySearched, Join(exeDir, kSystemMemory));
            AddOnce(files.DefaultIniSearched, IniFileNameFor(exePath));
        }
        std::vector<std::string> shipped;
        for (const std::string& dir : base.DataDirs) AddOnce(shipped, Join(dir, kFolder));
        // The executable's folder's parent is taken as the prefix: /opt/x/bin/velmora gives
        // /opt/x/share/velmora.
        AddOnce(shipped, Join(Join(ExtractFileDir(exeDir), "share"), kFolder));
        // The person's own Chat.mem ranks after a read-only copy's but before every shipped one.
        AddOnce(files.MemorySearched, Join(files.DataDir, kSystemMemory));
        // Each shipped folder gives a memory candidate and a default-settings candidate, in the
        // same order.
        for (const std::string& dir : shipped) {
            AddOnce(files.MemorySearched, Join(dir, kSystemMemory));
            AddOnce(files.DefaultIniSearched, Join(dir, kIni));
        }
        bool found = false;
        files.DefaultIni = FirstFile(files.DefaultIniSearched, found);
        // Unlike SystemMemory, DefaultIni is left empty when nothing was found, which
        // CopyDefaultSettings reads as "not found".
        if (!found) files.DefaultIni.clear();
    }
    // FirstFile sets SystemMemoryFound through its reference argument.
    files.SystemMemory = FirstFile(files.MemorySearched, files.SystemMemoryFound);
    return files;
}

TPreparedFiles PrepareFiles(const TFileLocations& files) {
    TPreparedFiles prepared;
    // Portable mode makes no folders and copies no settings; ConfigDir and DataDir stay empty
    // there.
    if (files.Mode != TFileMode::Portable) {
        // The settings copy is tried only when the settings folder exists or could be made.
        if (const std::string error = MakeFolder(files.ConfigDir); !error.empty())
            prepared.Notices.push_back("Не удалось создать папку настроек " + files.ConfigDir + ": " + error +
                                       ". Работаю со встроенными настройками.");
        else
            CopyDefaultSettings(files, prepared);
        // Only a failure of the data folder turns personal files off; a settings-folder failure
        // affects only the settings.
        if (const std::string error = MakeFolder(files.DataDir); !error.empty()) {
            prepared.Notices.push_back("Не удалось создать папку " + files.DataDir + ": " + error +
                                       ". Журнал и обучение отключены до следующего запуска.");
            prepared.PersonalFilesWritable = false;
            prepared.NotWritableReason = files.DataDir + ": " + error;
        }
    }
    if (files.Mode == TFileMode::ReadOnlyCopy)
        prepared.Notices.push_back("Папка программы " + files.ProgramDir +
                                   " закрыта для записи: настройки хранятся в " + files.ConfigDir +
                                   ", выученное и журнал - в " + files.DataDir + ".");
    if (!files.SystemMemoryFound)
        prepared.Notices.push_back("Не найдена память Chat.mem (искал: " + Listed(files.MemorySearched) +
                                   "). Без неё отвечаю только тем, чему научился.");
    else if (std::uint64_t size = 0; FileSizeOf(files.SystemMemory, size) && size == 0)
        prepared.Notices.push_back("Память " + files.SystemMemory +
                                   " пуста (0 байт). Без неё отвечаю только тем, чему научился.");
    // Temporaries beside User.mem and the unanswered file are removed only when their folder is
    // usable; those of the ini are removed in every case.
    if (prepared.PersonalFilesWritable) {
        RemoveStaleTemporaries(files.UserMemory);
        RemoveStaleTemporaries(UnansweredFileFor(files.Log));
    }
    RemoveStaleTemporaries(files.IniFile);
    return prepared;
}

namespace {
struct TLabels {
    const char *Portable, *ReadOnlyCopy, *Installed, *Mode, *Ini, *System, *NotFound, *User, *Log;
};

std::string Describe(const TFileLocations& files, const TLabels& l) {
    const char* mode = files.Mode == TFileMode::Portable       ? l.Portable
                       : files.Mode == TFileMode::ReadOnlyCopy ? l.ReadOnlyCopy
                                                               : l.Installed;
    std::string text = std::string(l.Mode) + mode + "\n";
    text += std::string(l.Ini) + files.IniFile + "\n";
    // The not-found label follows the path, which is then the first place searched.
    text += std::string(l.System) + files.SystemMemory + (files.SystemMemoryFound ? "" : l.NotFound) + "\n";
    text += std::string(l.User) + files.UserMemory + "\n";
    text += std::string(l.Log) + files.Log + "\n";
    return text;
}
}  // namespace

std::string LocationsText(const TFileLocations& files) {
    return Describe(files, {"portable", "read-only copy (the program's folder cannot be written to)", "installed", "Mode: ", "  settings:         ", "  shipped memory:   ",
                            " (not found)", "  learned memory:   ", "  conversation log: "});
}

std::string LocationsTextRu(const TFileLocations& files) {
    return Describe(files, {"переносной", "переносной, папка программы закрыта для записи", "установленный", "Режим: ", "Настройки: ", "Память: ",
                            " (не найдена)", "Выученное: ", "Журнал: "});
}
