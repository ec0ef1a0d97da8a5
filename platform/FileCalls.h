#pragma once
// The one place through which the program touches files: every open, read,
// write, close, rename and the other calls on files below are made here,
// with one implementation per operating system (platform/posix/,
// platform/win32/). Each call behaves as the POSIX call it is named after:
// -1 and errno on failure, EINTR already retried where a retry is safe.
// Where the system has codes of its own (Windows), errno holds the nearest
// POSIX code and the system's own code is kept for the reason shown to the
// person (SystemErrorText in Errors.h). Each call takes the name of the
// file it works on, also where a handle is enough, so that a test can make
// any one call on any one file fail (TFileFaults).
//
// Names are UTF-8; where the system takes UTF-16 (Windows) they are
// converted at the call, so folders with Cyrillic names work. Sizes and
// offsets are 64-bit everywhere.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class TFileCall { Open, Read, Write, Close, Rename, Stat, Seek, Truncate, Sync, Unlink, Chmod };

// Decides, before each call, whether it fails: returns the errno the call
// fails with, or 0 to let it run.
class TFileFaults {
public:
    virtual ~TFileFaults();
    virtual int Inject(TFileCall call, const std::string& name) = 0;
};

// Installs the faults (not owned); nullptr: every call runs.
void SetFileFaults(TFileFaults* faults);

// An open file: a descriptor, or a Windows handle's value; never inherited
// by a program this one starts.
using TFileHandle = std::intptr_t;
constexpr TFileHandle NoFileHandle = -1;

// How FileOpen opens. Files are opened so that other programs may read,
// write, rename and delete them meanwhile (a file this program holds open
// can still be replaced).
enum TOpenFlags : unsigned {
    ofRead = 1,
    ofWrite = 2,
    ofReadWrite = ofRead | ofWrite,
    ofAppend = 4,   // every write goes to the end, as one piece
    ofCreate = 8,   // made empty when missing
    ofNoWait = 16,  // the open itself never waits for a named pipe's other end
                    // (it fails at once instead); reads and writes then wait
    ofFolder = 32,  // only a folder is opened (ENOTDIR otherwise)
};

enum class TFileKind { Missing, Regular, Folder, Link, Other };

// What the file system says of a file.
struct TFileInfo {
    TFileKind Kind = TFileKind::Missing;
    std::uint64_t Size = 0;
    // Together they tell one file apart from every other on the machine
    // (device and inode; volume serial number and file index).
    std::uint64_t Device = 0, Index = 0;
    // Nanoseconds since 1970: last change of the content, and of the content
    // or the file's attributes.
    std::int64_t ModifiedNs = 0, ChangedNs = 0;
    // The permission bits (07777). Windows: 0444 for a file with the
    // read-only attribute, else 0666; 0777 for a folder (whose read-only
    // attribute does not keep anyone from writing in it).
    unsigned Mode = 0;
    std::uint32_t Owner = 0, Group = 0;  // 0 where the system has no such numbers
    std::uint32_t Attributes = 0;        // Windows' file attributes; 0 elsewhere
};

// Where FileSeek counts from.
enum class TSeekFrom { Start, Current, End };

TFileHandle FileOpen(const std::string& name, unsigned flags, unsigned mode = 0666);
// Creates a new file exclusively under a name made from the template, whose
// last six characters are "XXXXXX": the template is changed into the name of
// the file created.
TFileHandle FileCreateUnique(std::string& nameTemplate);
std::int64_t FileRead(TFileHandle fd, void* into, std::size_t n, const std::string& name);
std::int64_t FileReadAt(TFileHandle fd, void* into, std::size_t n, std::uint64_t offset, const std::string& name);
std::int64_t FileWrite(TFileHandle fd, const void* bytes, std::size_t n, const std::string& name);
// The handle is released even when the call fails.
int FileClose(TFileHandle fd, const std::string& name);
// Gives the file `from` the name `to`, replacing a file there in one step
// (a reader sees the old file or the new one); on Windows the move goes to
// the disk before the call returns.
int FileRename(const std::string& from, const std::string& to);
// Gives the file `from` the name `to` unless something is there already
// (then EEXIST); in one step, so two programs never both succeed. `from` may
// or may not still exist afterwards. Checked as a Rename call on to.
int FilePlaceNew(const std::string& from, const std::string& to);
int FileStat(const std::string& name, TFileInfo& info);
// As FileStat, but a symbolic link is described itself (TFileKind::Link).
// Windows: links are followed, as by FileStat.
int FileLinkStat(const std::string& name, TFileInfo& info);
int FileHandleStat(TFileHandle fd, TFileInfo& info, const std::string& name);
std::int64_t FileSeek(TFileHandle fd, std::int64_t offset, TSeekFrom from, const std::string& name);
int FileTruncate(TFileHandle fd, std::uint64_t size, const std::string& name);
int FileSync(TFileHandle fd, const std::string& name);
// 0 when this process may write to the file, or create files in the folder;
// checked as a Stat call. Windows: a file with the read-only attribute is
// refused (EACCES); a folder passes (only creating a file in it tells).
int FileWritable(const std::string& name);
int FileUnlink(const std::string& name);
// Gives a file just made the permissions `mode` and, where the process may
// set them, the owner and group of `like` (nullptr: its own). Windows: the
// attributes of `like` (hidden, archive ...) but read-only; mode is not
// used. Checked as a Chmod call.
int FileCopyAccess(TFileHandle fd, unsigned mode, const TFileInfo* like, const std::string& name);
// Makes a rename in the folder durable. Failing quietly: some file systems
// refuse; Windows needs nothing (its renames are written through).
void FolderSync(const std::string& dir);
// The path with every symbolic link resolved, or "" when that fails (a
// dangling link). Windows: the path itself.
std::string ResolvedPath(const std::string& path);
// Whether a file that this or another program holds open can be replaced
// by a rename (the holder goes on reading the old content). Where it cannot
// (Windows before its POSIX rename semantics, and wine), the rename fails
// while the file is held.
bool ReplacesOpenFiles();

// Takes the whole-file advisory lock of the open file for this handle,
// without waiting: 0 when taken; -1 with EWOULDBLOCK while another handle
// (of this process or another) holds it; -1 with another errno when the
// system refuses (ENOLCK: the file system has no locks). Closing the handle
// releases it. POSIX: flock; Windows: LockFileEx on the first byte.
int FileTryLock(TFileHandle fd, const std::string& name);
// The names in a folder, without "." and ".."; empty when it cannot be read.
std::vector<std::string> FolderEntries(const std::string& dir);
// The owner (TFileInfo::Owner) of the files this process makes; 0 where
// the system has no such numbers.
std::uint32_t CurrentUserId();
// The permission bits a new file of this process gets when asked for 0666
// (0666 less the umask).
unsigned NewFileMode();

// A handle closed (through FileClose) at the end of the scope.
class TOpenFile {
public:
    TOpenFile(TFileHandle fd, const std::string& name) : Fd(fd), Name(name) {}
    ~TOpenFile() {
        if (Fd != NoFileHandle) FileClose(Fd, Name);
    }
    TOpenFile(const TOpenFile&) = delete;
    TOpenFile& operator=(const TOpenFile&) = delete;
    TFileHandle Get() const { return Fd; }
    bool Valid() const { return Fd != NoFileHandle; }
    // Closes now; returns the close's result (a write may fail only here).
    int Close() {
        const int r = FileClose(Fd, Name);
        Fd = NoFileHandle;
        return r;
    }

private:
    TFileHandle Fd;
    const std::string& Name;  // outlives the object
};
