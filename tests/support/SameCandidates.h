#pragma once
// The whole candidate list of a reply, fast engine against the plain one.
#include <string>
#include <vector>

#include "engine/UBrain.h"

// Fails the current test unless the fast engine's candidates equal the plain
// engine's: same texts, bit-identical ratings, same context flags, same order.
void ExpectSameCandidates(TBrain& brain, const std::string& what);
