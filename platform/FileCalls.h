#pragma once
// The one place through which the program touches files: every open, read,
// write, close, rename and the other calls on files below are made here.
// Each behaves as the system call it is named after (-1 and errno on
// failure, EINTR already retried where a retry is safe) and takes the name
// of the file it works on, also where a descriptor is enough, so that a
// test can make any one call on any one file fail (TFileFaults).
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>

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

int FileOpen(const std::string& name, int flags, mode_t mode = 0);
// mkostemp (close-on-exec): the template is changed into the name of the
// file created.
int FileCreateUnique(std::string& nameTemplate);
ssize_t FileRead(int fd, void* into, std::size_t n, const std::string& name);
ssize_t FilePRead(int fd, void* into, std::size_t n, off_t offset, const std::string& name);
ssize_t FileWrite(int fd, const void* bytes, std::size_t n, const std::string& name);
// The descriptor is released even when the call fails.
int FileClose(int fd, const std::string& name);
int FileRename(const std::string& from, const std::string& to);
// link(2): a second name for a file; fails with EEXIST when to exists.
// Checked as a Rename call on to.
int FileLink(const std::string& from, const std::string& to);
int FileStat(const std::string& name, struct stat& st);
int FileLinkStat(const std::string& name, struct stat& st);
int FileDescriptorStat(int fd, struct stat& st, const std::string& name);
off_t FileSeek(int fd, off_t offset, int whence, const std::string& name);
int FileTruncate(int fd, off_t size, const std::string& name);
int FileSync(int fd, const std::string& name);
// access(2): checked as a Stat call.
int FileAccess(const std::string& name, int mode);
int FileUnlink(const std::string& name);
int FileChmod(int fd, mode_t mode, const std::string& name);
int FileChown(int fd, uid_t uid, gid_t gid, const std::string& name);

// A descriptor closed (through FileClose) at the end of the scope.
class TOpenFile {
public:
    TOpenFile(int fd, const std::string& name) : Fd(fd), Name(name) {}
    ~TOpenFile() {
        if (Fd >= 0) FileClose(Fd, Name);
    }
    TOpenFile(const TOpenFile&) = delete;
    TOpenFile& operator=(const TOpenFile&) = delete;
    int Get() const { return Fd; }
    // Closes now; returns the close's result (a write may fail only here).
    int Close() {
        const int r = FileClose(Fd, Name);
        Fd = -1;
        return r;
    }

private:
    int Fd;
    const std::string& Name;  // outlives the object
};
