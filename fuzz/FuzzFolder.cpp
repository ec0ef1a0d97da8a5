/*
 * Makes one temporary folder per process on first call, under TMPDIR or else /tmp, aborting when
 * mkdtemp fails.
 */
#include <cstdlib>
#include <string>

#include "FuzzInput.h"

std::string FuzzFolder() {
    static const std::string folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/velmora-fuzz-XXXXXX";
        if (!::mkdtemp(pattern.data())) std::abort();
        return pattern;
    }();
    return folder;
}
