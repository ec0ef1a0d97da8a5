#pragma once
// What tells one version of a file from another without reading it, for
// the copies kept of files (the ini file, the memory files): the file's
// identity, size and times.
//
// The file system stamps times with a coarse clock: a file changed again
// within the same tick, keeping its size, keeps its stamp. So a stamp taken
// while the file is that young (StampIsRacy) tells nothing about later
// versions: a copy read then must be checked against the file again.
#include <cstdint>

#include "platform/FileCalls.h"

struct TFileStamp {
    std::uint64_t Device = 0, Index = 0, Size = 0;
    std::int64_t ModifiedNs = 0, ChangedNs = 0;
    bool operator==(const TFileStamp& o) const = default;
};

TFileStamp StampOf(const TFileInfo& info);

// Whether the file was changed so recently (by the installed clock,
// Clock.h) that a later change in the same tick could keep its stamp.
bool StampIsRacy(const TFileInfo& info);
