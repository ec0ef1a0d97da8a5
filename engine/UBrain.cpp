/*
 * Makes the engine's reply from a dialog: it compares phrases with one of two similarity measures,
 * rates memory blocks against the dialog and ranks reply candidates. The measure is chosen per
 * call from the engine-wide options. Similarity calls reuse per-thread normalization buffers.
 * MakeReply can first append the dialog to the user memory as a teaching block, then hands the
 * scan and the choice to the brain's TReplyCache. TReplyCacheHolder creates that cache on first
 * use and drops it on copy or assignment.
 */
#include "engine/UBrain.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "engine/UHelper.h"
#include "engine/UPattern.h"
#include "engine/measure/UNormalize.h"
#include "engine/measure/URotationKernels.h"
#include "engine/measure/URotationMeasure.h"
#include "engine/measure/USimilarityFormula.h"
#include "engine/reply/UAnswerChoice.h"
#include "engine/reply/UReplyCache.h"
#include "platform/Files.h"
#include "platform/Random.h"

namespace {
// Per-thread buffers for the measures' normalized phrases.
struct TMeasureBuffers {
    std::string A, B;
};
// Each thread has its own pair, so measures running on several threads never write the same
// strings; A and B are separate so both normalized phrases exist at once.
TMeasureBuffers& Buffers() {
    thread_local TMeasureBuffers buffers;
    return buffers;
}
}  // namespace

std::string RestoreLookAlikes(const std::string& phrase) {
    // A look-alike's index in this prefix is also the index of its Cyrillic letter in
    // ReplacedChars.
    const std::string_view lookAlikes = ReplacementChars.substr(0, LookAlikeCount);
    const auto isLookAlike = [&](char c) { return lookAlikes.find(c) != std::string_view::npos; };
    // The Russian letters of CP866: the 64 of DosLetters, Ё and ё.
    const auto isCyrillic = [](char c) {
        return DosLetters.find(c) != std::string_view::npos || c == '\xF0' || c == '\xF1';
    };
    std::string out(phrase);
    const std::size_t n = out.size();
    for (std::size_t i = 0; i < n;) {
        if (!isLookAlike(out[i])) {
            ++i;
            continue;
        }
        // Finds the whole run i..j of consecutive look-alikes, which is restored only if the byte
        // before it or the byte after it is Cyrillic; in "Пpивет" the run "p" at 1 follows П and
        // is restored.
        std::size_t j = i;
        while (j < n && isLookAlike(out[j])) ++j;
        if ((i > 0 && isCyrillic(out[i - 1])) || (j < n && isCyrillic(out[j])))
            for (std::size_t k = i; k < j; ++k) out[k] = ReplacedChars[lookAlikes.find(out[k])];
        // Jumps past the run, so each run is tested once and a Latin run like "PHP" stays
        // untouched.
        i = j;
    }
    return out;
}

std::string RotateLeft(const std::string& s) {
    if (s.size() < 2) return s;
    return s.substr(1) + s[0];
}

namespace {
double NormalFormsSimilarity(std::string_view na, std::string_view nb) {
    // Empty phrases are settled here, so RotationTotal only ever gets two non-empty phrases.
    if (na.empty() || nb.empty()) return EmptyPhraseSimilarity(na.size(), nb.size());
    // With equal lengths the second phrase is the one that rotates.
    const bool aLonger = na.size() > nb.size();
    // RotationTotal takes the shorter phrase first; with equal lengths aLonger is false, so nb
    // goes second.
    const std::uint64_t total = aLonger ? RotationTotal(nb, na) : RotationTotal(na, nb);
    return RotationSimilarity(total, na.size(), nb.size());
}
}  // namespace

double FastSimilarity(const std::string& a, const std::string& b) {
    // Short phrases are normalized on the stack by RawPair; when its kernel cannot give the total,
    // the normal forms it wrote are measured the general way.
    if (a.size() <= PairMaxRaw && b.size() <= PairMaxRaw) {
        // Typed phrases: normalized and counted in one call, on the stack.
        alignas(64) char normalA[PairBuffer], normalB[PairBuffer];
        const TPairTotal pair = RotationKernels().RawPair(a.data(), a.size(), b.data(), b.size(), normalA, normalB);
        if (pair.Counted) return RotationSimilarity(pair.Total, pair.A, pair.B);
        return NormalFormsSimilarity({normalA, pair.A}, {normalB, pair.B});
    }
    TMeasureBuffers& buf = Buffers();
    return NormalFormsSimilarity(NormalizeInto(a.data(), a.size(), buf.A), NormalizeInto(b.data(), b.size(), buf.B));
}

double SlowSimilarity(const std::string& a, const std::string& b) {
    TMeasureBuffers& buf = Buffers();
    const std::string_view na = NormalizeInto(a.data(), a.size(), buf.A);
    // Emptiness is tested after normalization, so a phrase that normalizes to nothing counts as
    // empty.
    const std::string_view nb = NormalizeInto(b.data(), b.size(), buf.B);
    if (na.empty() || nb.empty()) return EmptyPhraseSimilarity(na.size(), nb.size());
    return UnificationSimilarity(UnificationLetterCount(na, nb), na.size(), nb.size());
}

double Similarity(const std::string& a, const std::string& b) {
    // The options are read on every call, so a change of measure applies from the next comparison.
    return EngineOptions().Measure == TMeasureKind::Slow ? SlowSimilarity(a, b) : FastSimilarity(a, b);
}

TBrain::TBrain(std::string systemMemoryFile, std::string userMemoryFile, TEngineOptions options)
    : SystemMemoryFile(std::move(systemMemoryFile)), UserMemoryFile(std::move(userMemoryFile)), Options(options) {}

int TBrain::Add(const std::string& line) {
    AddedLines.Add(line);
    return TStringList::Add(line);
}

bool TPattern::AddLine(const std::string& line) {
    // The previous answer moves to index 0 of the context: lines "a", "b", "c" leave context ["b",
    // "a"] and answer "c".
    std::string n = NormalizePhrase(line);
    if (n.empty()) return false;
    if (!Answer.empty()) Insert(0, Answer);
    Answer = std::move(n);
    return true;
}

double TPattern::Rate(const TStringList& dialog) {
    static const std::string empty;
    const auto context = static_cast<std::size_t>(Count()), lines = static_cast<std::size_t>(dialog.Count());
    Rating = BlockRating(context, lines, [&](std::size_t i) {
        const int k = static_cast<int>(i);
        // Positions past the end of the dialog or the block are compared with the empty string.
        return Similarity(i < lines ? dialog[k] : empty, i < context ? (*this)[k] : empty);
    });
    return Rating;
}

TAnswers::TAnswers(const TStringList& saidLines) {
    for (int i = 0; i < saidLines.Count(); ++i) Said.push_back(NormalizePhrase(saidLines[i]));
}

const TAnswer& TAnswers::operator[](int index) const {
    if (index < 0 || index >= Count())
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    return *Items[static_cast<std::size_t>(index)];
}

int TAnswers::InsertByRating(std::unique_ptr<TAnswer> answer) {
    // Only candidates whose normalized text equals a said line are penalized.
    if (!Said.empty()) answer->Rating = PenalizedRating(answer->Rating, TimesSaid(NormalizePhrase(answer->Text), Said));
    // The list is in choice order: those rated higher first, then the equals.
    const double r = answer->Rating;
    const auto higher = [r](const std::unique_ptr<TAnswer>& a) { return a->Rating > r; };
    const auto asHigh = [r](const std::unique_ptr<TAnswer>& a) { return a->Rating >= r; };
    // above counts the strictly higher ratings and upTo ends the run of equal ones: for [0.9, 0.5,
    // 0.5, 0.2] and r = 0.5 they are 1 and 3.
    const auto above = std::partition_point(Items.begin(), Items.end(), higher) - Items.begin();
    const auto upTo = std::partition_point(Items.begin() + above, Items.end(), asHigh) - Items.begin();
    const auto lo = static_cast<int>(InsertionPlace(Items.size(), static_cast<std::size_t>(above),
                                                    static_cast<std::size_t>(upTo)));
    Items.insert(Items.begin() + lo, std::move(answer));
    return lo;
}

void TAnswers::Choose(std::string& reply) {
    const auto rating = [&](std::size_t i) { return Items[i]->Rating; };
    // Cutting the tail keeps the best, because Items is ordered best first.
    Items.resize(KeptCount(Items.size(), !Items.empty() && Items.front()->HasContext, rating));
    if (Items.empty()) {
        reply.assign(1, '?');  // (not = "?": GCC 12 warns wrongly about that assignment here)
        return;
    }
    // Random() feeds DrawnIndex, which weighs each kept candidate by its rating.
    reply = Items[DrawnIndex(Items.size(), Random(), rating)]->Text;
}

void ScanMemoryFile(const TStringList& dialog, const std::string& fileName, TAnswers& answers) {
    TReplyCache scan;
    // A fresh cache per call keeps nothing between scans; each candidate goes through
    // InsertByRating for its penalty and place.
    for (TAnswer& a : scan.FileCandidates(dialog, fileName, EngineOptions().Measure))
        answers.InsertByRating(std::make_unique<TAnswer>(std::move(a)));
}

std::string TeachingBlock(const TStringList& dialog) {
    // Index 0 is the newest line, so counting down writes the oldest first: ["hi", "hello"] gives
    // "\r\n\r\nhello\r\nhi\r\n".
    std::string block = "\r\n\r\n";
    for (int i = dialog.Count() - 1; i >= 0; --i) {
        block += dialog[i];
        block += "\r\n";
    }
    return block;
}

void MakeReply(TBrain& brain, bool teaching, std::string& reply) {
    TReplyCache& cache = brain.ReplyCache.Get();
    // Without teaching, with autochat, an empty dialog or no user memory, nothing is written.
    if (!teaching || brain.Options.Autochat || brain.Count() == 0 || brain.UserMemoryFile.empty()) {
        cache.Reply(brain, brain.AddedLines, brain.SystemMemoryFile, brain.UserMemoryFile, brain.Options.Measure,
                    brain.Options.Rules, reply, &brain.LastReply);
        return;
    }
    // Only an exchange that gets its reply is taught: a memory that cannot
    // be opened fails the reply before the block is written, and a scan
    // that fails after it takes the block back.
    CheckReadable(brain.SystemMemoryFile);
    // Both files are checked before the append, so an unreadable memory fails with nothing
    // written.
    CheckReadable(brain.UserMemoryFile);
    const std::string block = TeachingBlock(brain);
    const std::uint64_t end = AppendShared(brain.UserMemoryFile, block);
    try {
        cache.Reply(brain, brain.AddedLines, brain.SystemMemoryFile, brain.UserMemoryFile, brain.Options.Measure,
                    brain.Options.Rules, reply, &brain.LastReply);
    } catch (...) {
        // The end offset from AppendShared and the block's size mark exactly the bytes to remove
        // before rethrowing.
        TakeBackAppend(brain.UserMemoryFile, end, block.size());
        throw;
    }
}

std::vector<TAnswer> ReplyCandidates(TBrain& brain) {
    return brain.ReplyCache.Get().Candidates(brain, brain.AddedLines, brain.SystemMemoryFile, brain.UserMemoryFile,
                                             brain.Options.Measure, brain.Options.Rules);
}

TReplyCacheHolder::TReplyCacheHolder() = default;
TReplyCacheHolder::~TReplyCacheHolder() = default;
// A copy gets no cache of its own, and assignment drops the current one, so a cache never passes
// between histories.
TReplyCacheHolder::TReplyCacheHolder(const TReplyCacheHolder&) {}
TReplyCacheHolder& TReplyCacheHolder::operator=(const TReplyCacheHolder&) {
    Cache.reset();
    return *this;
}
TReplyCache& TReplyCacheHolder::Get() {
    // The cache is created on the first Get.
    if (!Cache) Cache = std::make_unique<TReplyCache>();
    return *Cache;
}
