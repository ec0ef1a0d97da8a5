#pragma once
// Where TAnswers::InsertByRating puts each candidate, worked out for all of
// them at once instead of by inserting into an array one at a time (which
// costs time quadratic in the number of candidates).
//
// InsertByRating bisects over the list: a probe rated higher sends the
// search right, one rated lower sends it left, and the first probe rated
// equal decides the place (right before it). The list stays sorted, so the
// candidates rated equal form one run, and where a newcomer lands inside its
// run depends only on the list's length and on where the run begins and
// ends: the number of earlier candidates rated higher and rated equal. These
// counts come from a Fenwick tree over the distinct ratings; each run's
// final order then follows from the places within it, by handing out free
// slots from the last insertion back to the first.
#include <cstdint>
#include <functional>
#include <vector>

// The order InsertByRating leaves the candidates in when they are inserted
// as ratings[0], ratings[1], ... : their indices in list order.
std::vector<std::uint32_t> InsertionOrder(const std::vector<double>& ratings);

// The part of that order which Choose keeps after pruning (at most 30 when
// the best candidate has context, then none rated below half the best).
// hasContext(i) tells whether candidate i has context. Empty for no
// candidates.
std::vector<std::uint32_t> KeptOrder(const std::vector<double>& ratings,
                                     const std::function<bool(std::uint32_t)>& hasContext);
