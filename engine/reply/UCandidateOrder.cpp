#include "engine/reply/UCandidateOrder.h"

#include <algorithm>
#include <cstddef>

#include "engine/reply/UAnswerChoice.h"

namespace {
using u32 = std::uint32_t;

class TFenwick {
public:
    explicit TFenwick(std::size_t n) : Tree(n + 1, 0) {}
    void Add(std::size_t i, std::int64_t v) {
        for (++i; i < Tree.size(); i += i & (~i + 1)) Tree[i] += v;
    }
    // Sum of entries [0, i).
    std::int64_t Prefix(std::size_t i) const {
        std::int64_t s = 0;
        for (; i > 0; i -= i & (~i + 1)) s += Tree[i];
        return s;
    }
    // Index of the k-th (0-based) entry counted with multiplicity; entries
    // are 0 or 1 and at least k + 1 of them are 1.
    std::size_t FindKth(std::int64_t k) const {
        std::size_t pos = 0, step = 1;
        while (step * 2 < Tree.size()) step *= 2;
        for (; step > 0; step /= 2) {
            if (pos + step < Tree.size() && Tree[pos + step] <= k) {
                pos += step;
                k -= Tree[pos];
            }
        }
        return pos;
    }

private:
    std::vector<std::int64_t> Tree;
};

// List order of the candidates rated at least `floor` (a set closed upward,
// so every candidate rated higher than a selected one is selected too).
std::vector<u32> OrderFrom(const std::vector<double>& ratings, double floor) {
    std::vector<u32> selected;
    std::vector<double> values;
    for (u32 t = 0; t < ratings.size(); ++t)
        if (ratings[t] >= floor) {
            selected.push_back(t);
            values.push_back(ratings[t]);
        }
    std::sort(values.begin(), values.end(), std::greater<double>());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    const auto rankOf = [&](double r) {
        return static_cast<std::size_t>(std::lower_bound(values.begin(), values.end(), r, std::greater<double>()) -
                                        values.begin());
    };

    // Pass 1, in insertion order: each candidate's place within its run.
    TFenwick earlier(values.size());
    std::vector<std::vector<std::pair<u32, u32>>> runs(values.size());  // (candidate, place in run)
    for (u32 t : selected) {
        const std::size_t rank = rankOf(ratings[t]);
        const auto above = static_cast<std::size_t>(earlier.Prefix(rank));
        const auto upTo = static_cast<std::size_t>(earlier.Prefix(rank + 1));
        const std::size_t place = InsertionPlace(t, above, upTo);
        runs[rank].emplace_back(t, static_cast<u32>(place - above));
        earlier.Add(rank, 1);
    }

    // Pass 2, per run from the last insertion back: the k-th free slot.
    std::vector<u32> order;
    order.reserve(selected.size());
    for (const auto& run : runs) {
        const std::size_t g = run.size();
        std::vector<u32> slots(g);
        TFenwick free(g);
        for (std::size_t i = 0; i < g; ++i) free.Add(i, 1);
        for (std::size_t j = g; j-- > 0;) {
            const std::size_t slot = free.FindKth(run[j].second);
            slots[slot] = run[j].first;
            free.Add(slot, -1);
        }
        order.insert(order.end(), slots.begin(), slots.end());
    }
    return order;
}
}  // namespace

std::vector<std::uint32_t> InsertionOrder(const std::vector<double>& ratings) {
    if (ratings.empty()) return {};
    return OrderFrom(ratings, *std::min_element(ratings.begin(), ratings.end()));
}

std::vector<std::uint32_t> KeptOrder(const std::vector<double>& ratings,
                                     const std::function<bool(std::uint32_t)>& hasContext) {
    if (ratings.empty()) return {};
    const double best = *std::max_element(ratings.begin(), ratings.end());
    const u32 first = OrderFrom(ratings, best).front();
    const bool bestHasContext = hasContext(first);
    // Only the candidates the pruning can keep need ordering: none rated
    // below its threshold, and with a cap on places, none rated below the
    // capth best.
    constexpr std::size_t Cap = MaxKeptWithContext;
    double floor = PruningThreshold(ratings[first]);
    if (bestHasContext && ratings.size() > Cap) {
        std::vector<double> copy(ratings);
        std::nth_element(copy.begin(), copy.begin() + (Cap - 1), copy.end(), std::greater<double>());
        floor = std::max(floor, copy[Cap - 1]);
    }
    std::vector<u32> order = OrderFrom(ratings, floor);
    order.resize(KeptCount(order.size(), bestHasContext, [&](std::size_t i) { return ratings[order[i]]; }));
    return order;
}
