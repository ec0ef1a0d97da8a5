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
// a lane are at most |S| <= 128, so both counters fit a byte; with |S| <=
// |L| <= 64 the two vectors' counters still fit one byte when added, and
// the matches of both vectors one counter.
//
// LaidTwice: l is L laid out twice by LayTwice, and the rows are read from
// it; otherwise they are read from a copy made here.
template <std::size_t V, bool LaidTwice = false>
u64 CountRuns(const unsigned char* l, std::size_t ll, const unsigned char* s, std::size_t ls) {
    static_assert(V >= 1 && V <= 4);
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
    // The lanes of the last vector that are rotations of L.
    const __m256i valid =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(FirstLanes + 32 - (ll - 32 * (V - 1))));
    // One match counter per vector, or one for both when |S| <= 64.
    constexpr std::size_t Counters = V <= 2 ? 1 : V;
    __m256i run[V], hits[Counters];
    for (std::size_t v = 0; v < V; ++v) run[v] = zero;
    for (std::size_t v = 0; v < Counters; ++v) hits[v] = zero;
    __m256i sum = zero;  // of c, over rows
    for (std::size_t k = 0; k < ls; ++k) {
        const __m256i c = _mm256_set1_epi8(static_cast<char>(s[k]));
        for (std::size_t v = 0; v < V; ++v) {
            __m256i match = _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(doubled + k + 32 * v)), c);
            if (v == V - 1) match = _mm256_and_si256(match, valid);
            // match is -1 where the bytes meet: the run grows by one there and ends elsewhere.
            run[v] = _mm256_and_si256(_mm256_sub_epi8(run[v], match), match);
            hits[Counters == 1 ? 0 : v] = _mm256_sub_epi8(hits[Counters == 1 ? 0 : v], match);
        }
        if constexpr (V <= 2) {
            __m256i both = run[0];
            if constexpr (V == 2) both = _mm256_add_epi8(both, run[1]);
            sum = _mm256_add_epi64(sum, _mm256_sad_epu8(both, zero));
        } else {
            for (std::size_t v = 0; v < V; ++v) sum = _mm256_add_epi64(sum, _mm256_sad_epu8(run[v], zero));
        }
    }
    __m256i matches = zero;
    for (std::size_t v = 0; v < Counters; ++v) matches = _mm256_add_epi64(matches, _mm256_sad_epu8(hits[v], zero));
    const __m256i total = _mm256_sub_epi64(_mm256_add_epi64(sum, sum), matches);
    const __m128i half = _mm_add_epi64(_mm256_castsi256_si128(total), _mm256_extracti128_si256(total, 1));
    return static_cast<u64>(_mm_cvtsi128_si64(half)) + static_cast<u64>(_mm_extract_epi64(half, 1));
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
    case 1: return CountRuns<1, true>(l, ll, s, ls);
    case 2: return CountRuns<2, true>(l, ll, s, ls);
    case 3: return CountRuns<3, true>(l, ll, s, ls);
    default: return CountRuns<4, true>(l, ll, s, ls);
    }
}

// The kernels for |L| <= 64 and 64 < |L| <= 128.
u64 Cyclic1(const u64*, const u64*, const unsigned char* l, std::size_t ll, const unsigned char* s, std::size_t ls) {
    return ll <= 32 ? CountRuns<1>(l, ll, s, ls) : CountRuns<2>(l, ll, s, ls);
}
u64 Cyclic2(const u64*, const u64*, const unsigned char* l, std::size_t ll, const unsigned char* s, std::size_t ls) {
    return ll <= 96 ? CountRuns<3>(l, ll, s, ls) : CountRuns<4>(l, ll, s, ls);
}

}  // namespace avx2
