#pragma once
// The platform's file errors. what() is the exact text shown to the person.
#include <stdexcept>
#include <string>

// A file that exists but cannot be opened, or cannot be created.
struct EFOpenError : std::runtime_error {
    explicit EFOpenError(const std::string& fileName);
    // With the reason after the name: "Cannot open file <name> (<reason>)".
    EFOpenError(const std::string& fileName, const std::string& reason);
};

// A write that failed or wrote fewer bytes than asked.
struct EFWriteError : std::runtime_error {
    explicit EFWriteError(const std::string& fileName);
};

// A file that was opened but could not be read to its end.
struct EFReadError : std::runtime_error {
    explicit EFReadError(const std::string& fileName);
};

// A settings write refused; the name is the full path of the ini file.
struct EIniWriteError : std::runtime_error {
    explicit EIniWriteError(const std::string& fullPath);
};
