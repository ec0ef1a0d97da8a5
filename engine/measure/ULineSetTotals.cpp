#include "engine/measure/ULineSetTotals.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "engine/UParallel.h"

namespace {
constexpr std::uint32_t EmptyKey = ~std::uint32_t{0};

std::size_t HashKey(std::uint32_t k) {
    std::uint64_t x = k;
    x *= 0x9E3779B97F4A7C15ULL;
    return static_cast<std::size_t>(x >> 32);
}

// States number less than 2^24 (MaxBytes): a state and a byte make one word.
std::uint32_t KeyOf(std::int32_t state, unsigned char c) {
    return (static_cast<std::uint32_t>(state) << 8) | c;
}
}  // namespace

void TLineSetTotals::Clear() {
    Text.clear();
    Starts.clear();
    States.clear();
    Edges.clear();
    FirstEdge.clear();
    Slots.clear();
    Fresh = true;
}

// Inline: the reading of a long phrase calls it at every byte.
[[gnu::always_inline]] inline std::int32_t TLineSetTotals::Next(std::int32_t state, unsigned char c) const {
    if (state == 0) return Root[c];
    if (Slots.empty()) return -1;
    const std::uint32_t key = KeyOf(state, c);
    const std::size_t mask = Slots.size() - 1;
    for (std::size_t i = HashKey(key) & mask;; i = (i + 1) & mask) {
        if (Slots[i].Key == key) return Slots[i].To;
        if (Slots[i].Key == EmptyKey) return -1;
    }
}

void TLineSetTotals::Grow() {
    std::vector<TSlot> old(std::max<std::size_t>(1024, 2 * Slots.size()), TSlot{EmptyKey, -1});
    old.swap(Slots);
    const std::size_t mask = Slots.size() - 1;
    for (const TSlot& slot : old) {
        if (slot.Key == EmptyKey) continue;
        std::size_t i = HashKey(slot.Key) & mask;
        while (Slots[i].Key != EmptyKey) i = (i + 1) & mask;
        Slots[i] = slot;
    }
}

void TLineSetTotals::SetNext(std::int32_t state, unsigned char c, std::int32_t to) {
    if (state == 0) {
        Root[c] = to;
        return;
    }
    // At most half full, so that probes stay short.
    if (2 * (Edges.size() + 1) > Slots.size()) Grow();
    const std::uint32_t key = KeyOf(state, c);
    const std::size_t mask = Slots.size() - 1;
    for (std::size_t i = HashKey(key) & mask;; i = (i + 1) & mask) {
        if (Slots[i].Key == key) {
            Slots[i].To = to;
            return;
        }
        if (Slots[i].Key == EmptyKey) {
            Slots[i] = TSlot{key, to};
            Edges.push_back(TEdge{FirstEdge[static_cast<std::size_t>(state)], c});
            FirstEdge[static_cast<std::size_t>(state)] = static_cast<std::int32_t>(Edges.size() - 1);
            return;
        }
    }
}

std::int32_t TLineSetTotals::NewState(std::uint32_t length, std::int32_t link) {
    const auto id = static_cast<std::int32_t>(States.size());
    States.push_back(TState{link, length});
    FirstEdge.push_back(-1);
    return id;
}

// The standard online construction, generalized: each phrase starts again
// from the root, and a transition that already exists is split (cloned)
// where its target holds longer strings, so that every state's strings
// still share their end positions in every phrase.
std::int32_t TLineSetTotals::Extend(std::int32_t last, unsigned char c) {
    const auto cloneOf = [&](std::int32_t p, std::int32_t q) {
        const std::int32_t clone = NewState(States[static_cast<std::size_t>(p)].Len + 1, States[static_cast<std::size_t>(q)].Link);
        for (std::int32_t e = FirstEdge[static_cast<std::size_t>(q)]; e != -1;
             e = Edges[static_cast<std::size_t>(e)].Sibling) {
            const unsigned char byte = Edges[static_cast<std::size_t>(e)].Byte;
            SetNext(clone, byte, Next(q, byte));
        }
        while (p != -1 && Next(p, c) == q) {
            SetNext(p, c, clone);
            p = States[static_cast<std::size_t>(p)].Link;
        }
        States[static_cast<std::size_t>(q)].Link = clone;
        return clone;
    };
    if (const std::int32_t q = Next(last, c); q != -1) {
        if (States[static_cast<std::size_t>(last)].Len + 1 == States[static_cast<std::size_t>(q)].Len) return q;
        return cloneOf(last, q);
    }
    const std::int32_t cur = NewState(States[static_cast<std::size_t>(last)].Len + 1, 0);
    std::int32_t p = last;
    while (p != -1 && Next(p, c) == -1) {
        SetNext(p, c, cur);
        p = States[static_cast<std::size_t>(p)].Link;
    }
    if (p != -1) {
        const std::int32_t q = Next(p, c);
        if (States[static_cast<std::size_t>(p)].Len + 1 == States[static_cast<std::size_t>(q)].Len)
            States[static_cast<std::size_t>(cur)].Link = q;
        else
            States[static_cast<std::size_t>(cur)].Link = cloneOf(p, q);
    }
    return cur;
}

void TLineSetTotals::Add(std::string_view s) {
    if (Fresh) {
        std::fill(std::begin(Root), std::end(Root), -1);
        NewState(0, -1);
        Fresh = false;
    }
    if (s.size() > MaxBytes - Text.size()) throw std::length_error("TLineSetTotals: more than MaxBytes");
    Starts.push_back(static_cast<std::uint32_t>(Text.size()));
    Text.append(s);
    std::int32_t last = 0;
    for (unsigned char c : s) last = Extend(last, c);
}

void TLineSetTotals::Totals(std::string_view l, std::vector<std::uint64_t>& totals, std::size_t threads) const {
    totals.assign(Starts.size(), 0);
    if (Starts.empty()) return;
    const std::size_t n = l.size();
    const auto* text = reinterpret_cast<const unsigned char*>(l.data());
    const std::size_t states = States.size();
    std::size_t longest = 0;
    for (std::size_t i = 0; i < Starts.size(); ++i) longest = std::max(longest, Length(i));

    // Each part reads its stretch of L after the longest phrase's length
    // less one of the bytes before it (cyclically): enough for the longest
    // match. Per state: how many positions matched there (Hits), and the
    // sum of their match lengths (Covered; less Hits times the length of
    // the suffix link's strings, it is how many of the state's strings those
    // matches covered).
    struct TCount {
        std::uint64_t Hits, Covered;
    };
    // Each part counts into a copy as large as the automaton: on a machine
    // of many cores the copies, not the set, would hold the most memory.
    constexpr std::size_t CountBytes = std::size_t{128} << 20;
    const std::size_t affordable = std::max<std::size_t>(1, CountBytes / (states * sizeof(TCount)));
    const std::size_t parts = std::max<std::size_t>(1, std::min({threads, n, affordable}));
    std::vector<std::vector<TCount>> counts(parts);
    // A reading waits on a table lookup out of cache at nearly every byte,
    // and each lookup needs the one before it. So each part reads its
    // stretch as several shorter ones in turn, byte by byte, fetching ahead
    // what the next byte of each will look up: their waits overlap.
    const std::size_t mask = Slots.empty() ? 0 : Slots.size() - 1;
    ParallelRanges(n, parts, [&](std::size_t part, std::size_t begin, std::size_t end) {
        std::vector<TCount>& count = counts[part];
        count.assign(states, TCount{0, 0});
        struct TWalker {
            std::int32_t V = 0;
            std::uint32_t M = 0;
            std::size_t P = 0, End = 0;
        };
        const auto step = [&](TWalker& w, unsigned char c) {
            if (Root[c] == -1) {  // no phrase holds c
                w.V = 0;
                w.M = 0;
                return;
            }
            for (;;) {
                const std::int32_t to = Next(w.V, c);
                if (to != -1) {
                    w.V = to;
                    ++w.M;
                    return;
                }
                w.V = States[static_cast<std::size_t>(w.V)].Link;
                w.M = States[static_cast<std::size_t>(w.V)].Len;
            }
        };
        // Each shorter stretch is read after a warm-up as long as the
        // longest phrase: worth it only where stretches are much longer.
        constexpr std::size_t MaxWalkers = 8;
        const std::size_t length = end - begin;
        const std::size_t walkers = std::clamp<std::size_t>(length / (16 * longest + 1), 1, MaxWalkers);
        TWalker walker[MaxWalkers];
        for (std::size_t w = 0; w < walkers; ++w) {
            TWalker& k = walker[w];
            k.P = begin + length * w / walkers;
            k.End = begin + length * (w + 1) / walkers;
            for (std::size_t back = longest - 1; back > 0; --back) step(k, text[(k.P + n - back) % n]);
        }
        for (bool busy = true; busy;) {
            busy = false;
            for (std::size_t w = 0; w < walkers; ++w) {
                TWalker& k = walker[w];
                if (k.P == k.End) continue;
                busy = true;
                step(k, text[k.P++]);
                if (k.M != 0) {
                    TCount& at = count[static_cast<std::size_t>(k.V)];
                    ++at.Hits;
                    at.Covered += k.M;
                }
                if (k.P != k.End && k.V != 0 && mask != 0) {
                    __builtin_prefetch(&Slots[HashKey(KeyOf(k.V, text[k.P])) & mask]);
                    __builtin_prefetch(&States[static_cast<std::size_t>(k.V)]);
                }
            }
        }
    });
    std::vector<std::uint64_t> hit(states), weight(states);
    for (std::size_t s = 1; s < states; ++s) {
        hit[s] = counts[0][s].Hits;
        weight[s] = counts[0][s].Covered;
        for (std::size_t part = 1; part < parts; ++part) {
            hit[s] += counts[part][s].Hits;
            weight[s] += counts[part][s].Covered;
        }
        weight[s] -= hit[s] * States[static_cast<std::size_t>(States[s].Link)].Len;
    }
    counts.clear();

    // States by length: a suffix link always leads to a shorter state.
    std::vector<std::int32_t> order(states);
    {
        std::vector<std::size_t> bucket(longest + 2, 0);
        for (std::size_t v = 0; v < states; ++v) ++bucket[States[v].Len + 1];
        for (std::size_t k = 1; k < bucket.size(); ++k) bucket[k] += bucket[k - 1];
        for (std::size_t v = 0; v < states; ++v) order[bucket[States[v].Len]++] = static_cast<std::int32_t>(v);
    }
    // A match in a longer state covers every string of the states on its
    // suffix-link path: Below counts those matches, from the longest down.
    std::vector<std::uint64_t> below(states, 0);
    for (std::size_t k = states; k-- > 1;) {
        const auto v = static_cast<std::size_t>(order[k]);
        below[static_cast<std::size_t>(States[v].Link)] += below[v] + hit[v];
    }
    // weight: W of each state, then summed along the suffix-link path
    // (the root's strings are empty: none).
    weight[0] = 0;
    for (std::size_t k = 1; k < states; ++k) {
        const auto v = static_cast<std::size_t>(order[k]);
        const auto u = static_cast<std::size_t>(States[v].Link);
        weight[v] += below[v] * (States[v].Len - States[u].Len) + weight[u];
    }

    std::uint64_t byteCount[256] = {};
    for (std::size_t p = 0; p < n; ++p) ++byteCount[text[p]];
    for (std::size_t i = 0; i < Starts.size(); ++i) {
        const std::size_t end = i + 1 < Starts.size() ? Starts[i + 1] : Text.size();
        std::uint64_t sum = 0, matches = 0;
        std::int32_t v = 0;
        for (std::size_t k = Starts[i]; k < end; ++k) {
            const auto c = static_cast<unsigned char>(Text[k]);
            v = Next(v, c);
            sum += weight[static_cast<std::size_t>(v)];
            matches += byteCount[c];
        }
        totals[i] = 2 * sum - matches;
    }
}

// Measured on dialog text: about 100 ns per byte added (more while the
// transition table grows), 50 to 100 ns per byte read (a table lookup or
// two out of cache each).
double TLineSetTotals::AddCost(std::size_t bytes) { return 200 * static_cast<double>(bytes); }

double TLineSetTotals::ReadCost(std::size_t length) { return 100 * static_cast<double>(length); }
