#include "ui/core/DescriptorOutput.h"

#include <cerrno>
#include <cstring>

#include "platform/Errors.h"

namespace {
// How many bytes at the end of [begin, end) are the start of a UTF-8
// character whose other bytes have not come yet (0 to 3).
std::size_t CutCharacter(const char* begin, const char* end) {
    for (std::size_t back = 1; back <= 3 && back <= static_cast<std::size_t>(end - begin); ++back) {
        const auto c = static_cast<unsigned char>(end[-static_cast<std::ptrdiff_t>(back)]);
        if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back
        const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return length > back ? back : 0;
    }
    return 0;
}
}  // namespace

TDescriptorOutput::TDescriptorOutput(TFileHandle fd, std::string name) : Fd(fd), Name(std::move(name)), Out(this) {
    setp(Buffer, Buffer + sizeof Buffer);
}

TDescriptorOutput::~TDescriptorOutput() { Drain(true); }

bool TDescriptorOutput::Drain(bool all) {
    const char* p = pbase();
    const std::size_t kept = all ? 0 : CutCharacter(pbase(), pptr());
    const char* end = pptr() - kept;
    while (Failure == 0 && p < end) {
        const std::int64_t n = FileWrite(Fd, p, static_cast<std::size_t>(end - p), Name);
        if (n <= 0) {
            Failure = n < 0 ? errno : EIO;
            FailureCode = n < 0 ? NativeErrorFor(Failure) : 0;
        } else {
            p += n;
        }
    }
    std::memmove(Buffer, end, kept);  // what could not be written is dropped
    setp(Buffer, Buffer + sizeof Buffer);
    pbump(static_cast<int>(Failure == 0 ? kept : 0));
    return Failure == 0;
}

TDescriptorOutput::int_type TDescriptorOutput::overflow(int_type ch) {
    if (!Drain(false)) return traits_type::eof();
    if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
    *pptr() = traits_type::to_char_type(ch);
    pbump(1);
    return ch;
}

int TDescriptorOutput::sync() { return Drain(true) ? 0 : -1; }
