/*
 * Builds one suffix automaton over every added phrase and, for a text L, gives each phrase a total
 * counted from the occurrences of its substrings in L. Add appends the phrase to Text, marks its
 * start in Starts and extends the automaton from the root, byte by byte. Root's edges sit in the
 * 256-entry Root array and all others in an open-addressed table keyed by state and byte, with
 * each state's edges also chained through FirstEdge and Sibling for cloning and rehashing. Totals
 * matches L in parallel parts, then folds the per-state counts along suffix links in order of
 * length.
 */
#include "engine/ULineSetTotals.h"

#include <algorithm>
#include <cstring>

#include "engine/UParallel.h"

namespace {
// KeyOf never yields this: its keys stay below 2^39 for a nonnegative state.
constexpr std::uint64_t EmptyKey = ~std::uint64_t{0};

// Folds high bits into low ones, since only the low bits pick a slot through the mask.
std::size_t HashKey(std::uint64_t k) {
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdULL;
    k ^= k >> 33;
    return static_cast<std::size_t>(k);
}

std::uint64_t KeyOf(std::int32_t state, unsigned char c) {
    return (static_cast<std::uint64_t>(state) << 8) | c;
}
}  // namespace

void TLineSetTotals::Clear() {
    Text.clear();
    Starts.clear();
    Link.clear();
    Len.clear();
    Edges.clear();
    FirstEdge.clear();
    Keys.clear();
    EdgeOf.clear();
    Fresh = true;
}

// Root's edges take one array read; other states probe from the key's slot until the key or an
// empty slot turns up, -1 meaning no edge.
std::int32_t TLineSetTotals::Next(std::int32_t state, unsigned char c) const {
    if (state == 0) return Root[c];
    if (Keys.empty()) return -1;
    const std::uint64_t key = KeyOf(state, c);
    const std::size_t mask = Keys.size() - 1;
    for (std::size_t i = HashKey(key) & mask;; i = (i + 1) & mask) {
        if (Keys[i] == key) return Edges[static_cast<std::size_t>(EdgeOf[i])].To;
        if (Keys[i] == EmptyKey) return -1;
    }
}

void TLineSetTotals::Grow() {
    // Capacity stays a power of two, 1024 then doubling, so the mask works; keys are rebuilt from
    // each state's edge chain from state 1 on, since the root's edges live in Root.
    const std::size_t capacity = std::max<std::size_t>(1024, 2 * Keys.size());
    Keys.assign(capacity, EmptyKey);
    EdgeOf.assign(capacity, -1);
    const std::size_t mask = capacity - 1;
    for (std::size_t state = 1; state < FirstEdge.size(); ++state)
        for (std::int32_t e = FirstEdge[state]; e != -1; e = Edges[static_cast<std::size_t>(e)].Sibling) {
            const std::uint64_t key = KeyOf(static_cast<std::int32_t>(state), Edges[static_cast<std::size_t>(e)].Byte);
            std::size_t i = HashKey(key) & mask;
            while (Keys[i] != EmptyKey) i = (i + 1) & mask;
            Keys[i] = key;
            EdgeOf[i] = e;
        }
}

void TLineSetTotals::SetNext(std::int32_t state, unsigned char c, std::int32_t to) {
    if (state == 0) {
        Root[c] = to;
        return;
    }
    // At most half full, so that probes stay short.
    if (2 * (Edges.size() + 1) > Keys.size()) Grow();
    const std::uint64_t key = KeyOf(state, c);
    const std::size_t mask = Keys.size() - 1;
    for (std::size_t i = HashKey(key) & mask;; i = (i + 1) & mask) {
        // An existing edge is redirected in place, which cloneOf relies on to turn ancestors'
        // edges to the clone.
        if (Keys[i] == key) {
            Edges[static_cast<std::size_t>(EdgeOf[i])].To = to;
            return;
        }
        if (Keys[i] == EmptyKey) {
            const auto e = static_cast<std::int32_t>(Edges.size());
            Edges.push_back(TEdge{to, FirstEdge[static_cast<std::size_t>(state)], c});
            FirstEdge[static_cast<std::size_t>(state)] = e;
            Keys[i] = key;
            EdgeOf[i] = e;
            return;
        }
    }
}

std::int32_t TLineSetTotals::NewState(std::uint32_t length, std::int32_t link) {
    const auto id = static_cast<std::int32_t>(Link.size());
    Link.push_back(link);
    Len.push_back(length);
    FirstEdge.push_back(-1);
    return id;
}

// The standard online construction, generalized: each phrase starts again
// from the root, and a transition that already exists is split (cloned)
// where its target holds longer strings, so that every state's strings
// still share their end positions in every phrase.
std::int32_t TLineSetTotals::Extend(std::int32_t last, unsigned char c) {
    // The clone gets length Len[p]+1, q's link and copies of q's edges; p and its suffix ancestors
    // whose c-edge led to q are turned to the clone, and q then links to it.
    const auto cloneOf = [&](std::int32_t p, std::int32_t q) {
        const std::int32_t clone = NewState(Len[static_cast<std::size_t>(p)] + 1, Link[static_cast<std::size_t>(q)]);
        for (std::int32_t e = FirstEdge[static_cast<std::size_t>(q)]; e != -1;
             e = Edges[static_cast<std::size_t>(e)].Sibling) {
            // Copied by value because SetNext pushes onto Edges, which can move its storage.
            const TEdge edge = Edges[static_cast<std::size_t>(e)];
            SetNext(clone, edge.Byte, edge.To);
        }
        while (p != -1 && Next(p, c) == q) {
            SetNext(p, c, clone);
            p = Link[static_cast<std::size_t>(p)];
        }
        Link[static_cast<std::size_t>(q)] = clone;
        return clone;
    };
    // The phrase's prefix is already present: reuse q when it is exactly one byte longer than
    // last, else split it.
    if (const std::int32_t q = Next(last, c); q != -1) {
        if (Len[static_cast<std::size_t>(last)] + 1 == Len[static_cast<std::size_t>(q)]) return q;
        return cloneOf(last, q);
    }
    const std::int32_t cur = NewState(Len[static_cast<std::size_t>(last)] + 1, 0);
    std::int32_t p = last;
    // Ancestors lacking a c-edge get one to cur; if the walk passes the root, whose link is -1,
    // cur keeps link 0.
    while (p != -1 && Next(p, c) == -1) {
        SetNext(p, c, cur);
        p = Link[static_cast<std::size_t>(p)];
    }
    if (p != -1) {
        const std::int32_t q = Next(p, c);
        if (Len[static_cast<std::size_t>(p)] + 1 == Len[static_cast<std::size_t>(q)])
            Link[static_cast<std::size_t>(cur)] = q;
        else
            Link[static_cast<std::size_t>(cur)] = cloneOf(p, q);
    }
    return cur;
}

void TLineSetTotals::Add(std::string_view s) {
    if (Fresh) {
        std::fill(std::begin(Root), std::end(Root), -1);
        NewState(0, -1);
        Fresh = false;
    }
    // Each phrase restarts from the root, so no string spanning two phrases is added.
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
    const std::size_t states = Link.size();
    std::size_t longest = 0;
    for (std::size_t i = 0; i < Starts.size(); ++i) longest = std::max(longest, Length(i));

    // Each part reads its stretch of L after the longest phrase's length
    // less one of the bytes before it (cyclically): enough for the longest
    // match. Per state: how many positions matched there (Hits), and how
    // many of the state's strings those matches covered (Covered).
    const std::size_t parts = std::max<std::size_t>(1, std::min(threads, n));
    std::vector<std::vector<std::uint64_t>> hits(parts), covered(parts);
    ParallelRanges(n, parts, [&](std::size_t part, std::size_t begin, std::size_t end) {
        std::vector<std::uint64_t>& h = hits[part];
        std::vector<std::uint64_t>& w = covered[part];
        h.assign(states, 0);
        w.assign(states, 0);
        std::int32_t v = 0;
        std::uint32_t m = 0;
        const auto step = [&](unsigned char c) {
            if (Root[c] == -1) {  // no phrase holds c
                v = 0;
                m = 0;
                return;
            }
            // Since Root[c] exists, the link walk ends at a state with a c-edge, the root at the
            // latest; m drops to that state's length before the step adds one.
            for (;;) {
                const std::int32_t to = Next(v, c);
                if (to != -1) {
                    v = to;
                    ++m;
                    return;
                }
                v = Link[static_cast<std::size_t>(v)];
                m = Len[static_cast<std::size_t>(v)];
            }
        };
        // Warm-up over the preceding bytes, read cyclically, so part 0 also sees L's end; no match
        // is longer than the longest phrase.
        for (std::size_t k = longest - 1; k > 0; --k) step(text[(begin + n - k) % n]);
        for (std::size_t p = begin; p < end; ++p) {
            step(text[p]);
            if (m == 0) continue;
            const auto s = static_cast<std::size_t>(v);
            ++h[s];
            // Strings of s ending here are those longer than its link's: Len[Link[s]] = 2 and m =
            // 5 cover 3.
            w[s] += m - Len[static_cast<std::size_t>(Link[s])];
        }
    });
    std::vector<std::uint64_t> hit = std::move(hits[0]), weight = std::move(covered[0]);
    for (std::size_t part = 1; part < parts; ++part)
        for (std::size_t s = 0; s < states; ++s) {
            hit[s] += hits[part][s];
            weight[s] += covered[part][s];
        }
    hits.clear();
    covered.clear();

    // States by length: a suffix link always leads to a shorter state.
    std::vector<std::int32_t> order(states);
    {
        // Counting sort on Len: after the prefix sums bucket[k] is the first slot for length k.
        // Lengths never exceed the longest phrase, and the root, the only state of length 0, lands
        // at order[0].
        std::vector<std::size_t> bucket(longest + 2, 0);
        for (std::size_t v = 0; v < states; ++v) ++bucket[Len[v] + 1];
        for (std::size_t k = 1; k < bucket.size(); ++k) bucket[k] += bucket[k - 1];
        for (std::size_t v = 0; v < states; ++v) order[bucket[Len[v]]++] = static_cast<std::int32_t>(v);
    }
    // A match in a longer state covers every string of the states on its
    // suffix-link path: Below counts those matches, from the longest down.
    std::vector<std::uint64_t> below(states, 0);
    // Longest first, so a state's count is complete before it passes to its link; the root is
    // skipped.
    for (std::size_t k = states; k-- > 1;) {
        const auto v = static_cast<std::size_t>(order[k]);
        below[static_cast<std::size_t>(Link[v])] += below[v] + hit[v];
    }
    // weight: W of each state, then summed along the suffix-link path
    // (the root's strings are empty: none).
    weight[0] = 0;
    for (std::size_t k = 1; k < states; ++k) {
        const auto v = static_cast<std::size_t>(order[k]);
        const auto u = static_cast<std::size_t>(Link[v]);
        // Each match below v covers all Len[v] - Len[u] strings of v; adding weight[u], already
        // final, makes weight[v] the occurrences in L of every suffix of v's longest string.
        weight[v] += below[v] * (Len[v] - Len[u]) + weight[u];
    }

    std::uint64_t byteCount[256] = {};
    for (std::size_t p = 0; p < n; ++p) ++byteCount[text[p]];
    // Reading a phrase from the root reaches, byte by byte, the state whose longest string is that
    // prefix, so sum counts each substring at each of its places by its occurrences in L; single
    // bytes then count once: phrase "ab" and L "ab" give sum 1 + 2 = 3, matches 2, total 4.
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

double TLineSetTotals::AddCost(std::size_t bytes) { return 400 * static_cast<double>(bytes); }

double TLineSetTotals::ReadCost(std::size_t length) { return 40 * static_cast<double>(length); }
