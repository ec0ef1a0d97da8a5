#pragma once
// The unificator: a dynamic-programming table whose cell (i, j) holds the
// unification of the first i bytes of a and the first j bytes of b - the
// bytes they share, in order, with "#" for each stretch where they differ.
#include <string>
#include <string_view>
#include <vector>

class TUnificator {
public:
    static constexpr int MaxLength = 256;  // longer inputs are cut to this

    TUnificator();

    // Fills the table for a and b (each cut to MaxLength bytes), hands back
    // their unification and returns its number of letters (bytes other than
    // "#"). Calls must not overlap: they share the table.
    double Unify(const std::string& a, const std::string& b, std::string& unification);

    static double LetterCount(const std::string& s);
    static const std::string& Richer(const std::string& x, const std::string& y);

private:
    void FillTable(const std::string& a, const std::string& b);
    std::string& Cell(int i, int j) { return Cells[static_cast<std::size_t>(i * (MaxLength + 1) + j)]; }
    // (MaxLength + 1)^2 cells; row 0 and column 0 hold "#" but for (0, 0).
    std::vector<std::string> Cells;
};

// The number of letters in the unification of a and b, each cut to
// TUnificator::MaxLength bytes: the number Unify returns, bit for bit. It
// keeps, instead of each cell's string, only its letter count and whether it
// ends in a letter, which is all the table's rules look at ("#" bytes of the
// inputs included). Uses no shared table, so any thread may call it; O(|a| |b|).
int UnificationLetterCount(std::string_view a, std::string_view b);
// The same, one cell at a time on any processor (UnificationLetterCount
// uses a vector form where the processor has one).
int UnificationLetterCountPlain(std::string_view a, std::string_view b);

extern TUnificator* Unificator;  // created at start-up, freed at shutdown
