#include "engine/UPattern.h"
#include "engine/UPatternVector.h"

#include <algorithm>
#include <cstdint>

TUnificator* Unificator = nullptr;

namespace {
// The program-wide instance lives from static initialisation to exit.
struct TUnificatorOwner {
    TUnificatorOwner() { Unificator = new TUnificator; }
    ~TUnificatorOwner() {
        delete Unificator;
        Unificator = nullptr;
    }
} unificatorOwner;

// A neighbour cell stepped past one character: its last byte becomes the gap
// mark and every run of gap marks shrinks to one.
std::string StepPast(const std::string& cell) {
    std::string u = cell;
    u.back() = '#';
    std::string out;
    out.reserve(u.size());
    for (char c : u)
        if (!(c == '#' && !out.empty() && out.back() == '#')) out += c;
    return out;
}
}  // namespace

TUnificator::TUnificator() : Cells(static_cast<std::size_t>((MaxLength + 1) * (MaxLength + 1))) {
    for (int k = 1; k <= MaxLength; ++k) {
        Cell(0, k) = "#";
        Cell(k, 0) = "#";
    }
}

double TUnificator::LetterCount(const std::string& s) {
    return static_cast<double>(std::count_if(s.begin(), s.end(), [](char c) { return c != '#'; }));
}

const std::string& TUnificator::Richer(const std::string& x, const std::string& y) {
    return LetterCount(y) > LetterCount(x) ? y : x;
}

void TUnificator::FillTable(const std::string& a, const std::string& b) {
    const int n = static_cast<int>(a.size()), m = static_cast<int>(b.size());
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= m; ++j) {
            if (a[i - 1] == b[j - 1]) {
                Cell(i, j) = Cell(i - 1, j - 1) + a[i - 1];
                continue;
            }
            std::string d = Cell(i - 1, j - 1);
            if (d.empty() || d.back() != '#') d += '#';
            const std::string u = StepPast(Cell(i - 1, j));
            d = Richer(d, u);
            const std::string l = StepPast(Cell(i, j - 1));
            d = Richer(d, l);
            Cell(i, j) = d;
        }
    }
}

double TUnificator::Unify(const std::string& a, const std::string& b, std::string& unification) {
    const std::string ca = a.substr(0, std::min<std::size_t>(a.size(), MaxLength));
    const std::string cb = b.substr(0, std::min<std::size_t>(b.size(), MaxLength));
    FillTable(ca, cb);
    unification = Cell(static_cast<int>(ca.size()), static_cast<int>(cb.size()));
    return LetterCount(unification);
}

namespace {
inline std::uint32_t Max(std::uint32_t x, std::uint32_t y) { return x ^ ((x ^ y) & (0u - static_cast<std::uint32_t>(x < y))); }
}  // namespace

bool UnificationAvx512Usable() {
#ifdef VELMORA_AVX512_UNIFY
    static const bool usable = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    return usable;
#else
    return false;
#endif
}

int UnificationLetterCount(std::string_view a, std::string_view b) {
    const std::size_t n = std::min<std::size_t>(a.size(), TUnificator::MaxLength);
    const std::size_t m = std::min<std::size_t>(b.size(), TUnificator::MaxLength);
#ifdef VELMORA_AVX512_UNIFY
    if (UnificationAvx512Usable())
        return UnificationLetterCountAvx512(reinterpret_cast<const unsigned char*>(a.data()), n,
                                            reinterpret_cast<const unsigned char*>(b.data()), m);
#endif
    return UnificationLetterCountPlain(a.substr(0, n), b.substr(0, m));
}

int UnificationLetterCountPlain(std::string_view a, std::string_view b) {
    const std::size_t n = std::min<std::size_t>(a.size(), TUnificator::MaxLength);
    const std::size_t m = std::min<std::size_t>(b.size(), TUnificator::MaxLength);
    // For the previous row and, as the row advances, the current one:
    // count[j] is the cell's letter count; stepped[j] the letter count of
    // the cell once stepped past one byte (its last letter, if it ends in
    // one, turned into the gap mark). Row 0 and column 0 ("#" and the empty
    // cell) are all zero. A coinciding byte extends the diagonal cell; any
    // other takes the richest of the diagonal and the two neighbours
    // stepped past, and then ends in a gap mark (stepped = count).
    std::uint32_t count[TUnificator::MaxLength + 1] = {};
    std::uint32_t stepped[TUnificator::MaxLength + 1] = {};
    const auto* pb = reinterpret_cast<const unsigned char*>(b.data());
    for (std::size_t i = 0; i < n; ++i) {
        const auto ai = static_cast<unsigned char>(a[i]);
        const std::uint32_t letter = ai != '#';
        std::uint32_t diagonal = 0;  // cell (i - 1, j - 1)
        std::uint32_t left = 0;      // stepped count of cell (i, j - 1)
        for (std::size_t j = 1; j <= m; ++j) {
            const std::uint32_t up = count[j];
            // Branch-free (masks instead of conditions): whether bytes
            // coincide, and which neighbour is richest, cannot be predicted.
            const std::uint32_t du = Max(diagonal, stepped[j]);
            const std::uint32_t richest = Max(du, left);
            const std::uint32_t same = 0u - static_cast<std::uint32_t>(ai == pb[j - 1]);
            const std::uint32_t s = richest ^ ((richest ^ diagonal) & same);
            count[j] = richest ^ ((richest ^ (diagonal + letter)) & same);
            stepped[j] = s;
            left = s;
            diagonal = up;
        }
    }
    return static_cast<int>(count[m]);
}
