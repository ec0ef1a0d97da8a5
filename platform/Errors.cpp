#include "platform/Errors.h"

EFOpenError::EFOpenError(const std::string& fileName)
    : std::runtime_error("Cannot open file " + fileName) {}

EFOpenError::EFOpenError(const std::string& fileName, const std::string& reason)
    : std::runtime_error("Cannot open file " + fileName + " (" + reason + ")") {}

EFWriteError::EFWriteError(const std::string& fileName)
    : std::runtime_error("Cannot write to file " + fileName) {}

EFReadError::EFReadError(const std::string& fileName)
    : std::runtime_error("Cannot read file " + fileName) {}

EIniWriteError::EIniWriteError(const std::string& fullPath)
    : std::runtime_error("Unable to write to " + fullPath) {}
