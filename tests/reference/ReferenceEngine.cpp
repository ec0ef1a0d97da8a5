/*
 * Turns a dialog and memory files into a reply. Phrases are normalized, then compared either by
 * runs of matching bytes over every rotation or by the letters a unification table keeps;
 * Similarity picks one by EngineOptions().Measure. ScanMemoryFile splits a file into
 * blank-line-separated blocks and rates each as a TPattern against the dialog. TAnswers keeps
 * positively rated answers sorted by descending rating, prunes them, and draws one with
 * probability proportional to its rating.
 */
#include "ReferenceEngine.h"

#include <algorithm>
#include <cstdint>

#include "engine/UHelper.h"
#include "platform/Files.h"
#include "platform/Random.h"

namespace reference {
namespace {
// Each byte of the first array becomes the byte at the same index of the second; tab becomes
// space.
constexpr char ReplacedChars[] = {'\x8D', '\xE0', '\x09'};
constexpr char ReplacementChars[] = {'H', 'p', ' '};

bool IsSpacedPunctuation(char c) {
    switch (c) {
    case '!': case ')': case ',': case '.': case ':': case ';': case '?': case ']': case '}':
        return true;
    default:
        return false;
    }
}

bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 0x20; }

// Requires a non-empty cell: its last byte becomes '#' and runs of '#' collapse to one.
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

// Punctuation drops a space before it and adds one after, then the ends are trimmed and space runs
// collapse. For example, "a , b" becomes "a,  b" and then "a, b".
std::string NormalizePhrase(const std::string& phrase) {
    std::string s;
    s.reserve(phrase.size() + phrase.size() / 4 + 1);
    for (char c : phrase) {
        int r = 0;
        while (r < 3 && ReplacedChars[r] != c) ++r;
        if (r < 3) {
            s += ReplacementChars[r];
        } else if (IsSpacedPunctuation(c)) {
            if (!s.empty() && s.back() == ' ') s.pop_back();
            s += c;
            s += ' ';
        } else {
            s += c;
        }
    }
    std::size_t begin = 0, end = s.size();
    while (begin < end && IsBlankOrControl(s[begin])) ++begin;
    while (end > begin && IsBlankOrControl(s[end - 1])) --end;
    std::string out;
    out.reserve(end - begin);
    for (std::size_t i = begin; i < end; ++i)
        if (!(s[i] == ' ' && !out.empty() && out.back() == ' ')) out += s[i];
    return out;
}

// For each rotation of l, s is laid against it with wraparound, and the squared lengths of runs of
// equal bytes are summed. For s = l = "ab", rotation 0 gives one run of 2 (4) and rotation 1 gives
// nothing, so the total is 4.
std::uint64_t RotationTotal(const std::string& s, const std::string& l) {
    std::uint64_t total = 0;
    for (std::size_t r = 0; r < l.size(); ++r) {
        std::uint64_t run = 0;
        std::size_t pos = r;
        for (std::size_t k = 0; k < s.size(); ++k) {
            if (l[pos] == s[k]) {
                ++run;
            } else {
                total += run * run;
                run = 0;
            }
            if (++pos == l.size()) pos = 0;
        }
        total += run * run;
    }
    return total;
}

double FastSimilarity(const std::string& a, const std::string& b) {
    const std::string na = NormalizePhrase(a), nb = NormalizePhrase(b);
    if (na.empty() && nb.empty()) return 1.0;
    if (na.empty() || nb.empty()) return 0.0;
    // With equal lengths, na is the shorter; identical phrases give 4 / 2 / 2 = 1.0 in the "ab"
    // example.
    const bool aLonger = na.size() > nb.size();
    const std::string& S = aLonger ? nb : na;
    const std::string& L = aLonger ? na : nb;
    const std::size_t ls = S.size(), ll = L.size();
    const std::uint64_t total = RotationTotal(S, L);
    return static_cast<double>(total) / static_cast<double>(ls) / static_cast<double>(ll);
}

// Border cells hold "#" so that StepPast never sees an empty string; cell (0,0) stays empty and is
// only read as a diagonal.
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

// Cell(i, j) holds the best unification of a's first i and b's first j bytes: common bytes kept,
// each gap as one '#'. Richer keeps its first argument on ties, so the diagonal wins over up, and
// up over left. For a = "ab", b = "b": Cell(1,1) is "#" and Cell(2,1) is "#b".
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

// Truncation keeps indices inside the table; only cells up to the two sizes are rewritten, and
// borders never are.
double TUnificator::Unify(const std::string& a, const std::string& b, std::string& unification) {
    const std::string ca = a.substr(0, std::min<std::size_t>(a.size(), MaxLength));
    const std::string cb = b.substr(0, std::min<std::size_t>(b.size(), MaxLength));
    FillTable(ca, cb);
    unification = Cell(static_cast<int>(ca.size()), static_cast<int>(cb.size()));
    return LetterCount(unification);
}

TUnificator& Unificator() {
    static TUnificator table;
    return table;
}

// One letter in common between "ab" and "b" gives 1 * 1 / 2 / 1 = 0.5.
double SlowSimilarity(const std::string& a, const std::string& b) {
    const std::string na = NormalizePhrase(a), nb = NormalizePhrase(b);
    if (na.empty() && nb.empty()) return 1.0;
    if (na.empty() || nb.empty()) return 0.0;
    std::string unification;
    const double m = Unificator().Unify(na, nb, unification);
    return m * m / static_cast<double>(na.size()) / static_cast<double>(nb.size());
}

double Similarity(const std::string& a, const std::string& b) {
    return EngineOptions().Measure == TMeasureKind::Slow ? SlowSimilarity(a, b) : FastSimilarity(a, b);
}

// An empty normalized line refuses the line and ends the block. The previous answer moves to index
// 0, so context lines run newest first, like the dialog.
bool TPattern::AddLine(const std::string& line) {
    std::string n = NormalizePhrase(line);
    if (n.empty()) return false;
    if (!Answer.empty()) Insert(0, Answer);
    Answer = std::move(n);
    return true;
}

double TPattern::Rate(const TStringList& dialog) {
    if (Count() == 0 && dialog.Count() == 0) {
        Rating = 1.0;
        return Rating;
    }
    static const std::string empty;
    Rating = 0;
    // Runs from the oldest index down to 0, with a missing side read as empty. A one-line match of
    // 0.8 gives 0.8 - 0.1 = 0.7. Two lines with older x = 1 and newer x = 0.8 give 0.9, then 0.8 +
    // 0.5 * 0.8 * 0.9 - 0.1 = 1.06.
    for (int i = std::max(Count(), dialog.Count()) - 1; i >= 0; --i) {
        const std::string& d = i < dialog.Count() ? dialog[i] : empty;
        const std::string& c = i < Count() ? (*this)[i] : empty;
        const double x = Similarity(d, c);
        Rating = x + 0.5 * x * Rating - 0.1;
    }
    return Rating;
}

TAnswers::TAnswers(const TStringList& saidLines) : SaidLines(saidLines) {}

int TAnswers::InsertByRating(std::unique_ptr<TAnswer> answer) {
    if (SaidLines.Count() > 0) {
        // Each said line equal to the answer after normalizing halves its rating again.
        const std::string text = NormalizePhrase(answer->Text);
        for (int i = 0; i < SaidLines.Count(); ++i)
            if (NormalizePhrase(SaidLines[i]) == text) answer->Rating *= 0.5;
    }
    const double r = answer->Rating;
    // Binary search on descending ratings; an equal rating inserts at whichever equal entry the
    // search meets.
    int lo = 0, hi = Count();
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        const double m = Items[static_cast<std::size_t>(mid)]->Rating;
        if (m > r) {
            lo = mid + 1;
        } else if (m < r) {
            hi = mid;
        } else {
            lo = mid;
            break;
        }
    }
    Items.insert(Items.begin() + lo, std::move(answer));
    return lo;
}

void TAnswers::Prune() {
    // Keeps at most 30 when the top answer has context, then drops every answer below half of the
    // top rating.
    if (!Items.empty()) {
        if (Items.front()->HasContext && Items.size() > 30) Items.resize(30);
        const double threshold = Items.front()->Rating * 0.5;
        while (!Items.empty() && Items.back()->Rating < threshold) Items.pop_back();
    }
}

void TAnswers::Choose(std::string& reply) {
    Prune();
    if (Items.empty()) {
        reply = "?";
        return;
    }
    double sum = 0;
    for (const auto& a : Items) sum += a->Rating;
    // Walks the ratings, subtracting each, and picks the first that covers the remainder; the last
    // one is the fallback if rounding leaves some over.
    double r = Random() * sum;
    for (const auto& a : Items) {
        if (a->Rating >= r) {
            reply = a->Text;
            return;
        }
        r -= a->Rating;
    }
    reply = Items.back()->Text;
}

void ScanMemoryFile(const TStringList& dialog, const std::string& fileName, TAnswers& answers) {
    if (!FileExists(fileName)) return;
    TStringList lines;
    lines.SetText(ReadWholeFile(fileName));
    int i = 0;
    // Each block consumes its terminating empty line. Only patterns rated above 0 become answers,
    // which keeps every rating that Choose sums positive.
    while (i < lines.Count()) {
        TPattern pattern;
        while (i < lines.Count()) {
            const bool taken = pattern.AddLine(lines[i]);
            ++i;
            if (!taken) break;
        }
        if (pattern.HasAnswer() && pattern.Rate(dialog) > 0)
            answers.InsertByRating(
                std::make_unique<TAnswer>(pattern.Answer, pattern.Rating, pattern.Count() > 0));
    }
}

namespace {
std::string PlainTeachingBlock(const TStringList& dialog) {
    std::string block = "\r\n\r\n";
    for (int i = dialog.Count() - 1; i >= 0; --i) {
        block += dialog[i];
        block += "\r\n";
    }
    return block;
}
}  // namespace

// The teaching block is appended first, so the user-memory scan includes it; Autochat or an empty
// dialog skips it. Said lines halve repeated answers.
void MakeReply(TBrain& brain, bool teaching, std::string& reply) {
    if (teaching && !brain.Options.Autochat && brain.Count() > 0)
        AppendToFile(brain.UserMemoryFile, PlainTeachingBlock(brain));
    TAnswers answers(brain.AddedLines);
    ScanMemoryFile(brain, brain.SystemMemoryFile, answers);
    ScanMemoryFile(brain, brain.UserMemoryFile, answers);
    answers.Choose(reply);
}

// Same scan with no teaching, pruning or choice, copied out in rating order.
std::vector<TAnswer> Candidates(const TBrain& brain) {
    TAnswers answers(brain.AddedLines);
    ScanMemoryFile(brain, brain.SystemMemoryFile, answers);
    ScanMemoryFile(brain, brain.UserMemoryFile, answers);
    std::vector<TAnswer> list;
    for (int i = 0; i < answers.Count(); ++i) list.push_back(answers[i]);
    return list;
}

}  // namespace reference
