// The common case of the normalization with AVX-512 (this file gets
// -mavx512f -mavx512bw; used only where the processor has them): 64 bytes
// per step instead of one.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "engine/UNormalizeSimple.h"

namespace {
using u64 = std::uint64_t;

inline __mmask64 Below(std::size_t n) { return n >= 64 ? ~__mmask64{0} : (__mmask64{1} << n) - 1; }
inline __mmask64 Eq(__m512i v, char c) { return _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(c)); }
}  // namespace

bool NormalizeSimpleAvx512(const unsigned char* p, std::size_t size, char* out) {
    if (size == 0) return true;
    // Per 64-byte chunk: where the blanks (space, tab) and the marks are,
    // after replacing the three bytes. A blank before a blank or a mark,
    // or a mark before anything but a blank or a mark, needs the general
    // path; so does a byte <= 0x20 at either end.
    u64 prevBlank = 0, prevMark = 0;  // bit 63: the previous chunk's last byte
    u64 bad = 0;
    for (std::size_t at = 0; at < size; at += 64) {
        const std::size_t n = size - at < 64 ? size - at : 64;
        const __mmask64 in = Below(n);
        const __m512i v = _mm512_maskz_loadu_epi8(in, p + at);
        __m512i mapped = _mm512_mask_blend_epi8(Eq(v, '\x8D'), v, _mm512_set1_epi8('H'));
        mapped = _mm512_mask_blend_epi8(Eq(v, '\xE0'), mapped, _mm512_set1_epi8('p'));
        mapped = _mm512_mask_blend_epi8(Eq(v, '\t'), mapped, _mm512_set1_epi8(' '));
        _mm512_mask_storeu_epi8(out + at, in, mapped);
        const u64 blank = _cvtmask64_u64(Eq(mapped, ' ')) & in;
        const u64 mark = (_cvtmask64_u64(Eq(mapped, '!')) | _cvtmask64_u64(Eq(mapped, ')')) |
                          _cvtmask64_u64(Eq(mapped, ',')) | _cvtmask64_u64(Eq(mapped, '.')) |
                          _cvtmask64_u64(Eq(mapped, ':')) | _cvtmask64_u64(Eq(mapped, ';')) |
                          _cvtmask64_u64(Eq(mapped, '?')) | _cvtmask64_u64(Eq(mapped, ']')) |
                          _cvtmask64_u64(Eq(mapped, '}'))) &
                         in;
        // Bit i of "before": the byte before byte i (the previous chunk's
        // last byte for i = 0).
        const u64 blankBefore = (blank << 1) | (prevBlank >> 63);
        const u64 markBefore = (mark << 1) | (prevMark >> 63);
        const u64 spacing = blank | mark;
        const u64 inRange = in & ~u64{at == 0 ? 1u : 0u};  // byte 0 of the text has no byte before it
        bad |= ((blankBefore & spacing) | (markBefore & ~spacing)) & inRange;
        prevBlank = n == 64 ? blank : blank << (64 - n);
        prevMark = n == 64 ? mark : mark << (64 - n);
    }
    return bad == 0 && static_cast<unsigned char>(out[0]) > 0x20 &&
           static_cast<unsigned char>(out[size - 1]) > 0x20;
}
