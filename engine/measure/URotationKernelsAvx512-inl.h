// The cyclic rotation kernels for phrases of up to 128 bytes written by hand
// for AVX-512 with VPOPCNTDQ. Included by URotationKernels.cpp inside its
// per-target namespace for Highway's AVX3_DL target only.
//
// Same sums as the plain kernels, computed eight rows at a time: a row's
// mask over L comes from the byte-mask table when there is one, else from
// one compare of L's bytes with the row's byte. First every row's mask is
// turned into rotation order (R[k], bit r: position k of S meets its byte
// on rotation r of L); then each block of eight rows goes down its levels:
// level j of row k is level j - 1 of row k and'ed with R[k - j + 1] (a run
// of at least j ending at row k; rows before row 0 are empty), until the
// level is empty in all eight rows.
//
// No vector lives outside a function: constants are built in the calls.
namespace avx512 {

constexpr std::size_t MaxRows = 128;  // |S| <= |L| <= 128
constexpr std::size_t Front = 128;    // empty rows before row 0

inline __mmask64 Below(std::size_t n) { return n >= 64 ? ~__mmask64{0} : (__mmask64{1} << n) - 1; }

// W = 1: |L| <= 64.
u64 Cyclic1(const u64* masks, const u64*, const unsigned char* l, std::size_t ll, const unsigned char* s,
            std::size_t ls) {
    alignas(64) u64 rows[Front + MaxRows + 8];
    alignas(64) u64 level[MaxRows + 8];
    // Level j reads back j - 1 <= ls - 1 rows from row 0 of a block.
    std::memset(rows + Front - ls, 0, sizeof(u64) * ls);
    if (masks) {
        // A table of L's byte masks is at hand: one load per row.
        for (std::size_t k = 0; k < ls; ++k) rows[Front + k] = masks[s[k]];
    } else {
        const __mmask64 inL = Below(ll);
        const __m512i phrase = _mm512_maskz_loadu_epi8(inL, l);
        for (std::size_t k = 0; k < ls; ++k)
            rows[Front + k] =
                _cvtmask64_u64(_mm512_mask_cmpeq_epi8_mask(inL, phrase, _mm512_set1_epi8(static_cast<char>(s[k]))));
    }
    const std::size_t blocks = (ls + 7) / 8;
    for (std::size_t k = ls; k < 8 * blocks; ++k) rows[Front + k] = 0;
    const __m512i lane = _mm512_set_epi64(7, 6, 5, 4, 3, 2, 1, 0);
    const __m512i topShift = _mm512_set1_epi64(static_cast<long long>(ll - 1));
    const __m512i lengthMask = _mm512_set1_epi64(static_cast<long long>(ll == 64 ? ~u64{0} : (u64{1} << ll) - 1));
    __m512i matches = _mm512_setzero_si512();
    for (std::size_t b = 0; b < blocks; ++b) {
        const __m512i k = _mm512_add_epi64(_mm512_set1_epi64(static_cast<long long>(8 * b)), lane);
        const __m512i e = _mm512_load_si512(rows + Front + 8 * b);
        matches = _mm512_add_epi64(matches, _mm512_popcnt_epi64(e));
        // Turned right by k within ll bits: (e >> k) | (e << (ll - k)).
        const __m512i right = _mm512_srlv_epi64(e, k);
        const __m512i left = _mm512_sllv_epi64(_mm512_slli_epi64(e, 1), _mm512_sub_epi64(topShift, k));
        const __m512i r = _mm512_and_si512(_mm512_or_si512(right, left), lengthMask);
        _mm512_store_si512(rows + Front + 8 * b, r);
        _mm512_store_si512(level + 8 * b, r);
    }
    // Levels, block by block: each block of eight rows goes down its
    // levels until none of its rows holds a run that long.
    __m512i sum = _mm512_setzero_si512();
    for (std::size_t b = 0; b < blocks; ++b) {
        __m512i v = _mm512_load_si512(level + 8 * b);
        const u64* back = rows + Front + 8 * b - 1;
        for (;;) {
            v = _mm512_and_si512(v, _mm512_loadu_si512(back));
            if (_mm512_test_epi64_mask(v, v) == 0) break;
            sum = _mm512_add_epi64(sum, _mm512_popcnt_epi64(v));
            --back;
        }
    }
    const u64 m = static_cast<u64>(_mm512_reduce_add_epi64(matches));
    const u64 deeper = static_cast<u64>(_mm512_reduce_add_epi64(sum));
    return m + 2 * deeper;
}

// W = 2: 64 < |L| <= 128; each mask is a low and a high word.
u64 Cyclic2(const u64* masks, const u64*, const unsigned char* l, std::size_t ll, const unsigned char* s,
            std::size_t ls) {
    alignas(64) u64 rowsLo[Front + MaxRows + 8], rowsHi[Front + MaxRows + 8];
    alignas(64) u64 levelLo[MaxRows + 8], levelHi[MaxRows + 8];
    std::memset(rowsLo + Front - ls, 0, sizeof(u64) * ls);
    std::memset(rowsHi + Front - ls, 0, sizeof(u64) * ls);
    if (masks) {
        for (std::size_t k = 0; k < ls; ++k) {
            rowsLo[Front + k] = masks[2 * s[k]];
            rowsHi[Front + k] = masks[2 * s[k] + 1];
        }
    } else {
        const __mmask64 inHigh = Below(ll - 64);
        const __m512i low = _mm512_loadu_si512(l), high = _mm512_maskz_loadu_epi8(inHigh, l + 64);
        for (std::size_t k = 0; k < ls; ++k) {
            const __m512i c = _mm512_set1_epi8(static_cast<char>(s[k]));
            rowsLo[Front + k] = _cvtmask64_u64(_mm512_cmpeq_epi8_mask(low, c));
            rowsHi[Front + k] = _cvtmask64_u64(_mm512_mask_cmpeq_epi8_mask(inHigh, high, c));
        }
    }
    const std::size_t blocks = (ls + 7) / 8;
    for (std::size_t k = ls; k < 8 * blocks; ++k) rowsLo[Front + k] = rowsHi[Front + k] = 0;
    const __m512i lane = _mm512_set_epi64(7, 6, 5, 4, 3, 2, 1, 0);
    const __m512i sixtyFour = _mm512_set1_epi64(64);
    const __m512i length = _mm512_set1_epi64(static_cast<long long>(ll));
    const __m512i highMask =
        _mm512_set1_epi64(static_cast<long long>(ll == 128 ? ~u64{0} : (u64{1} << (ll - 64)) - 1));
    __m512i matches = _mm512_setzero_si512();
    for (std::size_t b = 0; b < blocks; ++b) {
        const __m512i k = _mm512_add_epi64(_mm512_set1_epi64(static_cast<long long>(8 * b)), lane);
        const __m512i lo = _mm512_load_si512(rowsLo + Front + 8 * b);
        const __m512i hi = _mm512_load_si512(rowsHi + Front + 8 * b);
        matches = _mm512_add_epi64(matches, _mm512_add_epi64(_mm512_popcnt_epi64(lo), _mm512_popcnt_epi64(hi)));
        // 128-bit shifts by per-lane counts; a count of 64 or more (or a
        // "negative" one, which wraps to a huge count) shifts a word out.
        const __m512i kMinus = _mm512_sub_epi64(k, sixtyFour), kFrom = _mm512_sub_epi64(sixtyFour, k);
        const __m512i rightLo = _mm512_or_si512(_mm512_or_si512(_mm512_srlv_epi64(lo, k), _mm512_sllv_epi64(hi, kFrom)),
                                                _mm512_srlv_epi64(hi, kMinus));
        const __m512i rightHi = _mm512_srlv_epi64(hi, k);
        const __m512i up = _mm512_sub_epi64(length, k);  // 1 .. ll
        const __m512i upMinus = _mm512_sub_epi64(up, sixtyFour), upFrom = _mm512_sub_epi64(sixtyFour, up);
        const __m512i leftLo = _mm512_sllv_epi64(lo, up);
        const __m512i leftHi = _mm512_or_si512(_mm512_or_si512(_mm512_sllv_epi64(hi, up), _mm512_srlv_epi64(lo, upFrom)),
                                               _mm512_sllv_epi64(lo, upMinus));
        const __m512i rLo = _mm512_or_si512(rightLo, leftLo);
        const __m512i rHi = _mm512_and_si512(_mm512_or_si512(rightHi, leftHi), highMask);
        _mm512_store_si512(rowsLo + Front + 8 * b, rLo);
        _mm512_store_si512(rowsHi + Front + 8 * b, rHi);
        _mm512_store_si512(levelLo + 8 * b, rLo);
        _mm512_store_si512(levelHi + 8 * b, rHi);
    }
    // Levels, block by block (see Cyclic1).
    __m512i sum = _mm512_setzero_si512();
    for (std::size_t b = 0; b < blocks; ++b) {
        __m512i vLo = _mm512_load_si512(levelLo + 8 * b), vHi = _mm512_load_si512(levelHi + 8 * b);
        const u64* backLo = rowsLo + Front + 8 * b - 1;
        const u64* backHi = rowsHi + Front + 8 * b - 1;
        for (;;) {
            vLo = _mm512_and_si512(vLo, _mm512_loadu_si512(backLo));
            vHi = _mm512_and_si512(vHi, _mm512_loadu_si512(backHi));
            const __m512i either = _mm512_or_si512(vLo, vHi);
            if (_mm512_test_epi64_mask(either, either) == 0) break;
            sum = _mm512_add_epi64(sum, _mm512_add_epi64(_mm512_popcnt_epi64(vLo), _mm512_popcnt_epi64(vHi)));
            --backLo;
            --backHi;
        }
    }
    const u64 m = static_cast<u64>(_mm512_reduce_add_epi64(matches));
    const u64 deeper = static_cast<u64>(_mm512_reduce_add_epi64(sum));
    return m + 2 * deeper;
}
}  // namespace avx512
