#include "platform/IniFile.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <cerrno>
#include <optional>
#include <stdexcept>

#include "platform/CodePages.h"
#include "platform/CommaText.h"
#include "platform/Errors.h"
#include "platform/FileCalls.h"
#include "platform/FileStamp.h"
#include "platform/FileLock.h"
#include "platform/Files.h"
#include "platform/ReplaceFile.h"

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

// The first c in s[from, end), or end.
std::size_t FindInLine(const std::string& s, char c, std::size_t from, std::size_t end) {
    const void* hit = std::memchr(s.data() + from, c, end - from);
    return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - s.data()) : end;
}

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
            // Searched within the line only: the parse stays linear in the file.
            std::size_t nb = b + 1, ne = FindInLine(s, ']', nb, e);
            Trim(s, nb, ne);
            line.Kind = TLineKind::Section;
            line.Name.assign(s, nb, ne - nb);
        } else {
            const std::size_t eq = FindInLine(s, '=', b, e);
            if (eq < e) {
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

// The name as compared: every letter in lower case.
std::string FoldedName(const std::string& name) {
    const auto& lower = LowerTable();
    std::string out(name);
    for (char& c : out) c = static_cast<char>(lower[static_cast<unsigned char>(c)]);
    return out;
}

// Folded section name -> header line of its first section of that name.
using TSectionIndex = std::unordered_map<std::string, int>;

TSectionIndex IndexSections(const std::vector<TLine>& lines) {
    TSectionIndex index;
    for (std::size_t k = 0; k < lines.size(); ++k)
        if (lines[k].Kind == TLineKind::Section) index.emplace(FoldedName(lines[k].Name), static_cast<int>(k));
    return index;
}

// Names asked for are trimmed like the names read from the lines, so that a
// name with blanks around it finds the section or key written for it. With
// an index the section is looked up, not searched for.
TPlace Locate(const std::vector<TLine>& lines, const std::string& sectionName,
              const std::string* identName, const TSectionIndex* sections = nullptr) {
    const std::string section = TrimmedName(sectionName);
    const std::string identTrimmed = identName ? TrimmedName(*identName) : std::string();
    const std::string* ident = identName ? &identTrimmed : nullptr;
    TPlace p;
    const int count = static_cast<int>(lines.size());
    if (sections) {
        const auto found = sections->find(FoldedName(section));
        if (found != sections->end()) p.SectionLine = found->second;
    } else {
        for (int k = 0; k < count; ++k)
            if (lines[k].Kind == TLineKind::Section && SameIniName(lines[k].Name, section)) {
                p.SectionLine = k;
                break;
            }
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

std::string WithKey(const std::string& content, const std::vector<TLine>& lines, const std::string& section,
                    const std::string& ident, const std::string& value) {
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

// A key the file could not give back: one holding '=' ends at it; one
// starting with ';' makes a comment line and one with '[' a section header.
bool UnreadableKey(const std::string& ident) {
    const std::string name = TrimmedName(ident);
    return ident.find('=') != std::string::npos || (!name.empty() && (name[0] == ';' || name[0] == '['));
}

}  // namespace

// The file as one read found it, parsed.
struct TIniFile::TSnapshot {
    bool Readable = false;  // false: missing, no regular file, or unreadable
    TFileStamp Stamp;
    bool Reusable = false;  // the stamp tells this version apart from any later one
    std::string Content;
    std::vector<TLine> Lines;
    TSectionIndex Sections;
};

bool SameIniName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    const auto& lower = LowerTable();
    for (std::size_t k = 0; k < a.size(); ++k)
        if (lower[static_cast<unsigned char>(a[k])] != lower[static_cast<unsigned char>(b[k])]) return false;
    return true;
}

TIniFile::TIniFile(const std::string& fileName) : Path(AbsolutePath(fileName)) {}

TIniFile::~TIniFile() = default;

std::shared_ptr<const TIniFile::TSnapshot> TIniFile::Current() const {
    static const auto missing = std::make_shared<const TSnapshot>();
    TFileInfo st;
    if (FileStat(Path, st) != 0 || st.Kind != TFileKind::Regular) return missing;
    const TFileStamp stamp = StampOf(st);
    {
        const std::lock_guard<std::mutex> lock(CacheLock);
        if (Cache && Cache->Reusable && Cache->Stamp == stamp) return Cache;
    }
    // Stamped before reading: a change made while reading gives a newer
    // stamp than the one kept, so the next read reads again.
    auto snapshot = std::make_shared<TSnapshot>();
    snapshot->Stamp = stamp;
    snapshot->Reusable = !StampIsRacy(st);
    try {
        ReadWholeFile(Path, snapshot->Content);
        snapshot->Readable = true;
    } catch (const std::exception&) {
        return missing;  // an unreadable file reads like a missing one
    }
    snapshot->Lines = ParseLines(snapshot->Content);
    snapshot->Sections = IndexSections(snapshot->Lines);
    const std::lock_guard<std::mutex> lock(CacheLock);
    Cache = snapshot;
    return snapshot;
}

std::string TIniFile::ReadString(const std::string& section, const std::string& ident,
                                 const std::string& def) const {
    const auto file = Current();
    const TPlace p = Locate(file->Lines, section, &ident, &file->Sections);
    return p.KeyLine >= 0 ? ValueOf(file->Content, file->Lines[p.KeyLine]) : def;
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
    const auto file = Current();
    const std::vector<TLine>& lines = file->Lines;
    const TPlace p = Locate(lines, section, nullptr, &file->Sections);
    std::vector<std::string> keys;
    if (p.SectionLine < 0) return keys;
    std::unordered_set<std::string> seen;
    for (std::size_t k = static_cast<std::size_t>(p.SectionLine) + 1;
         k < lines.size() && lines[k].Kind != TLineKind::Section; ++k)
        if (lines[k].Kind == TLineKind::Key && seen.insert(FoldedName(lines[k].Name)).second)
            keys.push_back(lines[k].Name);
    return keys;
}

bool TIniFile::SectionExists(const std::string& section) const {
    const auto file = Current();
    return Locate(file->Lines, section, nullptr, &file->Sections).SectionLine >= 0;
}

bool TIniFile::ValueExists(const std::string& section, const std::string& ident) const {
    const auto file = Current();
    return Locate(file->Lines, section, &ident, &file->Sections).KeyLine >= 0;
}

void TIniFile::WriteString(const std::string& section, const std::string& ident,
                           const std::string& value) {
    if (HasLineBreakOrNul(section) || HasLineBreakOrNul(ident) || HasLineBreakOrNul(value) ||
        UnreadableKey(ident) || section.find(']') != std::string::npos)
        throw std::invalid_argument("A settings name or value cannot hold a line break or a NUL, "
                                    "a key cannot hold '=' or start with ';' or '[', "
                                    "a section cannot hold ']'");

    // One copy at a time changes the file, from the read to the
    // replacement: a key another copy wrote meanwhile is never written over
    // with the content it had before.
    std::optional<TFileLock> lock;
    try {
        lock.emplace(Path);
    } catch (const EFileError&) {
        throw EIniWriteError(Path);
    }
    // The current bytes, read now under the lock (never a copy kept from
    // before it): a file that exists but cannot be read is refused, since
    // rewriting what we cannot read would lose it.
    TFileInfo st;
    const bool exists = FileStat(Path, st) == 0;
    if (!exists && errno != ENOENT) throw EIniWriteError(Path);
    std::string content;
    if (exists) {
        if (st.Kind != TFileKind::Regular) throw EIniWriteError(Path);
        try {
            ReadWholeFile(Path, content);
        } catch (const std::exception&) {
            throw EIniWriteError(Path);
        }
    }
    try {
        ReplaceFile(Path, WithKey(content, ParseLines(content), section, ident, value));
    } catch (const EFReplaceError&) {
        throw EIniWriteError(Path);
    }
}

void TIniFile::WriteInteger(const std::string& section, const std::string& ident, std::int32_t value) {
    WriteString(section, ident, std::to_string(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& ident, bool value) {
    WriteString(section, ident, value ? "1" : "0");
}
