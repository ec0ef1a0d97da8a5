#pragma once
// A reply engine for tests: answers from a script (then "?"), takes CostMs
// on the clock, and remembers the history and the teaching flag it got.
#include <functional>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "ui/core/TurnCycle.h"

struct TScriptedEngine {
    std::vector<std::string> Replies;  // CP866, used in order
    std::int64_t CostMs = 0;
    std::function<void()> OnCall;      // runs inside every call (e.g. the person clicking meanwhile)
    std::vector<std::vector<std::string>> Seen;
    std::vector<bool> Teaching;
    std::size_t Next = 0;

    TReplyEngine Make() {
        return [this](TBrain& brain, bool teaching, std::string& reply) {
            Seen.push_back(brain.Lines());
            Teaching.push_back(teaching);
            if (OnCall) OnCall();
            Clock().SleepMs(CostMs);
            reply = Next < Replies.size() ? Replies[Next++] : "?";
        };
    }
};
