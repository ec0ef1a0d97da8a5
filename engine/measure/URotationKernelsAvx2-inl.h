// The cyclic rotation kernels for long phrases of up to 128 bytes written
// by hand for AVX2 (typed phrases: most pairs the engine measures). Included
// by URotationKernels.cpp inside its per-target namespace for Highway's
// AVX2 target only.
//
// Same sum as the plain kernels, without their levels: a byte counter per
// rotation follows every run as it grows (see CountRuns).
//
// No vector lives outside a function: constants are built in the calls.
namespace avx2 {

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

// Bytes of which the first 32 are set: loaded from 32 - n, the first n
// lanes of a vector.
alignas(32) constexpr unsigned char FirstLanes[64] = {
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// |L| <= 32 * V: V vectors of 32 byte lanes, lane r for rotation r. Row k
// compares S[k] with the bytes of L read twice from position k on, which
// is rotation r laid over position k in lane r; a lane's counter holds the
// length c of the run that ends at row k on its rotation. Every match adds
// 2c - 1 (so a run of n adds n * n): the rows' sum of c, doubled, less the
// matches, which a second byte counter per lane keeps. c and the matches of
// a lane are at most |S| <= 128, so both counters fit a byte.
//
// With |L| <= 64 (V <= 2) the counters c are also summed in bytes, over R
// rows at a time, before they are widened (one widening sum per R rows
// instead of per row): R * V * |S| <= 255 keeps those sums in a byte (see
// CountRunsFor). The lanes past |L| then run unmasked, and are masked off
// once per R rows in the sums and once at the end in the matches: two
// vector operations less per row than masking each row; the kernel alone
// some 10 % faster on typical pairs (24 x 42 bytes: 29 -> 25 ns).
//
// LaidTwice: l is L laid out twice by LayTwice, and the rows are read from
// it; otherwise they are read from a copy made here.
template <std::size_t V, bool LaidTwice = false, std::size_t R = 1>
u64 CountRuns(const unsigned char* l, std::size_t ll, const unsigned char* s, std::size_t ls) {
    static_assert(V >= 1 && V <= 4 && R >= 1 && (R == 1 || V <= 2));
    const __m256i zero = _mm256_setzero_si256();
    // Row k reads 32 * V bytes from k <= 32 * V - 1. Bytes past 2 |L| are
    // read only by the lanes past |L|, which are masked off.
    alignas(32) unsigned char copy[LaidTwice ? 1 : 64 * V];
    const unsigned char* doubled = l;
    if constexpr (!LaidTwice) {
        // Set, though masked off.
        for (std::size_t i = 0; i < sizeof copy; i += 32) _mm256_store_si256(reinterpret_cast<__m256i*>(copy + i), zero);
        if constexpr (V <= 2) {  // |L| <= 64
            CopyUpTo64(copy, l, ll);
            CopyUpTo64(copy + ll, l, ll);
        } else {
            CopyUpTo64(copy, l, 64);
            CopyUpTo64(copy + 64, l + 64, ll - 64);
            CopyUpTo64(copy + ll, l, 64);
            CopyUpTo64(copy + ll + 64, l + 64, ll - 64);
        }
        doubled = copy;
    }
    const auto rowOf = [doubled](std::size_t k, std::size_t v) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(doubled + k + 32 * v));
    };
    // The lanes of the last vector that are rotations of L.
    const __m256i valid =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(FirstLanes + 32 - (ll - 32 * (V - 1))));
    __m256i sum = zero;  // of c, over rows
    __m256i matches = zero;
    if constexpr (V <= 2) {
        __m256i run0 = zero, run1 = zero, hits0 = zero, hits1 = zero;
        // Adds row k's counters to the byte sums acc0 and acc1.
        const auto row = [&](std::size_t k, __m256i& acc0, __m256i& acc1) {
            const __m256i c = _mm256_set1_epi8(static_cast<char>(s[k]));
            // match is -1 where the bytes meet: the run grows by one there and ends elsewhere.
            const __m256i m0 = _mm256_cmpeq_epi8(rowOf(k, 0), c);
            run0 = _mm256_and_si256(_mm256_sub_epi8(run0, m0), m0);
            hits0 = _mm256_sub_epi8(hits0, m0);
            acc0 = _mm256_add_epi8(acc0, run0);
            if constexpr (V == 2) {
                const __m256i m1 = _mm256_cmpeq_epi8(rowOf(k, 1), c);
                run1 = _mm256_and_si256(_mm256_sub_epi8(run1, m1), m1);
                hits1 = _mm256_sub_epi8(hits1, m1);
                acc1 = _mm256_add_epi8(acc1, run1);
            }
        };
        // The byte sums of both vectors fit one byte together.
        const auto widen = [&](__m256i acc0, __m256i acc1) {
            const __m256i both = V == 2 ? _mm256_add_epi8(acc0, _mm256_and_si256(acc1, valid)) : _mm256_and_si256(acc0, valid);
            sum = _mm256_add_epi64(sum, _mm256_sad_epu8(both, zero));
        };
        std::size_t k = 0;
        for (; k + R <= ls; k += R) {
            __m256i acc0 = zero, acc1 = zero;
#pragma GCC unroll 4
            for (std::size_t j = 0; j < R; ++j) row(k + j, acc0, acc1);
            widen(acc0, acc1);
        }
        if (k < ls) {
            __m256i acc0 = zero, acc1 = zero;
            for (; k < ls; ++k) row(k, acc0, acc1);
            widen(acc0, acc1);
        }
        // At most 2 |S| <= 128 per lane.
        const __m256i hits = V == 2 ? _mm256_add_epi8(hits0, _mm256_and_si256(hits1, valid)) : _mm256_and_si256(hits0, valid);
        matches = _mm256_sad_epu8(hits, zero);
    } else {
        __m256i run[V], hits[V];
        for (std::size_t v = 0; v < V; ++v) run[v] = hits[v] = zero;
        for (std::size_t k = 0; k < ls; ++k) {
            const __m256i c = _mm256_set1_epi8(static_cast<char>(s[k]));
            for (std::size_t v = 0; v < V; ++v) {
                __m256i match = _mm256_cmpeq_epi8(rowOf(k, v), c);
                if (v == V - 1) match = _mm256_and_si256(match, valid);
                run[v] = _mm256_and_si256(_mm256_sub_epi8(run[v], match), match);
                hits[v] = _mm256_sub_epi8(hits[v], match);
                sum = _mm256_add_epi64(sum, _mm256_sad_epu8(run[v], zero));
            }
        }
        for (std::size_t v = 0; v < V; ++v) matches = _mm256_add_epi64(matches, _mm256_sad_epu8(hits[v], zero));
    }
    const __m256i total = _mm256_sub_epi64(_mm256_add_epi64(sum, sum), matches);
    const __m128i half = _mm_add_epi64(_mm256_castsi256_si128(total), _mm256_extracti128_si256(total, 1));
    return static_cast<u64>(_mm_cvtsi128_si64(half)) + static_cast<u64>(_mm_extract_epi64(half, 1));
}

// CountRuns for |L| <= 32 * V <= 64 with the most rows per byte sum that
// keeps R * V * |S| <= 255.
template <std::size_t V, bool LaidTwice = false>
u64 CountRunsFor(const unsigned char* l, std::size_t ll, const unsigned char* s, std::size_t ls) {
    static_assert(V <= 2);
    if (V == 1 || ls <= 31) return CountRuns<V, LaidTwice, 4>(l, ll, s, ls);
    if (ls <= 42) return CountRuns<V, LaidTwice, 3>(l, ll, s, ls);
    if (ls <= 63) return CountRuns<V, LaidTwice, 2>(l, ll, s, ls);
    return CountRuns<V, LaidTwice, 1>(l, ll, s, ls);
}

// Lays out the normal form l[0, n) (n <= 128) twice, for CountRuns with
// LaidTwice: copies 64 bytes (128 for n > 64) from l to l + n, which must
// be readable and writable.
//
// Done as soon as the phrase is normalized, and the rows read only after
// the other phrase is: loads that straddle stores still in the store queue
// wait for them to reach the cache, and the rows' loads straddle these
// stores (and CountRuns's own copy's, when it makes one) at almost every
// offset. Measured on the typical pairs: 5 to 8 % of the pair's time.
inline void LayTwice(unsigned char* l, std::size_t n) {
    // Whole vectors, named: a loop over an array of them kept the array on
    // the stack, more stores for the rows' loads to wait for.
    const auto load = [l](std::size_t at) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(l + at)); };
    const auto store = [l](std::size_t at, __m256i x) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(l + at), x); };
    const __m256i x0 = load(0), x1 = load(32);
    if (n > 64) {
        const __m256i x2 = load(64), x3 = load(96);
        store(n + 64, x2);
        store(n + 96, x3);
    }
    store(n, x0);
    store(n + 32, x1);
}

// |L| <= 128 laid out twice.
inline u64 CyclicLaidTwice(const unsigned char* l, std::size_t ll, const unsigned char* s, std::size_t ls) {
    switch ((ll + 31) / 32) {
    case 1: return CountRunsFor<1, true>(l, ll, s, ls);
    case 2: return CountRunsFor<2, true>(l, ll, s, ls);
    case 3: return CountRuns<3, true>(l, ll, s, ls);
    default: return CountRuns<4, true>(l, ll, s, ls);
    }
}

// The kernels for |L| <= 64 and 64 < |L| <= 128.
u64 Cyclic1(const u64*, const u64*, const unsigned char* l, std::size_t ll, const unsigned char* s, std::size_t ls) {
    return ll <= 32 ? CountRunsFor<1>(l, ll, s, ls) : CountRunsFor<2>(l, ll, s, ls);
}
u64 Cyclic2(const u64*, const u64*, const unsigned char* l, std::size_t ll, const unsigned char* s, std::size_t ls) {
    return ll <= 96 ? CountRuns<3>(l, ll, s, ls) : CountRuns<4>(l, ll, s, ls);
}

}  // namespace avx2
