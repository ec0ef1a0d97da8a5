#pragma once
// The plain engine, kept as the oracle for the fast one: every function here
// does the work the straightforward way (a full normalization per call, one
// |L| x |S| pass for the rotation measure, a table of whole strings for the
// unificator, every block read, rated and inserted one by one). The fast
// engine must give the same doubles, the same candidates in the same order
// and the same reply for the same random seed.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/UBrain.h"
#include "platform/StringList.h"

namespace reference {

std::string NormalizePhrase(const std::string& phrase);
double FastSimilarity(const std::string& a, const std::string& b);
// The rotation measure's total by its definition: for every rotation of l,
// the squares of the lengths of the runs of bytes of s that match it, summed.
std::uint64_t RotationTotal(const std::string& s, const std::string& l);
double SlowSimilarity(const std::string& a, const std::string& b);
// SlowSimilarity when the engine-wide options ask for the slow measure, else
// FastSimilarity.
double Similarity(const std::string& a, const std::string& b);

// The unificator over a table of whole strings. Calls must not overlap.
class TUnificator {
public:
    static constexpr int MaxLength = 256;
    TUnificator();
    double Unify(const std::string& a, const std::string& b, std::string& unification);
    static double LetterCount(const std::string& s);
    static const std::string& Richer(const std::string& x, const std::string& y);

private:
    void FillTable(const std::string& a, const std::string& b);
    std::string& Cell(int i, int j) { return Cells[static_cast<std::size_t>(i * (MaxLength + 1) + j)]; }
    std::vector<std::string> Cells;
};

// The oracle's own table, used by reference::SlowSimilarity.
TUnificator& Unificator();

class TPattern : public TStringList {
public:
    bool AddLine(const std::string& line);
    bool HasAnswer() const { return !Answer.empty(); }
    double Rate(const TStringList& dialog);
    std::string Answer;
    double Rating = 0.0;
};

class TAnswers {
public:
    explicit TAnswers(const TStringList& saidLines);
    int InsertByRating(std::unique_ptr<TAnswer> answer);
    // Prunes exactly as Choose does, without drawing (the list as Choose
    // walks it).
    void Prune();
    void Choose(std::string& reply);
    int Count() const { return static_cast<int>(Items.size()); }
    const TAnswer& operator[](int index) const { return *Items[static_cast<std::size_t>(index)]; }

private:
    TStringList SaidLines;
    std::vector<std::unique_ptr<TAnswer>> Items;
};

void ScanMemoryFile(const TStringList& dialog, const std::string& fileName, TAnswers& answers);
void MakeReply(TBrain& brain, bool teaching, std::string& reply);
// The candidate list of a reply to brain's dialog, as Choose finds it
// (before pruning): both memories scanned, the said lines penalized.
std::vector<TAnswer> Candidates(const TBrain& brain);

}  // namespace reference
