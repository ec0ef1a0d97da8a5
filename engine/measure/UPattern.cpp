/*
 * Finds a unification of two strings by dynamic programming: cell (i, j) holds the richest pattern
 * of the first i and j bytes, with common bytes kept, gaps written as '#' and runs of '#' merged.
 * Unify cuts both inputs to MaxLength, fills the table and reads the corner cell. Cells are reused
 * between calls: the constructor sets row 0 and column 0 once, and FillTable rewrites only cells
 * within the current lengths.
 */
#include "engine/UPattern.h"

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
    // cell is never empty here, since row 0 and column 0 hold "#" and every filled cell has at
    // least one byte.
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
    // Ties keep x, so FillTable prefers the diagonal, then the cell above, then the one to the
    // left.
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
            // Example: a = "ab", b = "ac" gives "a#" at cell (2, 2), which beats the "#" from
            // above and left, so Unify returns 1.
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
