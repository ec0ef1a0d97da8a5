#include "platform/IniFile.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/CodePages.h"
#include "platform/CommaText.h"
#include "platform/Errors.h"
#include "platform/FileCalls.h"
#include "platform/Files.h"

namespace {

// ---- names -----------------------------------------------------------------

// Windows-1251 byte -> its lower-case letter (itself when it is no capital).
const std::array<unsigned char, 256>& LowerTable() {
    static const std::array<unsigned char, 256> table = [] {
        std::array<unsigned char, 256> t{};
        for (int b = 0; b < 256; ++b) {
            char32_t u = Cp1251ToUnicode(static_cast<unsigned char>(b));
            if (u >= U'A' && u <= U'Z') u += 0x20;
            else if (u >= 0x0410 && u <= 0x042F) u += 0x20;  // А..Я
            else if (u >= 0x0400 && u <= 0x040F) u += 0x50;  // Ё, Ђ, Є, І, Ї, Ў ...
            else if (u == 0x0490) u = 0x0491;                 // Ґ
            const int lower = UnicodeToCp1251(u);
            t[static_cast<std::size_t>(b)] = static_cast<unsigned char>(lower >= 0 ? lower : b);
        }
        return t;
    }();
    return table;
}

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

// [begin, end) of s without spaces and tabs at either side.
void Trim(const std::string& s, std::size_t& begin, std::size_t& end) {
    while (begin < end && IsSpace(s[begin])) ++begin;
    while (end > begin && IsSpace(s[end - 1])) --end;
}

// ---- parsing ---------------------------------------------------------------

enum class TLineKind { Other, Section, Key, Comment };

// One line of the file as offsets into its bytes: content [Begin, End), the
// line break [End, Next). For a section its trimmed name, for a key its
// trimmed name and the offset just after its '='.
struct TLine {
    std::size_t Begin = 0, End = 0, Next = 0;
    TLineKind Kind = TLineKind::Other;
    std::string Name;
    std::size_t ValueBegin = 0;
};

std::vector<TLine> ParseLines(const std::string& s) {
    std::vector<TLine> lines;
    const std::size_t n = s.size();
    std::size_t i = 0;
    while (i < n) {
        TLine line;
        line.Begin = i;
        while (i < n && s[i] != '\n' && s[i] != '\r') ++i;
        line.End = i;
        if (i < n) i += (s[i] == '\r' && i + 1 < n && s[i + 1] == '\n') ? 2 : 1;
        line.Next = i;

        std::size_t b = line.Begin, e = line.End;
        Trim(s, b, e);
        if (b < e && s[b] == ';') {
            line.Kind = TLineKind::Comment;
        } else if (b < e && s[b] == '[') {
            std::size_t nb = b + 1, ne = s.find(']', nb);
            if (ne == std::string::npos || ne > e) ne = e;
            Trim(s, nb, ne);
            line.Kind = TLineKind::Section;
            line.Name.assign(s, nb, ne - nb);
        } else {
            const std::size_t eq = s.find('=', b);
            if (eq != std::string::npos && eq < e) {
                std::size_t kb = b, ke = eq;
                Trim(s, kb, ke);
                line.Kind = TLineKind::Key;
                line.Name.assign(s, kb, ke - kb);
                line.ValueBegin = eq + 1;
            }
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

// Where a section and a key stand among the lines; -1 for what is missing.
struct TPlace {
    int SectionLine = -1;  // header of the first section of that name
    int KeyLine = -1;      // first key of that name within it
    int LastKeyLine = -1;  // last key line of the section, any name
};

// A name as the file's lines give it: without spaces and tabs around it.
std::string TrimmedName(const std::string& name) {
    std::size_t b = 0, e = name.size();
    Trim(name, b, e);
    return name.substr(b, e - b);
}

// Names asked for are trimmed like the names read from the lines, so that a
// name with blanks around it finds the section or key written for it.
TPlace Locate(const std::vector<TLine>& lines, const std::string& sectionName,
              const std::string* identName) {
    const std::string section = TrimmedName(sectionName);
    const std::string identTrimmed = identName ? TrimmedName(*identName) : std::string();
    const std::string* ident = identName ? &identTrimmed : nullptr;
    TPlace p;
    const int count = static_cast<int>(lines.size());
    for (int k = 0; k < count; ++k)
        if (lines[k].Kind == TLineKind::Section && SameIniName(lines[k].Name, section)) {
            p.SectionLine = k;
            break;
        }
    if (p.SectionLine < 0) return p;
    for (int k = p.SectionLine + 1; k < count && lines[k].Kind != TLineKind::Section; ++k) {
        if (lines[k].Kind != TLineKind::Key) continue;
        p.LastKeyLine = k;
        if (ident && p.KeyLine < 0 && SameIniName(lines[k].Name, *ident)) p.KeyLine = k;
    }
    return p;
}

// The value of a key line as read: trimmed, one pair of enclosing quotes off.
std::string ValueOf(const std::string& s, const TLine& line) {
    std::size_t b = line.ValueBegin, e = line.End;
    Trim(s, b, e);
    if (e - b >= 2 && (s[b] == '"' || s[b] == '\'') && s[e - 1] == s[b]) {
        ++b;
        --e;
    }
    return s.substr(b, e - b);
}

// ---- writing ---------------------------------------------------------------

std::string WithKey(const std::string& content, const std::string& section,
                    const std::string& ident, const std::string& value) {
    const std::vector<TLine> lines = ParseLines(content);
    const TPlace p = Locate(lines, section, &ident);
    if (p.KeyLine >= 0) {
        const TLine& line = lines[p.KeyLine];
        return content.substr(0, line.ValueBegin) + value + content.substr(line.End);
    }
    if (p.SectionLine >= 0) {
        const TLine& after = lines[p.LastKeyLine >= 0 ? p.LastKeyLine : p.SectionLine];
        std::string insert;
        if (after.Next == after.End) insert = "\r\n";  // last line of a file without a final break
        insert += ident + "=" + value + "\r\n";
        return content.substr(0, after.Next) + insert + content.substr(after.Next);
    }
    std::string out = content;
    if (!out.empty() && out.back() != '\n' && out.back() != '\r') out += "\r\n";
    if (!lines.empty()) {
        std::size_t b = lines.back().Begin, e = lines.back().End;
        Trim(content, b, e);
        if (b < e) out += "\r\n";  // a blank line between the sections
    }
    out += "[" + section + "]\r\n" + ident + "=" + value + "\r\n";
    return out;
}

bool HasLineBreakOrNul(const std::string& s) {
    return s.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

// The umask of the process, read without changing it (a new settings file
// gets the permissions any new file of the user would get).
mode_t CurrentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
    return 022;
}

// True when the mode carries no write bit at all: a read-only file or folder
// by its own attributes. Checked besides access() because the superuser may
// write anything, and a rename would replace a read-only file regardless.
bool ReadOnlyByMode(const struct stat& st) { return (st.st_mode & 0222) == 0; }

bool WriteAll(int fd, const std::string& bytes, const std::string& name) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = FileWrite(fd, bytes.data() + done, bytes.size() - done, name);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

bool SameIniName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    const auto& lower = LowerTable();
    for (std::size_t k = 0; k < a.size(); ++k)
        if (lower[static_cast<unsigned char>(a[k])] != lower[static_cast<unsigned char>(b[k])]) return false;
    return true;
}

TIniFile::TIniFile(const std::string& fileName) {
    std::error_code ec;
    const std::filesystem::path abs = std::filesystem::absolute(fileName, ec);
    Path = ec ? fileName : abs.lexically_normal().string();
}

std::string TIniFile::Load() const {
    if (!FileExists(Path)) return {};
    try {
        return ReadWholeFile(Path);
    } catch (const std::exception&) {
        return {};  // an unreadable file reads like a missing one
    }
}

std::string TIniFile::ReadString(const std::string& section, const std::string& ident,
                                 const std::string& def) const {
    const std::string content = Load();
    const std::vector<TLine> lines = ParseLines(content);
    const TPlace p = Locate(lines, section, &ident);
    return p.KeyLine >= 0 ? ValueOf(content, lines[p.KeyLine]) : def;
}

std::int32_t TIniFile::ReadInteger(const std::string& section, const std::string& ident,
                                   std::int32_t def) const {
    std::int32_t v = 0;
    return TryStrToInt(ReadString(section, ident, ""), v) ? v : def;
}

bool TIniFile::ReadBool(const std::string& section, const std::string& ident, bool def) const {
    std::int32_t v = 0;
    return TryStrToInt(ReadString(section, ident, ""), v) ? v != 0 : def;
}

std::vector<std::string> TIniFile::ReadSection(const std::string& section) const {
    const std::string content = Load();
    const std::vector<TLine> lines = ParseLines(content);
    const TPlace p = Locate(lines, section, nullptr);
    std::vector<std::string> keys;
    if (p.SectionLine < 0) return keys;
    for (std::size_t k = static_cast<std::size_t>(p.SectionLine) + 1;
         k < lines.size() && lines[k].Kind != TLineKind::Section; ++k) {
        if (lines[k].Kind != TLineKind::Key) continue;
        bool seen = false;
        for (const auto& key : keys) seen = seen || SameIniName(key, lines[k].Name);
        if (!seen) keys.push_back(lines[k].Name);
    }
    return keys;
}

bool TIniFile::SectionExists(const std::string& section) const {
    return Locate(ParseLines(Load()), section, nullptr).SectionLine >= 0;
}

bool TIniFile::ValueExists(const std::string& section, const std::string& ident) const {
    return Locate(ParseLines(Load()), section, &ident).KeyLine >= 0;
}

void TIniFile::WriteString(const std::string& section, const std::string& ident,
                           const std::string& value) {
    if (HasLineBreakOrNul(section) || HasLineBreakOrNul(ident) || HasLineBreakOrNul(value) ||
        ident.find('=') != std::string::npos || section.find(']') != std::string::npos)
        throw std::invalid_argument("A settings name or value cannot hold a line break, "
                                    "a NUL, '=' in a key or ']' in a section");
    const auto refuse = [this] { return EIniWriteError(Path); };

    // A symbolic link stays a link: the new content replaces its target.
    std::string target = Path;
    struct stat st{};
    if (FileLinkStat(Path, st) == 0 && S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (!::realpath(Path.c_str(), resolved)) throw refuse();
        target = resolved;
    }

    std::string content;
    const bool exists = FileStat(target, st) == 0;
    if (exists) {
        if (!S_ISREG(st.st_mode) || ReadOnlyByMode(st) || FileAccess(target, W_OK) != 0)
            throw refuse();
        try {
            content = ReadWholeFile(target);
        } catch (const std::exception&) {
            throw refuse();  // rewriting what we cannot read would lose it
        }
    } else if (errno != ENOENT) {
        throw refuse();
    }

    const std::string dir = ExtractFileDir(target);
    struct stat dirSt{};
    if (FileStat(dir, dirSt) != 0 || !S_ISDIR(dirSt.st_mode) || ReadOnlyByMode(dirSt) ||
        FileAccess(dir, W_OK | X_OK) != 0)
        throw refuse();

    const std::string bytes = WithKey(content, section, ident, value);

    const auto slash = target.find_last_of('/');
    std::string temp = dir + "/." + target.substr(slash == std::string::npos ? 0 : slash + 1) + ".XXXXXX";
    const int fd = FileCreateUnique(temp);
    if (fd < 0) throw refuse();
    const mode_t mode = exists ? (st.st_mode & 07777) : (0666 & ~CurrentUmask());
    bool ok = FileChmod(fd, mode, temp) == 0;
    if (ok && exists && (st.st_uid != ::geteuid() || st.st_gid != ::getegid()))
        (void)!FileChown(fd, st.st_uid, st.st_gid, temp);  // keeps the owner when the superuser writes
    // The data reaches the disk before the rename, so a crash leaves either
    // the old file or the new one, never an empty one.
    ok = ok && WriteAll(fd, bytes, temp) && FileSync(fd, temp) == 0;
    ok = (FileClose(fd, temp) == 0) && ok;
    ok = ok && FileRename(temp, target) == 0;
    if (!ok) {
        FileUnlink(temp);
        throw refuse();
    }
}

void TIniFile::WriteInteger(const std::string& section, const std::string& ident, std::int32_t value) {
    WriteString(section, ident, std::to_string(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& ident, bool value) {
    WriteString(section, ident, value ? "1" : "0");
}
