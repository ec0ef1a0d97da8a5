#pragma once
// A file open for reading, and the program's one read loop: every whole
// file or range of a file the program reads goes through Read or ReadAt,
// which retry interrupted and short reads and report a failure as the
// platform's file errors (Errors.h). The calls go through FileCalls.h, so a
// test can make any of them fail.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/FileCalls.h"

class TReadFile {
public:
    enum class TWait {
        Block,  // an open of a named pipe waits for a writer
        NoWait  // it does not (the open returns at once)
    };
    // Opens name for reading and looks at what it is. Throws EFOpenError
    // with the system's reason when it cannot be opened or looked at.
    explicit TReadFile(const std::string& name, TWait wait = TWait::Block);
    ~TReadFile();
    TReadFile(const TReadFile&) = delete;
    TReadFile& operator=(const TReadFile&) = delete;

    const std::string& Name() const { return FileName; }
    // What the file was when opened.
    bool Regular() const { return IsRegular; }
    bool Folder() const { return IsFolder; }
    // Its size when opened: a hint, since it may grow or shrink meanwhile.
    std::uint64_t SizeHint() const { return Info.Size; }
    // What the file system said of it when it was opened.
    const TFileInfo& InfoWhenOpened() const { return Info; }

    // Reads n bytes from where the file stands on into `into`; fewer only
    // at its end. Throws EFReadError (with the system's reason).
    std::size_t Read(void* into, std::size_t n);
    // The same from offset, the position left alone: parts of one file may
    // be read this way from several threads at once.
    std::size_t ReadAt(void* into, std::size_t n, std::uint64_t offset) const;
    // Appends the rest of the file, from where it stands, to into.
    void ReadToEnd(std::string& into);
    // Moves the position to offset bytes from the start. Throws EFReadError.
    void Seek(std::uint64_t offset);

private:
    std::string FileName;
    TFileHandle Fd = NoFileHandle;
    bool IsRegular = false, IsFolder = false;
    TFileInfo Info;
    std::uint64_t Position = 0;  // where Read goes on, as Read and Seek left it
};
