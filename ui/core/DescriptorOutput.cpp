#include "ui/core/DescriptorOutput.h"

#include <cerrno>

#include "platform/FileCalls.h"

TDescriptorOutput::TDescriptorOutput(int fd, std::string name) : Fd(fd), Name(std::move(name)), Out(this) {
    setp(Buffer, Buffer + sizeof Buffer);
}

TDescriptorOutput::~TDescriptorOutput() { Drain(); }

bool TDescriptorOutput::Drain() {
    const char* p = pbase();
    while (Failure == 0 && p < pptr()) {
        const ssize_t n = FileWrite(Fd, p, static_cast<std::size_t>(pptr() - p), Name);
        if (n <= 0)
            Failure = n < 0 ? errno : EIO;
        else
            p += n;
    }
    setp(Buffer, Buffer + sizeof Buffer);  // what could not be written is dropped
    return Failure == 0;
}

TDescriptorOutput::int_type TDescriptorOutput::overflow(int_type ch) {
    if (!Drain()) return traits_type::eof();
    if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
    *pptr() = traits_type::to_char_type(ch);
    pbump(1);
    return ch;
}

int TDescriptorOutput::sync() { return Drain() ? 0 : -1; }
