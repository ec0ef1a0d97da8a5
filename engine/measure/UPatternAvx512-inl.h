// The unification letter count written by hand for AVX-512 (F and BW): a
// row of the table 32 cells at a time. Included by UUnificationCount.cpp
// inside its per-target namespace for Highway's AVX-512 targets only.
//
// Along a row, a cell's stepped count is the richest of the diagonal and
// the cell above stepped past, or of the cell to its left stepped past;
// where the bytes coincide it is the diagonal count instead, and the chain
// starts again from there. That is a running maximum that restarts at
// every coinciding byte (a segmented scan), done in five doubling steps.
//
// No vector lives outside a function: constants are built in the calls.
namespace avx512 {
constexpr std::size_t Lanes = 32;
constexpr std::size_t MaxVectors = 8;  // 256 columns

// Lane t of the result: lane t - 1 of x, lane 0 from the top lane of prev.
inline __m512i UpOne(__m512i x, __m512i prev) {
    const __m512i index = _mm512_set_epi16(62, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 48, 47,  //
                                                   46, 45, 44, 43, 42, 41, 40, 39, 38, 37, 36, 35, 34, 33, 32, 31);
    // permutex2var: indices 0..31 pick from prev, 32..63 from x.
    return _mm512_permutex2var_epi16(prev, index, x);
}

inline __m512i Shift(__m512i x, int d) {
    // Lane t gets lane t - d; lanes below d get 0.
    const __m512i lane = _mm512_set_epi16(31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13,
                                          12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    const __m512i index = _mm512_sub_epi16(lane, _mm512_set1_epi16(static_cast<short>(d)));
    const __mmask32 keep = static_cast<__mmask32>(~0u << d);
    return _mm512_maskz_permutexvar_epi16(keep, index, x);
}

int LetterCount(const unsigned char* a, std::size_t n, const unsigned char* b, std::size_t m) {
    if (n == 0 || m == 0) return 0;
    const std::size_t vectors = (m + Lanes - 1) / Lanes;
    __m512i count[MaxVectors], stepped[MaxVectors], bytes[MaxVectors];
    for (std::size_t v = 0; v < vectors; ++v) {
        count[v] = stepped[v] = _mm512_setzero_si512();
        const std::size_t from = v * Lanes, here = m - from < Lanes ? m - from : Lanes;
        const __mmask32 in = here >= 32 ? ~__mmask32{0} : static_cast<__mmask32>((1u << here) - 1);
        // Columns past the end hold 0xFFFF, which no byte equals.
        const __m256i raw = _mm512_castsi512_si256(_mm512_maskz_loadu_epi8(static_cast<__mmask64>(in), b + from));
        bytes[v] = _mm512_mask_blend_epi16(in, _mm512_set1_epi16(-1), _mm512_cvtepu8_epi16(raw));
    }
    for (std::size_t i = 0; i < n; ++i) {
        const __m512i ai = _mm512_set1_epi16(static_cast<short>(a[i]));
        const __m512i letter = _mm512_set1_epi16(a[i] != '#' ? 1 : 0);
        __m512i prevRowBefore = _mm512_setzero_si512();  // previous row's vector v - 1 (column 0: zero)
        __m512i left = _mm512_setzero_si512();           // stepped count at the column before the vector
        for (std::size_t v = 0; v < vectors; ++v) {
            const __m512i above = count[v];
            const __m512i diagonal = UpOne(above, prevRowBefore);
            const __mmask32 same = _mm512_cmpeq_epi16_mask(bytes[v], ai);
            const __m512i du = _mm512_max_epu16(diagonal, stepped[v]);
            // Segmented running maximum, restarting where the bytes coincide.
            __m512i s = _mm512_mask_blend_epi16(same, du, diagonal);
            __mmask32 start = same;
            for (int d = 1; d < static_cast<int>(Lanes); d *= 2) {
                s = _mm512_mask_max_epu16(s, static_cast<__mmask32>(~start), s, Shift(s, d));
                start = static_cast<__mmask32>(start | (start << d));
            }
            // Lanes with no restart before them also take the left column.
            s = _mm512_mask_max_epu16(s, static_cast<__mmask32>(~start), s, _mm512_permutexvar_epi16(_mm512_set1_epi16(31), left));
            count[v] = _mm512_mask_blend_epi16(same, s, _mm512_add_epi16(diagonal, letter));
            stepped[v] = s;
            left = s;
            prevRowBefore = above;
        }
    }
    alignas(64) std::uint16_t last[Lanes];
    _mm512_store_si512(last, count[(m - 1) / Lanes]);
    return last[(m - 1) % Lanes];
}
}  // namespace avx512
