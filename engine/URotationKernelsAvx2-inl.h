// The cyclic rotation kernels for long phrases of up to 128 bytes written
// by hand for AVX2 (typed phrases: most pairs the engine measures). Included
// by URotationKernels.cpp inside its per-target namespace for Highway's
// AVX2 target only.
//
// Same sum as the plain kernels. Row k (bit r: position k of S meets its
// byte on rotation r of L) is one compare of S[k] with the |L| bytes of L
// read twice that start at position k, so no row needs turning. Then each block of
// four rows goes down its levels: level j of row k is level j - 1 of row k
// and'ed with row k - j + 1. Levels 2 and 3 are taken for every block; a
// block goes deeper only while one of its rows holds a longer run.
//
// No vector lives outside a function: constants are built in the calls.
namespace avx2 {

constexpr std::size_t MaxRows = 64;  // per word of L: |S| <= |L| <= 64 * W
// Empty rows before row 0. A block's lanes read back in step: once its
// last lane has read row -1, every lane of the block is empty, so no lane
// reads further back than four rows before row 0.
constexpr std::size_t Front = 4;

// Copies l[0, n) (1 <= n <= 64) to `to` without reading past l + n.
inline void CopyUpTo64(unsigned char* to, const unsigned char* l, std::size_t n) {
    if (n >= 32) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(l)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + n - 32),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(l + n - 32)));
    } else if (n >= 16) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_loadu_si128(reinterpret_cast<const __m128i*>(l)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + n - 16),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(l + n - 16)));
    } else if (n >= 8) {
        std::uint64_t a, b;
        std::memcpy(&a, l, 8);
        std::memcpy(&b, l + n - 8, 8);
        std::memcpy(to, &a, 8);
        std::memcpy(to + n - 8, &b, 8);
    } else {
        for (std::size_t i = 0; i < n; ++i) to[i] = l[i];
    }
}

// The bits set in each byte.
inline __m256i CountBits8(__m256i v, __m256i table, __m256i lowNibble) {
    const __m256i lo = _mm256_shuffle_epi8(table, _mm256_and_si256(v, lowNibble));
    const __m256i hi = _mm256_shuffle_epi8(table, _mm256_and_si256(_mm256_srli_epi16(v, 4), lowNibble));
    return _mm256_add_epi8(lo, hi);
}

// 64 bits of row k: position k of S against 64 bytes of L from position
// k + 64 * w on (of L read twice, in `doubled`).
inline u64 RowWord(const unsigned char* doubled, std::size_t k, std::size_t w, __m256i c) {
    const unsigned char* at = doubled + k + 64 * w;
    const __m256i a0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    const __m256i a1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32));
    const u64 lo = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a0, c)));
    const u64 hi = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a1, c)));
    return lo | (hi << 32);
}

// |L| <= 64 * W, W = 1 or 2; rows of W words, word w of all rows in
// rows[w].
template <std::size_t W>
u64 Cyclic(const u64*, const u64*, const unsigned char* l, std::size_t ll, const unsigned char* s, std::size_t ls) {
    static_assert(W == 1 || W == 2);
    alignas(32) u64 rows[W][Front + MaxRows * W + 4];
    // L twice; row k reads 64 * W bytes from k <= 64 * W - 1. Bytes past
    // 2 |L| only meet bits that are masked off, but are set all the same.
    alignas(32) unsigned char doubled[128 * W];
    const __m256i zero = _mm256_setzero_si256();
    for (std::size_t i = 0; i < sizeof doubled; i += 32) _mm256_store_si256(reinterpret_cast<__m256i*>(doubled + i), zero);
    if (W == 1) {
        CopyUpTo64(doubled, l, ll);
        CopyUpTo64(doubled + ll, l, ll);
    } else {
        // 64 < |L| <= 128.
        CopyUpTo64(doubled, l, 64);
        CopyUpTo64(doubled + 64, l + 64, ll - 64);
        CopyUpTo64(doubled + ll, l, 64);
        CopyUpTo64(doubled + ll + 64, l + 64, ll - 64);
    }
    for (std::size_t w = 0; w < W; ++w) _mm256_store_si256(reinterpret_cast<__m256i*>(rows[w]), zero);
    const std::size_t topBits = ll - 64 * (W - 1);  // 1 .. 64
    const u64 top = topBits == 64 ? ~u64{0} : (u64{1} << topBits) - 1;
    u64 matches = 0;
    if (W == 1 && ll <= 32) {
        for (std::size_t k = 0; k < ls; ++k) {
            const __m256i c = _mm256_set1_epi8(static_cast<char>(s[k]));
            const __m256i at = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(doubled + k));
            const u64 e = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(at, c))) & top;
            matches += static_cast<u64>(__builtin_popcountll(e));
            rows[0][Front + k] = e;
        }
    } else {
        for (std::size_t k = 0; k < ls; ++k) {
            const __m256i c = _mm256_set1_epi8(static_cast<char>(s[k]));
            for (std::size_t w = 0; w < W; ++w) {
                const u64 e = RowWord(doubled, k, w, c) & (w == W - 1 ? top : ~u64{0});
                matches += static_cast<u64>(__builtin_popcountll(e));
                rows[w][Front + k] = e;
            }
        }
    }
    const std::size_t blocks = (ls + 3) / 4;
    for (std::size_t k = ls; k < 4 * blocks; ++k)
        for (std::size_t w = 0; w < W; ++w) rows[w][Front + k] = 0;

    const __m256i table = _mm256_setr_epi8(0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4,  //
                                           0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4);
    const __m256i lowNibble = _mm256_set1_epi8(0x0F);
    const auto load = [](const u64* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); };
    __m256i sum = zero;
    for (std::size_t b = 0; b < blocks; ++b) {
        const std::size_t at = Front + 4 * b;
        // Levels 2 and 3 of the block's rows, word by word; at most 8 + 8
        // per byte.
        __m256i level3[W];
        __m256i any = zero;
        for (std::size_t w = 0; w < W; ++w) {
            const __m256i level2 = _mm256_and_si256(load(rows[w] + at), load(rows[w] + at - 1));
            level3[w] = _mm256_and_si256(level2, load(rows[w] + at - 2));
            const __m256i counts =
                _mm256_add_epi8(CountBits8(level2, table, lowNibble), CountBits8(level3[w], table, lowNibble));
            sum = _mm256_add_epi64(sum, _mm256_sad_epu8(counts, zero));
            any = _mm256_or_si256(any, level3[w]);
        }
        if (_mm256_testz_si256(any, any)) continue;
        for (std::size_t back = at - 3;; --back) {
            any = zero;
            __m256i counts = zero;
            for (std::size_t w = 0; w < W; ++w) {
                level3[w] = _mm256_and_si256(level3[w], load(rows[w] + back));
                counts = _mm256_add_epi8(counts, CountBits8(level3[w], table, lowNibble));
                any = _mm256_or_si256(any, level3[w]);
            }
            if (_mm256_testz_si256(any, any)) break;
            sum = _mm256_add_epi64(sum, _mm256_sad_epu8(counts, zero));
        }
    }
    const __m128i half = _mm_add_epi64(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1));
    const u64 deeper = static_cast<u64>(_mm_cvtsi128_si64(half)) + static_cast<u64>(_mm_extract_epi64(half, 1));
    return matches + 2 * deeper;
}

}  // namespace avx2
