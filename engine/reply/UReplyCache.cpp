#include "engine/reply/UReplyCache.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "engine/UBrain.h"
#include "engine/UParallel.h"
#include "engine/UPattern.h"
#include "engine/measure/ULineSetTotals.h"
#include "engine/measure/UNormalForm.h"
#include "engine/measure/UNormalize.h"
#include "engine/measure/URotationMeasure.h"
#include "engine/measure/USimilarityFormula.h"
#include "engine/reply/UAnswer.h"
#include "engine/reply/UAnswerChoice.h"
#include "engine/reply/UCandidateOrder.h"
#include "engine/reply/UFittingRules.h"
#include "engine/reply/UReplyReport.h"
#include "platform/Random.h"

namespace {
// One dialog line in its compared form measured against the memory lines
// in theirs (TLineForms): Similarity(dialog line, context line) as the
// plain Rate computes it, or (fitting) the same on the folded forms, with
// the negation rule applied by Agreed. Shared by both files' measures of
// the line; safe to share between threads once prepared.
class TDialogMeasure {
public:
    TDialogMeasure(TMeasureKind kind, bool fitting, std::string text)
        : Kind(kind), Fitting(fitting), Negates(fitting && SaysNegation(text)), Text(std::move(text)) {}
    // Makes it ready to measure; a long phrase gets the automata asked for
    // (TRotationMeasure::Prepare). Not concurrent with Measure.
    void Prepare(TRotationMeasure::TAutomata automata) {
        if (Kind == TMeasureKind::Fast) Rotation.Prepare(Text, automata);
    }
    // Whether Prepare's choice of automata matters.
    bool Long() const { return Kind == TMeasureKind::Fast && Text.size() > TRotationMeasure::MaxBitParallel; }
    const std::string& Phrase() const { return Text; }
    // Requires Prepare. masks: b's masks when set (b short enough), else null.
    double Measure(std::string_view b, const TPhraseMasks* masks) const {
        if (Kind == TMeasureKind::Fast) return masks ? Rotation.Measure(*masks) : Rotation.Measure(b);
        if (Text.empty() || b.empty()) return EmptyPhraseSimilarity(Text.size(), b.size());
        return UnificationSimilarity(UnificationLetterCount(Text, b), Text.size(), b.size());
    }

    // The fast measure of a phrase of bLength > 0 bytes whose rotation
    // total against Text is known.
    double MeasureTotal(std::uint64_t total, std::size_t bLength) const {
        return RotationSimilarity(total, Text.size(), bLength);
    }

    // A measure x against a memory line that does (or does not) say
    // negation, as the rules count it.
    double Agreed(double x, bool lineNegates) const { return Fitting ? AgreedMeasure(x, Negates, lineNegates) : x; }

private:
    TMeasureKind Kind;
    bool Fitting, Negates;
    std::string Text;
    TRotationMeasure Rotation;
};

// The measures of one dialog line against one file's distinct lines, kept
// while the line stays in the dialog and the file's ids stay valid.
struct TMeasured {
    TMeasured(TMeasureKind kind, bool fitting, std::string text, std::shared_ptr<TDialogMeasure> measure)
        : Kind(kind), Fitting(fitting), Text(std::move(text)), Measure(std::move(measure)) {}
    TMeasureKind Kind;
    bool Fitting;
    TFittingParameters Parameters = FittingParameters();  // what the measures were taken with
    std::string Text;  // the dialog line's compared form
    std::shared_ptr<TDialogMeasure> Measure;

    // The measures taken so far, packed in line id order: that of line id
    // sits at Words[id / 64].Before plus the number of measured ids below
    // it in its word. A dialog line meets only the lines at its places in
    // the blocks (in text of few repeats, a fifth of the distinct lines per
    // place), so measures kept by id, 8 bytes a distinct line per dialog
    // line with every page touched, were most of a reply's memory.
    struct TWord {
        std::uint64_t Bits = 0;    // bit b: line 64 w + b measured (or opened for measuring)
        std::uint64_t Before = 0;  // measures of the lines below 64 w
    };
    std::vector<TWord> Words;
    TPageArray<double> X;

    // Room for a file of `lines` distinct lines (ids only grow while they
    // stay valid).
    void Grow(std::size_t lines) { Words.resize((lines + 63) / 64, TWord{0, X.Size()}); }
    bool IsKnown(std::uint32_t id) const { return (Words[id / 64].Bits >> (id % 64)) & 1; }
    std::size_t Place(std::uint32_t id) const {
        const TWord& w = Words[id / 64];
        return w.Before + static_cast<std::size_t>(__builtin_popcountll(w.Bits & ((std::uint64_t{1} << (id % 64)) - 1)));
    }
    // Requires IsKnown(id).
    double At(std::uint32_t id) const { return X[Place(id)]; }
    // Requires that the id was opened (Open).
    void Set(std::uint32_t id, double x) { X[Place(id)] = x; }

    // Makes places for the lines whose needed flags have `bit`, the kept
    // measures moved to theirs: each must be Set before the next reply
    // reads it (a scan that throws drops what it was measuring).
    void Open(const std::uint8_t* needed, std::uint8_t bit, std::size_t lines) {
        std::vector<TWord> next(Words.size());
        std::uint64_t count = 0;
        const unsigned shift = static_cast<unsigned>(__builtin_ctz(bit));
        for (std::size_t w = 0; w < Words.size(); ++w) {
            std::uint64_t bits = Words[w].Bits;
            if (64 * w + 64 <= lines) {
                // Eight flags at a time: bit `shift` of each byte, gathered
                // into eight bits by one multiplication.
                for (std::size_t j = 0; j < 8; ++j) {
                    std::uint64_t flags;
                    std::memcpy(&flags, needed + 64 * w + 8 * j, 8);
                    flags = (flags >> shift) & 0x0101010101010101u;
                    bits |= ((flags * 0x0102040810204080u) >> 56) << (8 * j);
                }
            } else {
                for (std::size_t id = 64 * w; id < lines; ++id)
                    bits |= static_cast<std::uint64_t>((needed[id] & bit) != 0) << (id % 64);
            }
            next[w] = TWord{bits, count};
            count += static_cast<std::uint64_t>(__builtin_popcountll(bits));
        }
        if (count == X.Size()) return;
        // In place, from the last: a kept measure only moves up, past no
        // measure not yet moved. Words below the first new place keep theirs.
        X.ResizeUninitialized(count);
        for (std::size_t w = Words.size(); w-- > 0;) {
            const TWord& was = Words[w];
            const TWord& now = next[w];
            if (now.Bits == was.Bits && now.Before == was.Before) break;
            std::size_t from = was.Before + static_cast<std::size_t>(__builtin_popcountll(was.Bits));
            for (std::uint64_t old = was.Bits; old != 0;) {
                const unsigned b = 63u - static_cast<unsigned>(__builtin_clzll(old));
                old &= ~(std::uint64_t{1} << b);
                const std::uint64_t below = (std::uint64_t{1} << b) - 1;
                X[now.Before + static_cast<std::size_t>(__builtin_popcountll(now.Bits & below))] = X[--from];
            }
        }
        Words = std::move(next);
    }
};

// A memory line in the form it is compared in: normalized twice (the block
// stores it normalized, and the measure normalizes again), its letters
// folded first under the fitting rules: once per distinct line and pass,
// whatever the number of dialog lines it meets. Reuses its buffers.
class TLineForms {
public:
    explicit TLineForms(bool fitting) : Fitting(fitting) {}
    std::string_view Of(std::string_view raw) {
        if (Fitting && FittingParameters().FoldLetters) {
            FoldLettersInto(raw.data(), raw.size(), Folded);
            raw = Folded;
        }
        return NormalizeTwiceInto(raw.data(), raw.size(), Twice, Once);
    }
    // Whether a line in that form says negation (only asked when fitting).
    bool Negates(std::string_view form) const { return Fitting && SaysNegation(form); }

private:
    bool Fitting;
    std::string Folded, Once, Twice;
};

constexpr std::size_t SlotsPerPass = 8;  // dialog lines measured together (a byte of flags per line id)
constexpr std::size_t Ahead = 16;        // lines fetched ahead of the one measured
constexpr std::size_t BlocksAhead = 8;   // blocks whose per-line data is fetched ahead of the one rated

// The number of context lines of block k.
std::size_t FacingLines(const TMemoryFile& file, std::size_t k) {
    return static_cast<std::size_t>(file.BlockEnd(k) - file.BlockBegin(k)) - 1;
}

// A dialog line longer than any automaton of its own should be (they grow
// with it, by some hundred bytes per byte) is measured against the shorter
// memory lines through their automaton instead (ULineSetTotals.h).
constexpr std::size_t LongestWithAutomata = std::size_t{1} << 18;
// A line at least this long is read in stretches on all cores (each after
// a warm-up as long as the phrase read through the automaton).
constexpr std::size_t ReadInStretches = std::size_t{1} << 16;

std::size_t ReadingThreads(std::size_t length) { return length >= ReadInStretches ? WorkerCount() : 1; }

// Measures the long dialog lines of one pass through automata of line sets
// (ULineSetTotals.h), where that costs less than the dialog line's own
// automata or the pairs one by one (judged by the lines' raw lengths):
// - the memory lines shorter than the dialog line, all at once through one
//   automaton of those memory lines, read by the dialog line;
// - a memory line far longer than typed phrases and at least as long as the
//   dialog line, read on all cores through the automaton of the dialog line.
// What it measures leaves needed.
void MeasureLineSets(const TMemoryFile& file, std::uint8_t* needed, std::size_t lines,
                     const std::unique_ptr<TMeasured>* slots, std::size_t passSlots, unsigned wanted, bool fitting) {
    using TAutomata = TRotationMeasure::TAutomata;
    for (std::size_t s = 0; s < passSlots; ++s) {
        if (!(wanted & (1u << s)) || !slots[s]->Measure->Long()) continue;
        const std::string& a = slots[s]->Measure->Phrase();
        const auto bit = static_cast<std::uint8_t>(1u << s);
        double pairCost = 0, rawBytes = 0;
        std::size_t longestRaw = 0;
        for (std::size_t id = 0; id < lines; ++id) {
            if (!(needed[id] & bit)) continue;
            const std::size_t raw = file.Line(static_cast<std::uint32_t>(id)).size();
            pairCost += TRotationMeasure::PairCost(a.size(), raw);
            rawBytes += static_cast<double>(raw);
            longestRaw = std::max(longestRaw, raw);
        }
        // Pairs and the walks through the automata run on all cores.
        const auto workers = static_cast<double>(WorkerCount());
        pairCost /= workers;
        const double automataCost =
            a.size() > LongestWithAutomata
                ? pairCost
                : TRotationMeasure::BuildCost(a.size(), TAutomata::Shorter) + 50 * rawBytes / workers;
        const double sets = 1 + rawBytes / static_cast<double>(TLineSetTotals::DefaultCapacity);
        const double setCost = TLineSetTotals::AddCost(static_cast<std::size_t>(rawBytes)) +
                               sets * TLineSetTotals::ReadCost(a.size()) / static_cast<double>(ReadingThreads(a.size()));
        const bool shorterInSets = setCost < std::min(pairCost, automataCost);
        // A normalized line is at most four times as long as its raw bytes.
        const bool longerInStretches =
            a.size() <= TLineSetTotals::DefaultCapacity && 4 * longestRaw >= std::max(ReadInStretches, a.size());
        if (!shorterInSets && !longerInStretches) continue;

        TMeasured& m = *slots[s];
        const auto measured = [&](std::uint32_t id, std::uint64_t total, std::size_t length, bool negates) {
            m.Set(id, m.Measure->Agreed(m.Measure->MeasureTotal(total, length), negates));
            needed[id] &= static_cast<std::uint8_t>(~bit);
        };
        TLineSetTotals set, alone;  // the shorter lines; the dialog line alone
        std::vector<std::uint32_t> ids;
        std::vector<bool> negates;  // by position in ids
        std::vector<std::uint64_t> totals;
        const auto flush = [&] {
            set.Totals(a, totals, ReadingThreads(a.size()));
            for (std::size_t j = 0; j < ids.size(); ++j) measured(ids[j], totals[j], set.Length(j), negates[j]);
            set.Clear();
            ids.clear();
            negates.clear();
        };
        TLineForms forms(fitting);
        for (std::size_t id = 0; id < lines; ++id) {
            if (!(needed[id] & bit)) continue;
            const std::string_view raw = file.Line(static_cast<std::uint32_t>(id));
            if (!shorterInSets && 4 * raw.size() < ReadInStretches) continue;
            const std::string_view text = forms.Of(raw);
            if (text.empty()) continue;
            if (text.size() < a.size()) {
                // Lines longer than a set should hold: pairs.
                if (!shorterInSets || text.size() > TLineSetTotals::DefaultCapacity) continue;
                set.Add(text);
                ids.push_back(static_cast<std::uint32_t>(id));
                negates.push_back(forms.Negates(text));
                if (set.Bytes() >= TLineSetTotals::DefaultCapacity) flush();
            } else if (longerInStretches && text.size() >= ReadInStretches) {
                if (alone.Count() == 0) alone.Add(a);
                alone.Totals(text, totals, ReadingThreads(text.size()));
                measured(static_cast<std::uint32_t>(id), totals[0], text.size(), forms.Negates(text));
            }
        }
        if (!ids.empty()) flush();
    }
}

// Prepares the measures of one pass (bit s of wanted: slot s measures
// something; bit s of needed[id]: slot s measures line id). A long dialog
// line gets its automata only where they cost less than measuring its lines
// pair by pair, judged by the lines' raw lengths (a normalized line is at
// most twice as long as its raw bytes).
void PrepareMeasures(const TMemoryFile& file, const std::uint8_t* needed, std::size_t lines,
                     const std::unique_ptr<TMeasured>* slots, std::size_t passSlots, unsigned wanted) {
    using TAutomata = TRotationMeasure::TAutomata;
    unsigned longOnes = 0;
    for (std::size_t s = 0; s < passSlots; ++s)
        if ((wanted & (1u << s)) && slots[s]->Measure->Long()) longOnes |= 1u << s;
    double pairCost[SlotsPerPass] = {}, walkCost[SlotsPerPass] = {};
    bool longer[SlotsPerPass] = {};
    if (longOnes != 0)
        for (std::size_t id = 0; id < lines; ++id) {
            for (unsigned mask = needed[id] & longOnes; mask != 0; mask &= mask - 1) {
                const auto s = static_cast<std::size_t>(__builtin_ctz(mask));
                const std::size_t raw = file.Line(static_cast<std::uint32_t>(id)).size();
                const std::size_t length = slots[s]->Measure->Phrase().size();
                pairCost[s] += TRotationMeasure::PairCost(length, raw);
                walkCost[s] += 50 * static_cast<double>(raw);
                longer[s] = longer[s] || 2 * raw >= length;
            }
        }
    for (std::size_t s = 0; s < passSlots; ++s) {
        if (!(wanted & (1u << s))) continue;
        TDialogMeasure& measure = *slots[s]->Measure;
        TAutomata automata = TAutomata::All;
        if (longOnes & (1u << s)) {
            automata = longer[s] ? TAutomata::All : TAutomata::Shorter;
            const double build = TRotationMeasure::BuildCost(measure.Phrase().size(), automata);
            if (pairCost[s] < build + walkCost[s]) automata = TAutomata::None;
        }
        measure.Prepare(automata);
    }
}
}  // namespace

struct TReplyCache::TFileState {
    explicit TFileState(std::string name) : File(std::move(name)) {}
    TMemoryFile File;
    std::vector<std::unique_ptr<TMeasured>> Measured;
    TPageArray<std::uint8_t> Needed;  // by line id: which dialog lines of the pass still need it
    // The floor blocks (IsFloorBlock) of the blocks looked at so far, in
    // file order; kept like the parse, and brought up to date by FindFloor.
    std::vector<std::uint32_t> FloorBlocks;
    std::size_t FloorLookedAt = 0;
    // By line id: whether the line says negation (fitting form), once
    // looked at: 0 not yet, 1 no, 2 yes. For the parameters NegationFor.
    std::vector<std::uint8_t> Negation;
    TFittingParameters NegationFor;

    // Whether line id, in the form given, says negation; each line is
    // looked at once while the file's ids stay valid. Safe from the
    // measuring threads: each writes the ids of its own chunk.
    bool Negates(std::uint32_t id, std::string_view form) {
        if (Negation[id] == 0) Negation[id] = SaysNegation(form) ? 2 : 1;
        return Negation[id] == 2;
    }

    void FindFloor() {
        // The last block looked at may have grown since (it was still open).
        std::size_t from = FloorLookedAt == 0 ? 0 : FloorLookedAt - 1;
        from = std::min(from, File.BlockCount());
        while (!FloorBlocks.empty() && FloorBlocks.back() >= from) FloorBlocks.pop_back();
        for (std::size_t k = from; k < File.BlockCount(); ++k) {
            const std::uint32_t* b = File.BlockBegin(k);
            const std::uint32_t* e = File.BlockEnd(k);
            // Only a two-line block can be one: the others' lines, far
            // apart in a large memory, are not fetched at all.
            if (e - b == 2 && IsFloorBlock(File.Line(*b), 2)) FloorBlocks.push_back(static_cast<std::uint32_t>(k));
        }
        FloorLookedAt = File.BlockCount();
    }
    bool IsFloor(std::uint32_t block) const {
        return std::binary_search(FloorBlocks.begin(), FloorBlocks.end(), block);
    }

    // By line id: bit i set when the line is context line i (0 nearest the
    // answer) of some block, for i < FacesKept; kept like the parse. A
    // block that grew keeps the bits of its lines' old places as well: they
    // only cost a measure that no block asks for.
    static constexpr std::size_t FacesKept = 8;
    TPageArray<std::uint8_t> Faces;
    std::size_t FacesLookedAt = 0;

    void FindFaces() {
        const std::size_t lines = File.DistinctCount();
        if (Faces.Size() < lines) Faces.Resize(lines, 0);
        const std::size_t from = std::min(FacesLookedAt == 0 ? 0 : FacesLookedAt - 1, File.BlockCount());
        std::uint8_t* faces = Faces.Data();
        // Two ranges may mark one line: each sets bits with an atomic or.
        ParallelRanges(File.BlockCount() - from, File.BlockCount() - from < 4096 ? 1 : WorkerCount(),
                       [&](std::size_t, std::size_t begin, std::size_t end) {
            for (std::size_t k = from + begin; k < from + end; ++k) {
                const std::uint32_t* b = File.BlockBegin(k);
                const std::uint32_t* e = File.BlockEnd(k);
                const std::size_t context = std::min(static_cast<std::size_t>(e - b) - 1, FacesKept);
                for (std::size_t i = 0; i < context; ++i) {
                    std::uint8_t& f = faces[e[-2 - static_cast<std::ptrdiff_t>(i)]];
                    const auto bit = static_cast<std::uint8_t>(1u << i);
                    if (!(f & bit)) __atomic_fetch_or(&f, bit, __ATOMIC_RELAXED);
                }
            }
        });
        FacesLookedAt = File.BlockCount();
    }
};

TReplyCache::TReplyCache() = default;
TReplyCache::~TReplyCache() = default;

namespace {
// Where the candidates of one range of blocks go, in file order.
using TFoundList = std::vector<TReplyCache::TFound>;
}  // namespace

void TReplyCache::Scan(const TStringList& dialog, const TStringList& saidLines, const std::string& systemFile,
                       const std::string& userFile, TMeasureKind kind, TReplyRules rules, std::vector<TFound>& found,
                       std::vector<double>& ratings) {
    const bool fitting = rules == TReplyRules::Fitting;
    const std::size_t D = static_cast<std::size_t>(dialog.Count());
    std::vector<std::string> normalized(D);  // the compared forms
    std::vector<double> facingNothing(D);  // a dialog line's measure against an empty context line
    for (std::size_t i = 0; i < D; ++i) {
        const std::string& line = dialog[static_cast<int>(i)];
        normalized[i] = fitting ? FittingForm(line) : NormalizePhrase(line);
        facingNothing[i] = normalized[i].empty() ? 1.0 : 0.0;
    }

    found.clear();
    const std::string* names[2] = {&systemFile, &userFile};
    for (std::uint32_t f = 0; f < 2; ++f) {
        if (names[f]->empty()) {
            // No file: nothing of an earlier reply's file may stay behind
            // (the fitting rules look at every kept file's floor blocks).
            Files[f].reset();
            continue;
        }
        if (!Files[f] || Files[f]->File.Name() != *names[f]) Files[f] = std::make_unique<TFileState>(*names[f]);
        TFileState& fs = *Files[f];
        const TMemoryFile::TState state = fs.File.Refresh();
        if (state == TMemoryFile::TState::Absent || state == TMemoryFile::TState::Replaced) {
            fs.Measured.clear();
            fs.FloorBlocks.clear();
            fs.FloorLookedAt = 0;
            fs.Negation.clear();
            fs.Faces.Clear();
            fs.FacesLookedAt = 0;
        }
        if (state == TMemoryFile::TState::Absent) continue;
        if (fitting) fs.FindFloor();
        // Dialogs longer than the places kept mark their lines block by block.
        const bool byFaces = D <= TFileState::FacesKept;
        if (byFaces) fs.FindFaces();
        const TMemoryFile& file = fs.File;
        const std::size_t lines = file.DistinctCount();
        const std::size_t blocks = file.BlockCount();

        // One slot per distinct dialog line, reusing what the last reply
        // measured, and the line's measure from the other file if it has one.
        std::vector<std::unique_ptr<TMeasured>> slots;
        std::vector<std::size_t> slotOf(D);
        const auto same = [&](const std::unique_ptr<TMeasured>& m, const std::string& text) {
            return m && m->Kind == kind && m->Fitting == fitting && m->Text == text &&
               (!fitting || m->Parameters == FittingParameters());
        };
        for (std::size_t i = 0; i < D; ++i) {
            std::size_t s = 0;
            while (s < slots.size() && slots[s]->Text != normalized[i]) ++s;
            if (s == slots.size()) {
                auto kept = std::find_if(fs.Measured.begin(), fs.Measured.end(),
                                         [&](const auto& m) { return same(m, normalized[i]); });
                if (kept != fs.Measured.end()) {
                    slots.push_back(std::move(*kept));
                } else {
                    std::shared_ptr<TDialogMeasure> measure;
                    if (const auto& other = Files[1 - f])
                        for (const auto& m : other->Measured)
                            if (same(m, normalized[i])) measure = m->Measure;
                    if (!measure) measure = std::make_shared<TDialogMeasure>(kind, fitting, normalized[i]);
                    slots.push_back(std::make_unique<TMeasured>(kind, fitting, normalized[i], std::move(measure)));
                }
            }
            slotOf[i] = s;
        }
        fs.Measured.clear();
        for (auto& s : slots) s->Grow(lines);
        if (fitting) {
            if (fs.NegationFor != FittingParameters()) {
                fs.Negation.clear();
                fs.NegationFor = FittingParameters();
            }
            fs.Negation.resize(lines, 0);
        }

        // Measure what the blocks need and no earlier reply measured.
        for (std::size_t base = 0; base < slots.size(); base += SlotsPerPass) {
            const std::size_t passSlots = std::min(SlotsPerPass, slots.size() - base);
            unsigned wanted = 0;  // the pass's slots that measure anything
            std::uint8_t* needed = nullptr;
            if (byFaces) {
                // Line by line from the places each line has in the blocks.
                fs.Needed.ResizeUninitialized(lines);
                needed = fs.Needed.Data();
                std::uint8_t places[SlotsPerPass] = {};  // per slot: bits of the places it faces
                for (std::size_t i = 0; i < D; ++i)
                    if (slotOf[i] - base < passSlots) places[slotOf[i] - base] |= static_cast<std::uint8_t>(1u << i);
                const std::uint8_t* faces = fs.Faces.Data();
                std::atomic<unsigned> wants{0};
                // Chunks of ids, each marked by one thread.
                ParallelChunks(lines, std::size_t{1} << 16, [&](std::size_t begin, std::size_t end) {
                    unsigned w = 0;
                    for (std::size_t id = begin; id < end; ++id) {
                        std::uint8_t m = 0;
                        if (const std::uint8_t f = faces[id]; f != 0)
                            for (std::size_t s = 0; s < passSlots; ++s)
                                if ((f & places[s]) && !slots[base + s]->IsKnown(static_cast<std::uint32_t>(id)))
                                    m |= static_cast<std::uint8_t>(1u << s);
                        needed[id] = m;
                        w |= m;
                    }
                    wants.fetch_or(w, std::memory_order_relaxed);
                });
                wanted = wants.load();
            } else {
                fs.Needed.Resize(0, 0);
                fs.Needed.Resize(lines, 0);
                needed = fs.Needed.Data();
                // The blocks in parts on all cores, each part marking its own
                // flags (two parts may mark one line), then or'ed together.
                const std::size_t markParts = blocks < 4096 ? 1 : WorkerCount();
                std::vector<TPageArray<std::uint8_t>> partNeeded(markParts - 1);
                std::vector<unsigned> partWanted(markParts, 0);  // the pass's slots that measure anything
                ParallelRanges(blocks, markParts, [&](std::size_t part, std::size_t from, std::size_t to) {
                    std::uint8_t* marks = needed;
                    if (part > 0) {
                        partNeeded[part - 1].Resize(lines, 0);
                        marks = partNeeded[part - 1].Data();
                    }
                    unsigned partWants = 0;
                    for (std::size_t k = from; k < to; ++k) {
                        // The flags lie all over their arrays: fetch a few blocks ahead.
                        if (k + BlocksAhead < to) {
                            const std::uint32_t* e = file.BlockEnd(k + BlocksAhead);
                            const std::size_t facing = std::min(FacingLines(file, k + BlocksAhead), D);
                            for (std::size_t i = 0; i < facing; ++i) {
                                const std::uint32_t id = e[-2 - static_cast<std::ptrdiff_t>(i)];
                                __builtin_prefetch(&slots[slotOf[i]]->Words[id / 64]);
                                __builtin_prefetch(&marks[id], 1);
                            }
                        }
                        const std::uint32_t* b = file.BlockBegin(k);
                        const std::uint32_t* e = file.BlockEnd(k);
                        const std::size_t context = static_cast<std::size_t>(e - b) - 1;
                        const std::size_t facing = std::min(context, D);
                        for (std::size_t i = 0; i < facing; ++i) {
                            const std::size_t s = slotOf[i] - base;
                            if (s >= passSlots) continue;
                            const std::uint32_t id = e[-2 - static_cast<std::ptrdiff_t>(i)];
                            if (!slots[base + s]->IsKnown(id)) {
                                marks[id] |= static_cast<std::uint8_t>(1u << s);
                                partWants |= 1u << s;
                            }
                        }
                    }
                    partWanted[part] = partWants;
                });
                for (unsigned w : partWanted) wanted |= w;
                for (const auto& marks : partNeeded) {
                    const std::uint8_t* m = marks.Data();
                    for (std::size_t id = 0; id < lines; ++id) needed[id] |= m[id];
                }
            }
            if (wanted == 0) continue;
            for (std::size_t s = 0; s < passSlots; ++s)
                if (wanted & (1u << s)) slots[base + s]->Open(needed, static_cast<std::uint8_t>(1u << s), lines);
            MeasureLineSets(file, needed, lines, slots.data() + base, passSlots, wanted, fitting);
            PrepareMeasures(file, needed, lines, slots.data() + base, passSlots, wanted);
            // Each thread writes the measures of its own ids.
            ParallelChunks(lines, 4096, [&](std::size_t begin, std::size_t end) {
                TLineForms forms(fitting);
                auto masks = std::make_unique<TPhraseMasks>();
                for (std::size_t id = begin; id < end; ++id) {
                    // The lines lie all over the text: fetch a few ahead.
                    if (id + Ahead < end && needed[id + Ahead] != 0) {
                        const std::string_view next = file.Line(static_cast<std::uint32_t>(id + Ahead));
                        __builtin_prefetch(next.data());
                        __builtin_prefetch(next.data() + 64);
                    }
                    std::uint8_t mask = needed[id];
                    if (mask == 0) continue;
                    const std::string_view raw = file.Line(static_cast<std::uint32_t>(id));
                    const std::string_view text = forms.Of(raw);
                    const bool negates = fitting && fs.Negates(static_cast<std::uint32_t>(id), text);
                    // The line's byte masks serve every dialog line it is measured against.
                    const bool short_ = text.size() <= TPhraseMasks::MaxLength;
                    if (short_) masks->Set(text);
                    for (; mask != 0; mask &= static_cast<std::uint8_t>(mask - 1)) {
                        TMeasured& m = *slots[base + static_cast<std::size_t>(__builtin_ctz(mask))];
                        m.Set(static_cast<std::uint32_t>(id),
                              m.Measure->Agreed(m.Measure->Measure(text, short_ ? masks.get() : nullptr), negates));
                    }
                    if (short_) masks->Clear();
                }
            });
        }

        // Rate every block, in parallel ranges whose candidates are joined in
        // file order. The fitting rules count the older context lines by
        // OlderLineMeasure (UFittingRules.h); the classic loop stays as it was.
        const std::size_t parts = blocks < 4096 ? 1 : WorkerCount();
        std::vector<TFoundList> partFound(parts);
        const auto rateBlocks = [&](auto rate) {
            ParallelRanges(blocks, parts, [&](std::size_t part, std::size_t begin, std::size_t end) {
                TFoundList& out = partFound[part];
                for (std::size_t k = begin; k < end; ++k) {
                    // The measures lie all over their arrays: fetch their words
                    // some blocks ahead, and the measures themselves a few.
                    if (k + 2 * BlocksAhead < end) {
                        const std::uint32_t* e = file.BlockEnd(k + 2 * BlocksAhead);
                        const std::size_t facing = std::min(FacingLines(file, k + 2 * BlocksAhead), D);
                        for (std::size_t i = 0; i < facing; ++i)
                            __builtin_prefetch(&slots[slotOf[i]]->Words[e[-2 - static_cast<std::ptrdiff_t>(i)] / 64]);
                    }
                    if (k + BlocksAhead < end) {
                        const std::uint32_t* e = file.BlockEnd(k + BlocksAhead);
                        const std::size_t facing = std::min(FacingLines(file, k + BlocksAhead), D);
                        for (std::size_t i = 0; i < facing; ++i) {
                            const TMeasured& m = *slots[slotOf[i]];
                            __builtin_prefetch(&m.X[m.Place(e[-2 - static_cast<std::ptrdiff_t>(i)])]);
                        }
                    }
                    const std::uint32_t* b = file.BlockBegin(k);
                    const std::uint32_t* e = file.BlockEnd(k);
                    const std::size_t context = static_cast<std::size_t>(e - b) - 1;
                    const double rating = rate(context, [&](std::size_t i) {
                        return slots[slotOf[i]]->At(e[-2 - static_cast<std::ptrdiff_t>(i)]);
                    });
                    if (rating > 0 && !(fitting && fs.IsFloor(static_cast<std::uint32_t>(k))))
                        out.push_back(TFound{rating, f, e[-1], static_cast<std::uint32_t>(k), context > 0});
                }
            });
        };
        const auto nothing = [&](std::size_t i) { return facingNothing[i]; };
        if (fitting) {
            const double zero = FittingParameters().OlderLineZero;
            rateBlocks([&](std::size_t context, auto&& measure) {
                return FittingBlockRating(context, D, zero, measure, nothing);
            });
        } else {
            // The memory file's lines are non-empty once normalized.
            rateBlocks([&](std::size_t context, auto&& measure) {
                return BlockRatingOfKnownContext(context, D,
                                                 [&](std::size_t i) { return i < context ? measure(i) : nothing(i); });
            });
        }
        for (const auto& part : partFound) found.insert(found.end(), part.begin(), part.end());
        fs.Measured = std::move(slots);
    }

    // The file's weight (fitting: taught blocks outrank shipped ones) and
    // the repetition penalty, once per distinct answer.
    ratings.resize(found.size());
    const auto weighted = [&](const TFound& f) { return fitting ? f.Rating * FileWeight(f.File) : f.Rating; };
    if (saidLines.Count() == 0) {
        for (std::size_t t = 0; t < found.size(); ++t) ratings[t] = weighted(found[t]);
        return;
    }
    std::vector<std::string> said;
    for (int j = 0; j < saidLines.Count(); ++j) said.push_back(NormalizePhrase(saidLines[j]));
    std::unordered_map<std::uint64_t, int> timesSaid;
    for (std::size_t t = 0; t < found.size(); ++t) {
        const std::uint64_t key = (std::uint64_t{found[t].File} << 32) | found[t].Line;
        auto it = timesSaid.find(key);
        if (it == timesSaid.end()) {
            it = timesSaid.emplace(key, TimesSaid(NormalizePhrase(AnswerText(found[t])), said)).first;
        }
        ratings[t] = PenalizedRating(weighted(found[t]), it->second);
    }
}

std::string TReplyCache::AnswerText(const TFound& f) const {
    return NormalizePhrase(std::string(Files[f.File]->File.Line(f.Line)));
}

std::string TReplyCache::ShownText(const TFound& f) const {
    return std::string(ShownLine(Files[f.File]->File.Line(f.Line)));
}

struct TReplyCache::TAsked {
    const TStringList& Dialog;
    const TStringList& Said;
    const std::string& SystemFile;
    const std::string& UserFile;
    TMeasureKind Measure;
    bool Fitting;
};

void TReplyCache::Describe(const TAsked& asked, std::uint32_t file, std::uint32_t block, std::uint32_t answer,
                           double rating, TReplySource& into) const {
    const TMemoryFile& mem = Files[file]->File;
    const std::string normalized = NormalizePhrase(std::string(mem.Line(answer)));
    into.Text = asked.Fitting ? std::string(ShownLine(mem.Line(answer))) : normalized;
    into.Rating = rating;
    into.File = static_cast<int>(file);
    into.Block = block;
    into.Lines.clear();
    for (const std::uint32_t* id = mem.BlockBegin(block); id != mem.BlockEnd(block); ++id)
        into.Lines.emplace_back(mem.Line(*id));
    const std::size_t context = into.Lines.size() - 1;
    into.HasContext = context > 0;
    into.TimesSaid = 0;
    for (int j = 0; j < asked.Said.Count(); ++j) into.TimesSaid += NormalizePhrase(asked.Said[j]) == normalized;
    if (!asked.Fitting) return;
    // What the fitting rules did to it, worked out again for this one block.
    into.Weight = FileWeight(file);
    const std::size_t D = static_cast<std::size_t>(asked.Dialog.Count());
    const auto dialogLine = [&](std::size_t i) { return i < D ? asked.Dialog[static_cast<int>(i)] : std::string(); };
    const auto contextLine = [&](std::size_t i) {
        return i < context ? NormalizePhrase(into.Lines[context - 1 - i]) : std::string();
    };
    const auto measure = asked.Measure == TMeasureKind::Slow ? SlowSimilarity : FastSimilarity;
    into.AsTyped = BlockRating(context, D, [&](std::size_t i) { return measure(dialogLine(i), contextLine(i)); });
    into.NegationDisagrees = false;
    const double olderZero = FittingParameters().OlderLineZero;
    into.OlderLineWeak = olderZero > 0 && D > 0 && context > D;  // it expects more than was said
    for (std::size_t i = 0; i < std::min(context, D); ++i) {
        const std::string a = FittingForm(dialogLine(i)), b = FittingForm(contextLine(i));
        const bool disagrees = SaysNegation(a) != SaysNegation(b);
        into.NegationDisagrees = into.NegationDisagrees || disagrees;
        if (i > 0 && olderZero > 0)
            into.OlderLineWeak = into.OlderLineWeak || AgreedMeasure(measure(a, b), SaysNegation(a), SaysNegation(b)) < olderZero;
    }
}

void TReplyCache::Reply(const TStringList& dialog, const TStringList& saidLines, const std::string& systemFile,
                        const std::string& userFile, TMeasureKind measure, TReplyRules rules, std::string& reply,
                        TReplyReport* report) {
    std::vector<TFound> found;
    std::vector<double> ratings;
    Scan(dialog, saidLines, systemFile, userFile, measure, rules, found, ratings);
    const TAsked asked{dialog, saidLines, systemFile, userFile, measure, rules == TReplyRules::Fitting};
    if (asked.Fitting) {
        ReplyFitting(asked, found, ratings, reply, report);
        return;
    }
    const std::vector<std::uint32_t> kept =
        KeptOrder(ratings, [&](std::uint32_t t) { return found[t].HasContext; });
    std::uint32_t chosen = 0;
    if (kept.empty()) {
        reply.assign(1, '?');  // (not = "?": GCC 12 warns wrongly about that assignment here)
    } else {
        chosen = kept[DrawnIndex(kept.size(), Random(), [&](std::size_t i) { return ratings[kept[i]]; })];
        reply = AnswerText(found[chosen]);
    }
    if (!report) return;
    *report = TReplyReport{};
    report->Made = true;
    report->SystemFile = systemFile;
    report->UserFile = userFile;
    report->Kept = kept.size();
    if (kept.empty()) return;
    report->HasChoice = true;
    report->BestRating = ratings[kept.front()];
    const auto describe = [&](std::uint32_t t, TReplySource& into) {
        Describe(asked, found[t].File, found[t].Block, found[t].Line, ratings[t], into);
    };
    describe(chosen, report->Chosen);
    for (std::uint32_t t : kept) {
        if (report->Others.size() == TReplyReport::MaxOthers) break;
        if (t == chosen) continue;
        describe(t, report->Others.emplace_back());
    }
}

namespace {
// The candidates rated at least `from`, best first; equal ratings in file
// order (the system memory's first).
std::vector<std::uint32_t> FittingOrder(const std::vector<double>& ratings, double from) {
    std::vector<std::uint32_t> order;
    for (std::uint32_t t = 0; t < ratings.size(); ++t)
        if (ratings[t] >= from) order.push_back(t);
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return ratings[a] != ratings[b] ? ratings[a] > ratings[b] : a < b;
    });
    return order;
}
}  // namespace

void TReplyCache::ReplyFitting(const TAsked& asked, const std::vector<TFound>& found,
                               const std::vector<double>& ratings, std::string& reply, TReplyReport* report) {
    // The floor lines of both memories: the answers of their floor blocks.
    struct TFloorLine {
        std::uint32_t File, Block, Line;
    };
    std::vector<TFloorLine> floorLines;
    for (std::uint32_t f = 0; f < 2; ++f) {
        if (!Files[f] || !Files[f]->File.BlockCount()) continue;
        for (std::uint32_t k : Files[f]->FloorBlocks) floorLines.push_back({f, k, Files[f]->File.BlockEnd(k)[-1]});
    }

    // An echo: an answer that says back the person's phrase (each distinct
    // answer line looked at once).
    const TFittingParameters& parameters = FittingParameters();
    const std::string phrase =
        parameters.NoEcho && asked.Dialog.Count() > 0 ? FittingForm(asked.Dialog[0]) : std::string();
    std::unordered_map<std::uint64_t, bool> echoes;
    const auto echo = [&](std::uint32_t t) {
        if (phrase.empty()) return false;
        const std::uint64_t key = (std::uint64_t{found[t].File} << 32) | found[t].Line;
        auto it = echoes.find(key);
        if (it == echoes.end())
            it = echoes.emplace(key, FittingForm(std::string(Files[found[t].File]->File.Line(found[t].Line))) == phrase)
                     .first;
        return it->second;
    };

    // Only the candidates near the top need ordering: those down to the
    // draw's reach below the best that is not an echo.
    double top = 0;
    for (double r : ratings) top = std::max(top, r);
    const double reach = DrawReach();
    double from = top * reach;
    const double floorRating = floorLines.empty() ? 0.0 : parameters.FloorRating;
    std::vector<std::uint32_t> order;
    TFittingDraw d;
    while (!found.empty()) {
        order = FittingOrder(ratings, from);
        d = FittingDraw(
            order.size(), floorRating, [&](std::size_t i) { return ratings[order[i]]; },
            [&](std::size_t i) { return found[order[i]].HasContext; }, [&](std::size_t i) { return echo(order[i]); },
            [&](std::size_t i) { return found[order[i]].File == 1; });
        if (d.Top == TFittingDraw{}.Top) {
            // Every candidate down to `from` says the phrase back: look lower.
            double next = 0;
            for (double r : ratings)
                if (r < from) next = std::max(next, r);
            if (next <= 0) break;
            from = next * reach;
            continue;
        }
        const double need = ratings[order[d.Top]] * reach;
        if (d.Floor || need >= from) break;
        from = need;
    }
    if (found.empty()) d.Floor = true;

    const bool floor = d.Floor && !floorLines.empty();
    std::size_t chosen = 0;  // in order, or in floorLines
    if (floor) {
        chosen = static_cast<std::size_t>(Random(static_cast<int>(floorLines.size())));
        const TFloorLine& l = floorLines[chosen];
        reply = std::string(ShownLine(Files[l.File]->File.Line(l.Line)));
    } else if (d.Kept.empty()) {
        reply.assign(1, '?');
    } else {
        chosen = d.Kept[DrawnIndex(d.Kept.size(), Random(), [&](std::size_t i) { return ratings[order[d.Kept[i]]]; })];
        reply = ShownText(found[order[chosen]]);
    }
    if (!report) return;
    *report = TReplyReport{};
    report->Made = true;
    report->Rules = TReplyRules::Fitting;
    report->SystemFile = asked.SystemFile;
    report->UserFile = asked.UserFile;
    report->Kept = floor ? 0 : d.Kept.size();
    if (d.Top != TFittingDraw{}.Top) report->BestRating = ratings[order[d.Top]];
    if (floor) {
        report->Floor = true;
        const TFloorLine& l = floorLines[chosen];
        Describe(asked, l.File, l.Block, l.Line, 0, report->Chosen);
    } else if (!d.Kept.empty()) {
        report->HasChoice = true;
        const TFound& c = found[order[chosen]];
        Describe(asked, c.File, c.Block, c.Line, ratings[order[chosen]], report->Chosen);
    } else {
        return;
    }
    // The best others, with what left them out of the draw. The order may
    // stop short of them: then the few best of all are looked at.
    if (order.size() < TReplyReport::MaxOthers + 1 && order.size() < found.size()) {
        order.resize(found.size());
        for (std::uint32_t t = 0; t < found.size(); ++t) order[t] = t;
        const std::size_t k = std::min(order.size(), TReplyReport::MaxOthers + 1);
        std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(k), order.end(),
                          [&](std::uint32_t a, std::uint32_t b) {
                              return ratings[a] != ratings[b] ? ratings[a] > ratings[b] : a < b;
                          });
        order.resize(k);
    }
    for (std::size_t i = 0; i < order.size() && report->Others.size() < TReplyReport::MaxOthers; ++i) {
        const TFound& c = found[order[i]];
        if (report->HasChoice && c.File == static_cast<std::uint32_t>(report->Chosen.File) &&
            c.Block == report->Chosen.Block)
            continue;
        TReplySource& o = report->Others.emplace_back();
        Describe(asked, c.File, c.Block, c.Line, ratings[order[i]], o);
        const bool inDraw = std::find_if(d.Kept.begin(), d.Kept.end(), [&](std::size_t j) {
                                return order[j] == order[i];
                            }) != d.Kept.end();
        o.LeftOut = echo(order[i])                 ? TLeftOut::Echo
                    : floor                            ? TLeftOut::Floor
                    : inDraw                           ? TLeftOut::None
                    : d.Taught && c.File == 0 && ratings[order[i]] >= ratings[order[d.Best]] * parameters.DrawFraction
                        ? TLeftOut::Taught
                        : TLeftOut::BelowDraw;
    }
}

std::vector<TAnswer> TReplyCache::Candidates(const TStringList& dialog, const TStringList& saidLines,
                                             const std::string& systemFile, const std::string& userFile,
                                             TMeasureKind measure, TReplyRules rules) {
    std::vector<TFound> found;
    std::vector<double> ratings;
    Scan(dialog, saidLines, systemFile, userFile, measure, rules, found, ratings);
    std::vector<TAnswer> list;
    if (rules == TReplyRules::Fitting) {
        for (std::uint32_t t : FittingOrder(ratings, 0.0))
            list.emplace_back(ShownText(found[t]), ratings[t], found[t].HasContext);
        return list;
    }
    for (std::uint32_t t : InsertionOrder(ratings)) list.emplace_back(AnswerText(found[t]), ratings[t], found[t].HasContext);
    return list;
}

std::vector<TAnswer> TReplyCache::FileCandidates(const TStringList& dialog, const std::string& fileName,
                                                 TMeasureKind measure) {
    std::vector<TFound> found;
    std::vector<double> ratings;
    Scan(dialog, TStringList(), fileName, std::string(), measure, TReplyRules::Classic, found, ratings);
    std::vector<TAnswer> list;
    for (const TFound& f : found) list.emplace_back(AnswerText(f), f.Rating, f.HasContext);
    return list;
}
