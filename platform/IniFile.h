#pragma once
// A settings file of sections and keys, read and written the way the Windows
// profile functions do it, byte for byte (the file is Windows-1251 text).
//
// File rules:
// - "[name]" starts a section; "key=value" is a key of the section above it;
//   a line whose first non-blank character is ';' is a comment; every other
//   line (blank lines, lines before the first section) is kept but ignored.
// - Section and key names, in the file and as asked for, are trimmed of
//   spaces and tabs and compared without regard to letter case (ASCII and
//   the Cyrillic letters of Windows-1251).
// - A value is read without the blanks (space, tab) around it and without one
//   pair of enclosing double or single quotes.
// - Where a section or a key appears twice, the first one is read and written.
// - Lines may end in LF, CR LF or CR; what this class writes ends in CR LF.
//
// Every write rewrites the file at once. Reads keep the parsed file and read
// it again only when its stamp (device, inode, size, modification and change
// times in nanoseconds) differs from the one it had when last read, so a
// read always sees what this or another program last wrote, at the cost of
// one stat() while nothing changed. A missing or unreadable file reads as
// empty, so every read gives its default. A write changes only the bytes of the one key it writes (or adds
// the key, or the section and the key); every other byte stays as it was.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class TIniFile {
public:
    // Fixes the file name, made absolute against the current folder now;
    // opens nothing and creates nothing.
    explicit TIniFile(const std::string& fileName);
    ~TIniFile();
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;

    // The full path of the file; the text of every write error.
    const std::string& FileName() const { return Path; }

    // The value of the key, or def when the file, the section or the key is
    // missing. A key that is present with an empty value reads as "".
    std::string ReadString(const std::string& section, const std::string& ident,
                           const std::string& def) const;
    // The value as an integer by TryStrToInt (CommaText.h), or def when it is
    // missing or not a whole 32-bit integer.
    std::int32_t ReadInteger(const std::string& section, const std::string& ident,
                             std::int32_t def) const;
    // True when the value reads as an integer other than 0, false when it
    // reads as 0, def when it is missing or not an integer ("yes" gives def).
    bool ReadBool(const std::string& section, const std::string& ident, bool def) const;

    // The key names of the section as they stand in the file, in file order,
    // each name once (a repeated key counts once). Empty when it is missing.
    std::vector<std::string> ReadSection(const std::string& section) const;
    bool SectionExists(const std::string& section) const;
    bool ValueExists(const std::string& section, const std::string& ident) const;

    // Writes value as the key at once. An existing key keeps its line and its
    // spelling up to the '=' and gets the new value; a new key goes after the
    // last key of its section; a new section goes at the end of the file, after
    // a blank line; the first write creates the file.
    // The new content replaces the file through ReplaceFile (ReplaceFile.h),
    // so the file is never seen half written. The file's lock (FileLock.h)
    // is held from the read of the current bytes to the replacement, so
    // that running copies writing keys at once lose none of each other's.
    // Throws EIniWriteError("Unable to write to <FileName()>") and leaves the
    // file byte for byte as it was when the file is read-only (no write
    // permission bit, whoever runs the program), unreadable or not a regular
    // file, when its folder is missing or read-only, or when writing fails.
    // Throws std::invalid_argument when a name or the value holds a line
    // break or a NUL, when the key holds '=' or starts (after blanks) with
    // ';' or '[', or when the section holds ']': they could not be read back
    // and would break the file.
    void WriteString(const std::string& section, const std::string& ident,
                     const std::string& value);
    // Writes the integer in signed decimal.
    void WriteInteger(const std::string& section, const std::string& ident, std::int32_t value);
    // Writes "1" or "0".
    void WriteBool(const std::string& section, const std::string& ident, bool value);

private:
    struct TSnapshot;
    // The file as it is now, read again only when its stamp changed.
    std::shared_ptr<const TSnapshot> Current() const;
    std::string Path;
    mutable std::mutex CacheLock;
    mutable std::shared_ptr<const TSnapshot> Cache;
};

// True when two section or key names are the same without regard to letter
// case: ASCII letters and the Cyrillic letters of Windows-1251 (Ё and ё,
// А..Я and а..я, and the other Cyrillic pairs of the page).
bool SameIniName(const std::string& a, const std::string& b);
