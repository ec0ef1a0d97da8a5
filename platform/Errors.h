#pragma once
// The platform's file errors. what() is the exact text shown to the person;
// Path and Errno tell a front end which file failed and why, so that it can
// word the report itself.
#include <stdexcept>
#include <string>

// Any failure of a file operation.
struct EFileError : std::runtime_error {
    EFileError(const std::string& text, const std::string& path, int error, bool writing);
    std::string Path;  // the file's name as the program used it
    int Errno;         // the system's error code; 0 when not known
    bool Writing;      // the file was being written (or opened to be written)
    std::string Detail;  // a reason the system has no code for ("not a regular file")
    unsigned SystemCode;  // the system's own code where it has its own (Windows); else 0
    // Detail, else the system's wording of Errno ("Permission denied"); empty
    // when neither is known.
    std::string Reason() const;
};

// Where the system has error codes of its own (Windows): the code of this
// thread's last failed file call, when that call set errno to error; else 0.
unsigned NativeErrorFor(int error);
// The system's wording of a failure: of the system's own code when it is
// not 0 (on Windows in the system's language), else of the errno. UTF-8,
// without a final full stop.
std::string SystemErrorText(int error, unsigned native = 0);

// A file that exists but cannot be opened, or cannot be created; writing:
// it was opened to be written.
struct EFOpenError : EFileError {
    explicit EFOpenError(const std::string& fileName, int error = 0, bool writing = false);
    // With a reason the system has no code for, after the name:
    // "Cannot open file <name> (<reason>)".
    EFOpenError(const std::string& fileName, const std::string& reason);
};

// A write that failed or wrote fewer bytes than asked.
struct EFWriteError : EFileError {
    explicit EFWriteError(const std::string& fileName, int error = 0);
};

// A file that was opened but could not be read to its end.
struct EFReadError : EFileError {
    explicit EFReadError(const std::string& fileName, int error = 0);
};

// A settings write refused; the name is the full path of the ini file.
struct EIniWriteError : std::runtime_error {
    explicit EIniWriteError(const std::string& fullPath);
};
