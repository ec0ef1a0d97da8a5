/*
 * Keeps the one installed fault source, not owned, that every file call asks first; a nonzero
 * answer becomes errno and a failure.
 */
#include "platform/FileCalls.h"

#include <cerrno>

#include "platform/FileCallSeam.h"

TFileFaults::~TFileFaults() = default;

namespace {
TFileFaults* faults = nullptr;
}  // namespace

void SetFileFaults(TFileFaults* f) { faults = f; }

bool FileCallRefused(TFileCall call, const std::string& name) {
    if (!faults) return false;
    const int err = faults->Inject(call, name);
    if (err == 0) return false;
    errno = err;
    return true;
}
