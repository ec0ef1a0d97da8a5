#pragma once
// File calls made to fail on purpose, for the life of the object: every
// call of one kind on one file (Fail), or the n-th call of all (FailAt).
// Also records every call it sees.
#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "platform/FileCalls.h"
#include "platform/Paths.h"

class TScopedFileFaults : public TFileFaults {
public:
    TScopedFileFaults() { SetFileFaults(this); }
    ~TScopedFileFaults() override { SetFileFaults(nullptr); }
    TScopedFileFaults(const TScopedFileFaults&) = delete;
    TScopedFileFaults& operator=(const TScopedFileFaults&) = delete;

    // Every call of this kind on a file whose last path part is name fails
    // with err.
    void Fail(TFileCall call, const std::string& name, int err) { Rules.push_back({call, name, err}); }

    int Inject(TFileCall call, const std::string& name) override {
        Seen.emplace_back(call, name);
        if (FailAt != 0 && Seen.size() == FailAt) return FailErrno;
        const std::string base = ExtractFileName(name);
        for (const TRule& r : Rules)
            if (r.Call == call && r.Name == base) return r.Err;
        return 0;
    }

    std::size_t FailAt = 0;  // 1-based index of the one call (of all) that fails; 0: none
    int FailErrno = EIO;
    std::vector<std::pair<TFileCall, std::string>> Seen;

private:
    struct TRule {
        TFileCall Call;
        std::string Name;
        int Err;
    };
    std::vector<TRule> Rules;
};
