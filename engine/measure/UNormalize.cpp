// The normalization, compiled once per processor target by Highway
// (foreach_target.h re-includes this file for each): a vector form that
// handles the common text - already normal once the three replacements
// are made - and the byte-at-a-time general form for everything else.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "engine/measure/UNormalize.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"

#include <cstdint>

#include "engine/measure/UNormalForm.h"
#include "engine/measure/UKernelDispatch.h"
#include "engine/measure/UNormalize.h"
#include "engine/measure/UNormalizeForms.h"

#ifndef VELMORA_NORMALIZE_SHARED
#define VELMORA_NORMALIZE_SHARED
// Compiled once, for every processor.
namespace {
// How the normalization treats each byte.
enum : unsigned char { Plain = 0, Blank = 1, Mark = 2 };

struct TByteTable {
    unsigned char Kind[256] = {};
    char Byte[256] = {};  // the byte after replacement
    // BadPair[a][b]: bytes of kinds a, b side by side (after replacement)
    // mean the normalization would change the text: a space before a
    // space or a mark, or a mark before anything but a space or a mark.
    unsigned char BadPair[3][3] = {{0, 0, 0}, {0, 1, 1}, {1, 0, 0}};
    constexpr TByteTable() {
        for (int b = 0; b < 256; ++b) Byte[b] = static_cast<char>(b);
        for (std::size_t k = 0; k < ReplacedChars.size(); ++k)
            Byte[static_cast<unsigned char>(ReplacedChars[k])] = ReplacementChars[k];
        // A blank is a byte that is a space once replaced (the tab).
        for (int b = 0; b < 256; ++b)
            if (Byte[b] == ' ') Kind[b] = Blank;
        for (char c : SpacedPunctuation) Kind[static_cast<unsigned char>(c)] = Mark;
    }
};
// Built by the compiler: no start-up code.
constexpr TByteTable Table;

// The common case, checked and done in one branch-free pass: once the three
// bytes are replaced, the text needs nothing else (its ends are bytes
// > 0x20, no space stands before a space or a mark, every mark is followed
// by a space or a mark). Writes the replaced bytes to out and returns
// whether that is the normalized form.
bool NormalizeSimplePlain(const unsigned char* p, std::size_t size, char* out) {
    if (size == 0) return true;
    unsigned char bad = 0;
    unsigned char prev = Table.Kind[p[0]];
    out[0] = Table.Byte[p[0]];
    for (std::size_t i = 1; i < size; ++i) {
        const unsigned char kind = Table.Kind[p[i]];
        out[i] = Table.Byte[p[i]];
        bad |= Table.BadPair[prev][kind];
        prev = kind;
    }
    return !bad && static_cast<unsigned char>(out[0]) > 0x20 && static_cast<unsigned char>(out[size - 1]) > 0x20;
}

// The general case. fixpoint is set to false when the result may change
// under a second normalization: that happens only where a space was kept
// in front of a mark (two or more blanks stood before it).
std::size_t NormalizeGeneral(const unsigned char* p, std::size_t size, char* base, bool& fixpoint) {
    // One pass does what the plain form does in three (replace and space the
    // marks; trim; shrink runs of spaces): spaces are held back as a count
    // and written, as one, only before the next byte that is kept. A mark
    // takes back one held space (the one directly before it) and holds the
    // space it adds after itself. Bytes <= 0x20 at the start are skipped;
    // the end is cut after the last byte > 0x20.
    const auto* const end = p + size;
    while (p < end && static_cast<unsigned char>(Table.Byte[*p]) <= 0x20) ++p;
    std::size_t o = 0, last = 0, held = 0;
    fixpoint = true;
    for (; p < end; ++p) {
        const unsigned char b = *p;
        const char c = Table.Byte[b];
        if (Table.Kind[b] == Mark) {
            if (held >= 2) {
                base[o++] = ' ';
                fixpoint = false;
            }
            base[o++] = c;
            last = o;
            held = 1;
            continue;
        }
        // Branch-free: spaces come every few bytes, too irregular to predict.
        const std::size_t kept = c != ' ';
        base[o] = ' ';
        o += kept & static_cast<std::size_t>(held != 0);
        base[o] = c;
        o += kept;
        const std::size_t visible = 0 - static_cast<std::size_t>(static_cast<unsigned char>(c) > 0x20);
        last += (o - last) & visible;
        held = (held + 1) & (kept - 1);
    }
    return last;
}

// Marks by the two halves of their byte (all marks are below 0x80): bit h
// of HighNibble[x >> 4] and of LowNibble[x & 15] both set. ! ) , . are
// 0x2_, : ; ? 0x3_, ] 0x5_, } 0x7_.
alignas(16) constexpr unsigned char HighNibble[16] = {0, 0, 1, 2, 0, 4, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0};
alignas(16) constexpr unsigned char LowNibble[16] = {0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 2, 2, 1, 4 | 8, 1, 2};
}  // namespace

std::size_t NormalizePlain(const unsigned char* p, std::size_t size, char* out, bool& fixpoint) {
    if (NormalizeSimplePlain(p, size, out)) {
        fixpoint = true;
        return size;
    }
    return NormalizeGeneral(p, size, out, fixpoint);
}
#endif  // VELMORA_NORMALIZE_SHARED

HWY_BEFORE_NAMESPACE();
namespace velmora {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET == HWY_AVX3_DL
VELMORA_AVX512_INTRINSICS_BEGIN
#include "engine/measure/UNormalizeAvx512-inl.h"
VELMORA_AVX512_INTRINSICS_END

std::size_t Normalize(const unsigned char* p, std::size_t size, char* out, bool& fixpoint) {
    return avx512::Normalize(p, size, out, fixpoint);
}
#else
// Texts of up to this many bytes may have single spaces in front of marks
// dropped by the vector form ("Как дела ?", "да , конечно"): one bit per
// byte position in DropWords words.
constexpr std::size_t MaxDropText = 256;
constexpr std::size_t DropWords = MaxDropText / 64 + 1;

// The bytes of v with the three replacements made.
template <class D>
hn::Vec<D> Replaced(D d, hn::Vec<D> v) {
    using V = hn::Vec<D>;
    const V space = hn::Set(d, ' '), tab = hn::Set(d, '\t');
    const V from1 = hn::Set(d, 0x8D), to1 = hn::Set(d, 'H'), from2 = hn::Set(d, 0xE0), to2 = hn::Set(d, 'p');
    V mapped = hn::IfThenElse(hn::Eq(v, from1), to1, v);
    mapped = hn::IfThenElse(hn::Eq(v, from2), to2, mapped);
    return hn::IfThenElse(hn::Eq(v, tab), space, mapped);
}

// The simple case (see NormalizeSimplePlain) for bytes 1 .. size - 1, a
// vector of Lanes(d) <= size - 1 bytes at a time; the last step overlaps
// the one before. Each byte's kind is paired with the kind of the byte
// before it, read by a second load one byte back. With drops given, a
// blank directly in front of a mark is not a fault but is recorded there
// (bit j: byte j is such a blank) for Compact to remove; without, it
// sends the text to the general form like any other fault. dropped is set
// when a blank was recorded (drops is zeroed by the caller).
template <class D>
bool SimpleVector(D d, const unsigned char* p, std::size_t size, char* out, std::uint64_t* drops, bool& dropped) {
    using V = hn::Vec<D>;
    const std::size_t n = hn::Lanes(d);
    const V lowTable = hn::LoadDup128(d, LowNibble), highTable = hn::LoadDup128(d, HighNibble);
    const V space = hn::Set(d, ' '), tab = hn::Set(d, '\t'), fifteen = hn::Set(d, 15);
    const auto blank = [&](V v) { return hn::Or(hn::Eq(v, space), hn::Eq(v, tab)); };
    const auto mark = [&](V v) {
        const V hit = hn::And(hn::TableLookupBytes(lowTable, hn::And(v, fifteen)),
                              hn::TableLookupBytes(highTable, hn::ShiftRight<4>(v)));
        return hn::Ne(hit, hn::Zero(d));
    };
    auto bad = hn::FirstN(d, 0);
    bool any = false;
    for (std::size_t i = 1;; i += n) {
        if (i + n > size) i = size - n;
        const V v = hn::LoadU(d, p + i), before = hn::LoadU(d, p + i - 1);
        const auto b = blank(v), m = mark(v), bBefore = blank(before), mBefore = mark(before);
        const auto spaceOrMark = hn::Or(b, m);
        const auto spaceBeforeMark = hn::And(bBefore, m);
        bad = hn::Or(bad, hn::Or(hn::And(bBefore, b), hn::AndNot(spaceOrMark, mBefore)));
        if (!drops) {
            bad = hn::Or(bad, spaceBeforeMark);
        } else if (!hn::AllFalse(d, spaceBeforeMark)) {
            // Lane k is byte i + k; the blank to drop is the byte before it.
            std::uint64_t bits = 0;
            hn::StoreMaskBits(d, spaceBeforeMark, reinterpret_cast<std::uint8_t*>(&bits));
            const std::size_t at = i - 1, word = at / 64, shift = at % 64;
            drops[word] |= bits << shift;
            if (shift != 0) drops[word + 1] |= bits >> (64 - shift);
            any = true;
        }
        hn::StoreU(Replaced(d, v), d, reinterpret_cast<unsigned char*>(out) + i);
        if (i + n >= size) break;
    }
    dropped = any;
    return hn::AllFalse(d, bad);
}

// Writes the replaced bytes of src[0, n) to dst, and may write up to 15
// bytes more past dst + n; reads nothing at or past end. Compact's pieces
// are copied from the text, not moved within out: loads from out would
// straddle the stores that just wrote it and wait for them to reach the
// cache.
inline void CopyReplaced(char* dst, const unsigned char* src, std::size_t n, const unsigned char* end) {
    const hn::CappedTag<unsigned char, 16> d;
    const std::size_t w = hn::Lanes(d);
    const auto available = static_cast<std::size_t>(end - src);
    std::size_t i = 0;
    for (; i < n && i + w <= available; i += w)
        hn::StoreU(Replaced(d, hn::LoadU(d, src + i)), d, reinterpret_cast<unsigned char*>(dst) + i);
    for (; i < n; ++i) dst[i] = Table.Byte[src[i]];
}

// Removes the blanks recorded in drops from out (which holds the simple
// case's replaced bytes of p) and returns the new length: a single blank
// between a plain byte and a mark is all the normalization takes away
// there. A blank after a mark is no such case (the mark's own space and
// the blank are two, and one of them stays): then the general form does
// the whole text.
std::size_t Compact(const unsigned char* p, std::size_t size, char* out, const std::uint64_t* drops, bool& fixpoint) {
    std::size_t to = 0, from = 0;
    for (std::size_t w = 0; w < DropWords; ++w) {
        for (std::uint64_t bits = drops[w]; bits != 0; bits &= bits - 1) {
            const std::size_t j = 64 * w + static_cast<std::size_t>(__builtin_ctzll(bits));
            // j >= 1: byte 0 is above 0x20, so no blank.
            if (Table.Kind[p[j - 1]] != Plain) return NormalizeGeneral(p, size, out, fixpoint);
            if (to != from) CopyReplaced(out + to, p + from, j - from, p + size);  // the first piece is in place
            to += j - from;
            from = j + 1;
        }
    }
    CopyReplaced(out + to, p + from, size - from, p + size);
    fixpoint = true;
    return to + size - from;
}

std::size_t Normalize(const unsigned char* p, std::size_t size, char* out, bool& fixpoint) {
#if HWY_TARGET == HWY_SCALAR
    // One lane: the byte-at-a-time form is the vector form.
    return NormalizePlain(p, size, out, fixpoint);
#else
    const hn::ScalableTag<unsigned char> full;
    const hn::CappedTag<unsigned char, 16> half;
    // Vectors need at least one byte after the first; the ends are checked here.
    if (size >= 2 && static_cast<unsigned char>(Table.Byte[p[0]]) > 0x20 &&
        static_cast<unsigned char>(Table.Byte[p[size - 1]]) > 0x20) {
        if (size - 1 >= hn::Lanes(half)) {
            out[0] = Table.Byte[p[0]];
            std::uint64_t dropBits[DropWords] = {};
            std::uint64_t* const drops = size <= MaxDropText ? dropBits : nullptr;
            bool dropped = false;
            const bool simple = size - 1 >= hn::Lanes(full) ? SimpleVector(full, p, size, out, drops, dropped)
                                                            : SimpleVector(half, p, size, out, drops, dropped);
            if (simple) {
                if (dropped) return Compact(p, size, out, dropBits, fixpoint);
                fixpoint = true;
                return size;
            }
            return NormalizeGeneral(p, size, out, fixpoint);
        }
    }
    return NormalizePlain(p, size, out, fixpoint);
#endif
}
#endif

}  // namespace HWY_NAMESPACE
}  // namespace velmora
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace velmora {
// Unqualified inside the namespace: with a single target compiled the
// dispatch is a plain call of N_<TARGET>::Normalize.
HWY_EXPORT(Normalize);
std::size_t Dispatch(const unsigned char* p, std::size_t size, char* out, bool& fixpoint) {
    return VELMORA_DISPATCH(Normalize)(p, size, out, fixpoint);
}
}  // namespace velmora

std::size_t NormalizeKernel(const unsigned char* p, std::size_t size, char* out, bool& fixpoint) {
    return velmora::Dispatch(p, size, out, fixpoint);
}

namespace {
std::string_view Normalize(const char* text, std::size_t size, std::string& out, bool& fixpoint) {
    // The result can at most double the length; the vector forms write
    // whole vectors past its end.
    if (out.size() < 2 * size + 64) out.resize(2 * size + 64);
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    return std::string_view(out.data(), NormalizeKernel(p, size, out.data(), fixpoint));
}
}  // namespace

std::string_view NormalizeInto(const char* text, std::size_t size, std::string& out) {
    bool fixpoint;
    return Normalize(text, size, out, fixpoint);
}

std::string_view NormalizeTwiceInto(const char* text, std::size_t size, std::string& out,
                                    std::string& scratch) {
    bool fixpoint;
    const std::string_view once = Normalize(text, size, scratch, fixpoint);
    if (fixpoint) return once;
    return Normalize(once.data(), once.size(), out, fixpoint);
}
#endif  // HWY_ONCE
