/*
 * Builds each file error's shown text from the file name and a fixed wording, and gives the base
 * its reason: a Detail set by the caller, else the system's wording of the errno.
 */
#include "platform/Errors.h"

// SystemCode is looked up here, so the error must be made right after the failing call, before
// another file call replaces this thread's last system code.
EFileError::EFileError(const std::string& text, const std::string& path, int error, bool writing)
    : std::runtime_error(text), Path(path), Errno(error), Writing(writing), SystemCode(NativeErrorFor(error)) {}

std::string EFileError::Reason() const {
    if (!Detail.empty()) return Detail;
    return Errno != 0 ? SystemErrorText(Errno, SystemCode) : std::string();
}

EFOpenError::EFOpenError(const std::string& fileName, int error, bool writing)
    : EFileError("Cannot open file " + fileName, fileName, error, writing) {}

EFOpenError::EFOpenError(const std::string& fileName, const std::string& reason)
    : EFileError("Cannot open file " + fileName + " (" + reason + ")", fileName, 0, false) {
    Detail = reason;
}

EFWriteError::EFWriteError(const std::string& fileName, int error)
    : EFileError("Cannot write to file " + fileName, fileName, error, true) {}

EFReadError::EFReadError(const std::string& fileName, int error)
    : EFileError("Cannot read file " + fileName, fileName, error, false) {}

EIniWriteError::EIniWriteError(const std::string& fullPath)
    : std::runtime_error("Unable to write to " + fullPath) {}
