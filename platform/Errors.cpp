#include "platform/Errors.h"

EFOpenError::EFOpenError(const std::string& fileName)
    : std::runtime_error("Cannot open file " + fileName) {}

EFWriteError::EFWriteError(const std::string& fileName)
    : std::runtime_error("Cannot write to file " + fileName) {}

EFReadError::EFReadError(const std::string& fileName)
    : std::runtime_error("Cannot read file " + fileName) {}

EIniWriteError::EIniWriteError(const std::string& fullPath)
    : std::runtime_error("Unable to write to " + fullPath) {}
