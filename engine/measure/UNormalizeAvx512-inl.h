// The normalization written by hand for AVX-512 with VBMI, VBMI2 and BMI2:
// 64 bytes per step instead of one. Included by UNormalize.cpp inside its
// per-target namespace for Highway's AVX3_DL target only, so it is compiled
// with those instructions allowed and runs only where the processor has them.
//
// The normalized phrase keeps, in order, every byte of the text that is not
// a blank (space or tab), from the first byte > 0x20 to the last one, with
// the three replacements made; between two kept bytes a and b it has one
// space or none. Counting the blanks between them as r, the plain form's
// steps give a space exactly when r + [a is a mark] - [b is a mark] >= 1
// (a mark adds a space after itself and takes back one before itself;
// runs of spaces shrink to one). Here that is worked out with bit masks
// for 64 bytes at once, and the bytes and spaces to keep are packed
// together with one compress.
//
// No vector lives outside a function: constants are built in the calls.
namespace avx512 {
using u64 = std::uint64_t;

inline __mmask64 Below(std::size_t n) { return n >= 64 ? ~__mmask64{0} : (__mmask64{1} << n) - 1; }

struct TChunk {
    __m512i Mapped;
    u64 Blank, Mark, Visible;  // visible: byte > 0x20
};

inline u64 Visible(const unsigned char* p, std::size_t n) {
    // The replacements never move a byte across 0x20.
    const __mmask64 in = Below(n);
    return _cvtmask64_u64(_mm512_mask_cmpgt_epu8_mask(in, _mm512_maskz_loadu_epi8(in, p), _mm512_set1_epi8(0x20)));
}

inline TChunk Classify(const unsigned char* p, std::size_t n, __m512i markLow, __m512i markHigh) {
    const __mmask64 in = Below(n);
    const __m512i v = _mm512_maskz_loadu_epi8(in, p);
    __m512i m = _mm512_mask_blend_epi8(_mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('\x8D')), v, _mm512_set1_epi8('H'));
    m = _mm512_mask_blend_epi8(_mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('\xE0')), m, _mm512_set1_epi8('p'));
    const __mmask64 blank = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(' ')) | _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('\t'));
    m = _mm512_mask_blend_epi8(blank, m, _mm512_set1_epi8(' '));
    // Marks: a 128-entry table looked up by the low seven bits, for bytes below 0x80.
    const __m512i hit = _mm512_permutex2var_epi8(markHigh, v, markLow);
    const __mmask64 ascii = _mm512_cmplt_epu8_mask(v, _mm512_set1_epi8(static_cast<char>(0x80)));
    TChunk c;
    c.Mapped = m;
    c.Blank = _cvtmask64_u64(blank) & in;
    c.Mark = _cvtmask64_u64(_mm512_mask_test_epi8_mask(ascii, hit, hit)) & in;
    c.Visible = _cvtmask64_u64(_mm512_cmpgt_epu8_mask(v, _mm512_set1_epi8(0x20))) & in;
    return c;
}


std::size_t Normalize(const unsigned char* p, std::size_t size, char* out, bool& fixpoint) {
    // Vector constants live here, not at file scope: a file-scope vector is
    // built by start-up code, which would run these instructions before any
    // check of the processor.
    // 1 at the seven low bits of each mark (all marks are below 0x80).
    // _mm512_set_epi8 lists bytes from the highest (63) down to 0.
    const __m512i markLow = _mm512_set_epi8(0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,   // 0x7F..0x70: }
                                            0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,   // 0x6F..0x60
                                            0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,   // 0x5F..0x50: ]
                                            0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);  // 0x4F..0x40
    const __m512i markHigh = _mm512_set_epi8(1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 0x3F..0x30: ? ; :
                                         0, 1, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0,  // 0x2F..0x20: . , ) !
                                         0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 0x1F..0x10
                                         0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0); // 0x0F..0x00
    // Byte order for interleaving: after unpacking with spaces, lane L of the
    // low half holds bytes 8L..8L+7 and of the high half 32+8L..32+8L+7.
    const __m512i spread = _mm512_set_epi8(63, 62, 61, 60, 59, 58, 57, 56, 31, 30, 29, 28, 27, 26, 25, 24,  //
                                       55, 54, 53, 52, 51, 50, 49, 48, 23, 22, 21, 20, 19, 18, 17, 16,  //
                                       47, 46, 45, 44, 43, 42, 41, 40, 15, 14, 13, 12, 11, 10, 9, 8,    //
                                       39, 38, 37, 36, 35, 34, 33, 32, 7, 6, 5, 4, 3, 2, 1, 0);
    fixpoint = true;
    // The last byte > 0x20 ends the phrase.
    std::size_t end = size;
    while (end > 0) {
        const std::size_t at = end >= 64 ? end - 64 : 0;
        const u64 visible = Visible(p + at, end - at);
        if (visible) {
            end = at + 64 - static_cast<std::size_t>(__builtin_clzll(visible));
            break;
        }
        end = at;
    }
    std::size_t o = 0;
    bool started = false;
    u64 prevBlank = 0, prevMark = 0;  // bits 62, 63: the previous chunk's last two bytes
    const __m512i spaces = _mm512_set1_epi8(' ');
    for (std::size_t at = 0; at < end; at += 64) {
        const std::size_t n = end - at < 64 ? end - at : 64;
        const TChunk c = Classify(p + at, n, markLow, markHigh);
        const u64 in = Below(n);
        u64 kept = ~c.Blank & in;
        if (!started) {
            // Everything before the first byte > 0x20 goes.
            if (c.Visible == 0) continue;
            kept &= ~u64{0} << __builtin_ctzll(c.Visible);
        }
        const u64 b1 = (c.Blank << 1) | (prevBlank >> 63), b2 = (c.Blank << 2) | (prevBlank >> 62);
        const u64 m1 = (c.Mark << 1) | (prevMark >> 63), m2 = (c.Mark << 2) | (prevMark >> 62);
        u64 space = (b1 & b2) | (b1 & ~b2 & ~(c.Mark & ~m2)) | (~b1 & m1 & ~c.Mark);
        space &= kept;
        if (!started) {
            space &= ~(kept & (~kept + 1));  // nothing before the first kept byte
            started = true;
        }
        if (space & c.Mark) fixpoint = false;  // a space before a mark: not final
        // Interleave (space, byte) pairs and pack the ones kept.
        const __m512i spreadBytes = _mm512_permutexvar_epi8(spread, c.Mapped);
        const __m512i low = _mm512_unpacklo_epi8(spaces, spreadBytes), high = _mm512_unpackhi_epi8(spaces, spreadBytes);
        const u64 selLow = _pdep_u64(space & 0xFFFFFFFFu, 0x5555555555555555ULL) |
                           _pdep_u64(kept & 0xFFFFFFFFu, 0xAAAAAAAAAAAAAAAAULL);
        const u64 selHigh = _pdep_u64(space >> 32, 0x5555555555555555ULL) | _pdep_u64(kept >> 32, 0xAAAAAAAAAAAAAAAAULL);
        _mm512_storeu_si512(out + o, _mm512_maskz_compress_epi8(_cvtu64_mask64(selLow), low));
        o += static_cast<std::size_t>(__builtin_popcountll(selLow));
        _mm512_storeu_si512(out + o, _mm512_maskz_compress_epi8(_cvtu64_mask64(selHigh), high));
        o += static_cast<std::size_t>(__builtin_popcountll(selHigh));
        prevBlank = n == 64 ? c.Blank : c.Blank << (64 - n);
        prevMark = n == 64 ? c.Mark : c.Mark << (64 - n);
    }
    return o;
}
}  // namespace avx512
