#pragma once
// An output stream over a file handle (standard output) that keeps the
// system's reason of the first failed write, which std::cout cannot tell:
// a full disk is reported, a reader that went away (EPIPE) ends quietly.
// The bytes are UTF-8; a character is never split between two writes, so
// a console that takes characters (Windows) gets each one whole.
#include <ostream>
#include <streambuf>
#include <string>

#include "platform/FileCalls.h"

class TDescriptorOutput : private std::streambuf {
public:
    TDescriptorOutput(TFileHandle fd, std::string name);
    ~TDescriptorOutput() override;
    TDescriptorOutput(const TDescriptorOutput&) = delete;
    TDescriptorOutput& operator=(const TDescriptorOutput&) = delete;

    std::ostream& Stream() { return Out; }
    // errno of the first write that failed; 0 while none has.
    int Error() const { return Failure; }
    // The system's own code for it where the system has one (Errors.h).
    unsigned SystemCode() const { return FailureCode; }

private:
    int_type overflow(int_type ch) override;
    int sync() override;
    // Writes the buffered bytes (all, or all but a character cut at the end,
    // which waits for its other bytes); false once a write failed.
    bool Drain(bool all);

    TFileHandle Fd;
    std::string Name;
    char Buffer[4096];
    int Failure = 0;
    unsigned FailureCode = 0;
    std::ostream Out;
};
