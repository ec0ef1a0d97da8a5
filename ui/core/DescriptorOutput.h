#pragma once
// An output stream over a file descriptor (standard output) that keeps the
// system's reason of the first failed write, which std::cout cannot tell:
// a full disk is reported, a reader that went away (EPIPE) ends quietly.
#include <ostream>
#include <streambuf>
#include <string>

class TDescriptorOutput : private std::streambuf {
public:
    TDescriptorOutput(int fd, std::string name);
    ~TDescriptorOutput() override;
    TDescriptorOutput(const TDescriptorOutput&) = delete;
    TDescriptorOutput& operator=(const TDescriptorOutput&) = delete;

    std::ostream& Stream() { return Out; }
    // errno of the first write that failed; 0 while none has.
    int Error() const { return Failure; }

private:
    int_type overflow(int_type ch) override;
    int sync() override;
    bool Drain();  // writes the buffered bytes; false once a write failed

    int Fd;
    std::string Name;
    char Buffer[4096];
    int Failure = 0;
    std::ostream Out;
};
