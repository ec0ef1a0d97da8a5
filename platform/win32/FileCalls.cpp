// FileCalls.h on Windows: the wide-character file calls, every file opened
// with sharing for read, write and delete (so another program, or this one,
// may still replace or remove a file that is held open), handles never
// inherited, sizes and offsets in 64 bits.
#include "platform/FileCalls.h"

#include <windows.h>

#include <cerrno>
#include <cwchar>

#include "platform/FileCallSeam.h"
#include "platform/Random.h"
#include "platform/Paths.h"
#include "platform/win32/WideText.h"

namespace {
constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE H(TFileHandle fd) { return reinterpret_cast<HANDLE>(fd); }
TFileHandle Fd(HANDLE h) { return h == INVALID_HANDLE_VALUE ? NoFileHandle : reinterpret_cast<TFileHandle>(h); }

// 100-nanosecond ticks since 1601 to nanoseconds since 1970.
std::int64_t Ns(std::int64_t ticks) { return (ticks - 116444736000000000LL) * 100; }
std::int64_t Ticks(const FILETIME& t) {
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
}

unsigned ModeOf(DWORD attributes) {
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return 0777;
    return (attributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
}

bool IsConsole(HANDLE h) {
    DWORD mode = 0;
    return ::GetConsoleMode(h, &mode) != 0;
}

int Describe(HANDLE h, TFileInfo& info) {
    info = TFileInfo{};
    const DWORD type = ::GetFileType(h);
    if (type != FILE_TYPE_DISK) {
        if (type == FILE_TYPE_UNKNOWN && ::GetLastError() != NO_ERROR) return FailWithLastError();
        info.Kind = TFileKind::Other;
        return 0;
    }
    BY_HANDLE_FILE_INFORMATION bh{};
    if (!::GetFileInformationByHandle(h, &bh)) return FailWithLastError();
    info.Kind = (bh.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? TFileKind::Folder : TFileKind::Regular;
    info.Size = (static_cast<std::uint64_t>(bh.nFileSizeHigh) << 32) | bh.nFileSizeLow;
    info.Device = bh.dwVolumeSerialNumber;
    info.Index = (static_cast<std::uint64_t>(bh.nFileIndexHigh) << 32) | bh.nFileIndexLow;
    info.ModifiedNs = Ns(Ticks(bh.ftLastWriteTime));
    info.ChangedNs = info.ModifiedNs;
    // The change time also moves when only the attributes change.
    FILE_BASIC_INFO basic{};
    if (::GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic) && basic.ChangeTime.QuadPart != 0)
        info.ChangedNs = Ns(basic.ChangeTime.QuadPart);
    info.Mode = ModeOf(bh.dwFileAttributes);
    info.Attributes = bh.dwFileAttributes;
    return 0;
}

// A handle to look at a file without reading it; links are followed.
HANDLE OpenToLookAt(const std::string& name) {
    return ::CreateFileW(SystemPath(name).c_str(), FILE_READ_ATTRIBUTES, ShareAll, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// Where the file pointer of h stands; -1 and errno on failure.
std::int64_t Position(HANDLE h) {
    LARGE_INTEGER now{};
    LARGE_INTEGER zero{};
    if (!::SetFilePointerEx(h, zero, &now, FILE_CURRENT)) return FailWithLastError();
    return now.QuadPart;
}

// The part of bytes that is whole UTF-8 characters is all of them: the
// output stream never cuts a character (DescriptorOutput.h). Bytes that are
// no UTF-8 show as U+FFFD.
std::int64_t WriteConsoleText(HANDLE h, const void* bytes, std::size_t n) {
    const std::wstring text = Widen(std::string(static_cast<const char*>(bytes), n));
    std::size_t done = 0;
    while (done < text.size()) {
        DWORD wrote = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 16384));
        if (!::WriteConsoleW(h, text.data() + done, chunk, &wrote, nullptr) || wrote == 0) return FailWithLastError();
        done += wrote;
    }
    return static_cast<std::int64_t>(n);
}
}  // namespace

TFileHandle FileOpen(const std::string& name, unsigned flags, unsigned) {
    if (FileCallRefused(TFileCall::Open, name)) return NoFileHandle;
    DWORD access = 0;
    if (flags & ofRead) access |= GENERIC_READ;
    // Appends go to the end of the file whoever else appends: a handle that
    // may only append has every write placed at the end by the system.
    if (flags & ofAppend)
        access |= FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
    else if (flags & ofWrite)
        access |= GENERIC_WRITE;
    const DWORD disposition = (flags & ofCreate) ? OPEN_ALWAYS : OPEN_EXISTING;
    // Folders open only with backup semantics; reading one then fails, as on
    // other systems.
    const DWORD attributes = (flags & (ofFolder | ofWrite | ofAppend)) == 0 || (flags & ofFolder)
                                 ? FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS
                                 : FILE_ATTRIBUTE_NORMAL;
    const HANDLE h = ::CreateFileW(SystemPath(name).c_str(), access, ShareAll, nullptr, disposition, attributes, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD err = ::GetLastError();
        // A folder opened to be written is refused as access denied: said as
        // what it is, as other systems do.
        const DWORD was = err == ERROR_ACCESS_DENIED ? ::GetFileAttributesW(SystemPath(name).c_str())
                                                     : INVALID_FILE_ATTRIBUTES;
        if (was != INVALID_FILE_ATTRIBUTES && (was & FILE_ATTRIBUTE_DIRECTORY))
            FailWith(err, EISDIR);
        else
            FailWith(err);
        return NoFileHandle;
    }
    if (flags & ofFolder) {
        TFileInfo info;
        if (Describe(h, info) != 0 || info.Kind != TFileKind::Folder) {
            ::CloseHandle(h);
            FailWith(ERROR_DIRECTORY);
            return NoFileHandle;
        }
    }
    return Fd(h);
}

TFileHandle FileCreateUnique(std::string& nameTemplate) {
    if (FileCallRefused(TFileCall::Open, nameTemplate)) return NoFileHandle;
    if (nameTemplate.size() < 6 || nameTemplate.compare(nameTemplate.size() - 6, 6, "XXXXXX") != 0) {
        FailWith(ERROR_INVALID_PARAMETER);
        return NoFileHandle;
    }
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::uint64_t bits = SystemRandom64();
        for (std::size_t k = nameTemplate.size() - 6; k < nameTemplate.size(); ++k, bits /= 36)
            nameTemplate[k] = letters[bits % 36];
        const HANDLE h = ::CreateFileW(SystemPath(nameTemplate).c_str(), GENERIC_READ | GENERIC_WRITE, ShareAll,
                                       nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) return Fd(h);
        const DWORD err = ::GetLastError();
        if (err != ERROR_FILE_EXISTS && err != ERROR_ALREADY_EXISTS) {
            FailWith(err);
            return NoFileHandle;
        }
    }
    FailWith(ERROR_FILE_EXISTS);
    return NoFileHandle;
}

std::int64_t FileRead(TFileHandle fd, void* into, std::size_t n, const std::string& name) {
    if (FileCallRefused(TFileCall::Read, name)) return -1;
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(n, 1u << 30));
    if (!::ReadFile(H(fd), into, want, &got, nullptr)) {
        const DWORD err = ::GetLastError();
        if (err == ERROR_BROKEN_PIPE || err == ERROR_HANDLE_EOF) return 0;  // the writer has gone: the end
        return FailWith(err);
    }
    return got;
}

std::int64_t FileReadAt(TFileHandle fd, void* into, std::size_t n, std::uint64_t offset, const std::string& name) {
    if (FileCallRefused(TFileCall::Read, name)) return -1;
    // A read at an offset moves the file pointer on this system: it is put
    // back, so that reads from where the file stands go on undisturbed.
    const std::int64_t was = Position(H(fd));
    if (was < 0) return -1;
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(n, 1u << 30));
    const BOOL ok = ::ReadFile(H(fd), into, want, &got, &at);
    const DWORD err = ok ? NO_ERROR : ::GetLastError();
    LARGE_INTEGER back{};
    back.QuadPart = was;
    ::SetFilePointerEx(H(fd), back, nullptr, FILE_BEGIN);
    if (!ok) return err == ERROR_HANDLE_EOF ? 0 : FailWith(err);
    return got;
}

std::int64_t FileWrite(TFileHandle fd, const void* bytes, std::size_t n, const std::string& name) {
    if (FileCallRefused(TFileCall::Write, name)) return -1;
    if (IsConsole(H(fd))) return WriteConsoleText(H(fd), bytes, n);
    DWORD wrote = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(n, 1u << 30));
    if (!::WriteFile(H(fd), bytes, want, &wrote, nullptr)) return FailWithLastError();
    return wrote;
}

int FileClose(TFileHandle fd, const std::string& name) {
    if (FileCallRefused(TFileCall::Close, name)) {
        const int err = errno;
        ::CloseHandle(H(fd));  // a failed close still releases the handle
        errno = err;
        return -1;
    }
    return ::CloseHandle(H(fd)) ? 0 : FailWithLastError();
}

int FileRename(const std::string& from, const std::string& to) {
    if (FileCallRefused(TFileCall::Rename, to)) return -1;
    // A file that another program has open without sharing deletion, or
    // that is being replaced by another program this very moment (a virus
    // scanner, another running copy), refuses for a moment: tried again for
    // about a second before the failure counts.
    DWORD err = NO_ERROR;
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (attempt > 0) ::Sleep(attempt < 10 ? 1 : 10);
        if (::MoveFileExW(SystemPath(from).c_str(), SystemPath(to).c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return 0;
        err = ::GetLastError();
        if (err != ERROR_ACCESS_DENIED && err != ERROR_SHARING_VIOLATION) break;
    }
    return FailWith(err);
}

int FilePlaceNew(const std::string& from, const std::string& to) {
    if (FileCallRefused(TFileCall::Rename, to)) return -1;
    // Without MOVEFILE_REPLACE_EXISTING the move fails when to exists.
    if (::MoveFileExW(SystemPath(from).c_str(), SystemPath(to).c_str(), MOVEFILE_WRITE_THROUGH)) return 0;
    return FailWithLastError();
}

int FileStat(const std::string& name, TFileInfo& info) {
    if (FileCallRefused(TFileCall::Stat, name)) return -1;
    const HANDLE h = OpenToLookAt(name);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD err = ::GetLastError();
        // Held by a program that shares nothing: the attributes still tell.
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (err != ERROR_SHARING_VIOLATION ||
            !::GetFileAttributesExW(SystemPath(name).c_str(), GetFileExInfoStandard, &data))
            return FailWith(err);
        info = TFileInfo{};
        info.Kind = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? TFileKind::Folder : TFileKind::Regular;
        info.Size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        info.ModifiedNs = info.ChangedNs = Ns(Ticks(data.ftLastWriteTime));
        info.Mode = ModeOf(data.dwFileAttributes);
        info.Attributes = data.dwFileAttributes;
        return 0;
    }
    const int r = Describe(h, info);
    ::CloseHandle(h);
    return r;
}

int FileLinkStat(const std::string& name, TFileInfo& info) { return FileStat(name, info); }

int FileHandleStat(TFileHandle fd, TFileInfo& info, const std::string& name) {
    if (FileCallRefused(TFileCall::Stat, name)) return -1;
    return Describe(H(fd), info);
}

std::int64_t FileSeek(TFileHandle fd, std::int64_t offset, TSeekFrom from, const std::string& name) {
    if (FileCallRefused(TFileCall::Seek, name)) return -1;
    const DWORD method = from == TSeekFrom::Start ? FILE_BEGIN : from == TSeekFrom::Current ? FILE_CURRENT : FILE_END;
    LARGE_INTEGER to{};
    to.QuadPart = offset;
    LARGE_INTEGER now{};
    if (!::SetFilePointerEx(H(fd), to, &now, method)) return FailWithLastError();
    return now.QuadPart;
}

int FileTruncate(TFileHandle fd, std::uint64_t size, const std::string& name) {
    if (FileCallRefused(TFileCall::Truncate, name)) return -1;
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
    if (::SetFileInformationByHandle(H(fd), FileEndOfFileInfo, &end, sizeof end)) return 0;
    if (::GetLastError() != ERROR_ACCESS_DENIED) return FailWithLastError();
    // A handle that may only append cannot cut the file: a second one that
    // may write, on the same file, can.
    const HANDLE writer = ::ReOpenFile(H(fd), GENERIC_WRITE, ShareAll, 0);
    if (writer == INVALID_HANDLE_VALUE) return FailWithLastError();
    const BOOL ok = ::SetFileInformationByHandle(writer, FileEndOfFileInfo, &end, sizeof end);
    const DWORD err = ok ? NO_ERROR : ::GetLastError();
    ::CloseHandle(writer);
    return ok ? 0 : FailWith(err);
}

int FileSync(TFileHandle fd, const std::string& name) {
    if (FileCallRefused(TFileCall::Sync, name)) return -1;
    return ::FlushFileBuffers(H(fd)) ? 0 : FailWithLastError();
}

int FileWritable(const std::string& name) {
    if (FileCallRefused(TFileCall::Stat, name)) return -1;
    const DWORD attributes = ::GetFileAttributesW(SystemPath(name).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return FailWithLastError();
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return 0;
    return (attributes & FILE_ATTRIBUTE_READONLY) ? FailWith(ERROR_ACCESS_DENIED) : 0;
}

int FileUnlink(const std::string& name) {
    if (FileCallRefused(TFileCall::Unlink, name)) return -1;
    return ::DeleteFileW(SystemPath(name).c_str()) ? 0 : FailWithLastError();
}

int FileCopyAccess(TFileHandle fd, unsigned, const TFileInfo* like, const std::string& name) {
    if (FileCallRefused(TFileCall::Chmod, name)) return -1;
    if (!like) return 0;
    FILE_BASIC_INFO basic{};  // times of 0: left as they are
    basic.FileAttributes = like->Attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY);
    if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    return ::SetFileInformationByHandle(H(fd), FileBasicInfo, &basic, sizeof basic) ? 0 : FailWithLastError();
}

void FolderSync(const std::string&) {}

std::string ResolvedPath(const std::string& path) { return path; }

bool ReplacesOpenFiles() { return false; }

unsigned NewFileMode() { return 0666; }

int FileTryLock(TFileHandle fd, const std::string&) {
    // One byte at the start stands for the whole file: every holder locks
    // the same byte, and a lock past the end of an empty file is allowed.
    OVERLAPPED at{};
    if (::LockFileEx(H(fd), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) return 0;
    const DWORD code = ::GetLastError();
    FailWith(code);
    if (code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING) errno = EWOULDBLOCK;
    return -1;
}

std::vector<std::string> FolderEntries(const std::string& dir) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found{};
    const HANDLE h = ::FindFirstFileW(Widen(JoinPath(dir, "*")).c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string name = Narrow(found.cFileName);
        if (name != "." && name != "..") names.push_back(name);
    } while (::FindNextFileW(h, &found));
    ::FindClose(h);
    return names;
}

std::uint32_t CurrentUserId() { return 0; }
