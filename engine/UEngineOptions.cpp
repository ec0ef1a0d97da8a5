#include "engine/UEngineOptions.h"

namespace {
// Constant-initialized: no start-up code.
TEngineOptions Current;
}  // namespace

void SetEngineOptions(const TEngineOptions& options) { Current = options; }

const TEngineOptions& EngineOptions() { return Current; }
