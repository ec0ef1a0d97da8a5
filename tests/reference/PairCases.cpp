/*
 * Builds reproducible test strings. The byte, alphabet and dialog helpers each produce a given
 * length, Relative derives a variant of an existing string, and MakePairs combines them, picking a
 * kind and a length for each side. All draws, DialogText's included, come from the
 * TDialogGenerator's own TRng, so one seed fixes every pair.
 */
#include "PairCases.h"

#include <bit>
#include <cstdint>

namespace testgen {

std::string RandomBytes(TRng& rng, std::size_t n) {
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng.Below(256));
    return s;
}

std::string FromAlphabet(TRng& rng, std::size_t n, const std::string& alphabet) {
    std::string s(n, '\0');
    for (char& c : s) c = alphabet[rng.Below(static_cast<std::uint32_t>(alphabet.size()))];
    return s;
}

std::string DialogText(TDialogGenerator& gen, std::size_t n) {
    std::string s;
    while (s.size() < n) {
        if (!s.empty()) s += gen.Rng().Chance(10) ? "  " : " ";
        s += gen.Phrase();
    }
    // Phrases are added until n is reached and the tail is cut, so the last phrase may end
    // mid-word; n = 0 gives an empty string.
    s.resize(n);
    return s;
}

std::string Relative(TRng& rng, const std::string& s) {
    std::string r = s;
    if (!r.empty() && rng.Chance(40)) {
        const std::size_t k = rng.Below(static_cast<std::uint32_t>(r.size()));
        // Rotation moves the first k bytes to the end: "abcd" with k = 1 becomes "bcda".
        r = r.substr(k) + r.substr(0, k);
    }
    const int edits = static_cast<int>(rng.Below(4));
    for (int e = 0; e < edits; ++e) {
        const std::uint32_t kind = rng.Below(3);
        // Each of up to three edits replaces a byte, inserts one below 128, or erases 1..3 bytes
        // (erase stops at the end). On an empty string only insertion acts, at position 0.
        const std::size_t at = r.empty() ? 0 : rng.Below(static_cast<std::uint32_t>(r.size()));
        if (kind == 0 && !r.empty()) r[at] = static_cast<char>(rng.Below(256));
        else if (kind == 1) r.insert(r.begin() + static_cast<std::ptrdiff_t>(at), static_cast<char>(rng.Below(128)));
        else if (!r.empty()) r.erase(at, 1 + rng.Below(3));
    }
    if (rng.Chance(20) && r.size() > 1) r.resize(rng.Below(static_cast<std::uint32_t>(r.size())));
    return r;
}

std::vector<TPair> MakePairs(std::uint64_t seed, std::size_t count, std::size_t maxLength) {
    TDialogGenerator gen(seed);
    TRng& rng = gen.Rng();
    const std::size_t fixed[] = {0, 1, 2, 63, 64, 65, 255, 256, 257, maxLength};
    // 15 in 100 lengths come from the boundary list, capped at maxLength. Of the rest, 70 in 100
    // stay within 130 bytes.
    const auto length = [&]() -> std::size_t {
        if (rng.Chance(15)) {
            std::size_t n = fixed[rng.Below(10)];
            return n > maxLength ? maxLength : n;
        }
        // Mostly the lengths of dialog lines, sometimes anything up to the maximum.
        return rng.Chance(70) ? rng.Below(static_cast<std::uint32_t>(std::min<std::size_t>(maxLength, 130) + 1))
                              : rng.Below(static_cast<std::uint32_t>(maxLength + 1));
    };
    const auto one = [&](std::uint32_t kind, std::size_t n) -> std::string {
        switch (kind) {
        case 0: return RandomBytes(rng, n);
        case 1: return DialogText(gen, n);
        case 2: return FromAlphabet(rng, n, "ab#");
        case 3: return FromAlphabet(rng, n, "a ,.!");
        case 4: return rng.Chance(50) ? FromAlphabet(rng, n, "a") : FromAlphabet(rng, n, std::string(" \t,.!?a\x01\x8D\xE0", 11));
        default: {
            std::string s = DialogText(gen, n);
            for (char& c : s)
                if (rng.Chance(8)) c = '#';
            return s;
        }
        }
    };
    std::vector<TPair> pairs;
    pairs.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t kind = rng.Below(6);
        std::string a = one(kind, length());
        // 40 in 100 b are a Relative of a. Otherwise b is drawn fresh, of a's kind 70 in 100
        // times, else of any kind.
        std::string b = rng.Chance(40) ? Relative(rng, a) : one(rng.Chance(70) ? kind : rng.Below(6), length());
        if (b.size() > maxLength + 8) b.resize(maxLength + 8);
        pairs.emplace_back(std::move(a), std::move(b));
    }
    return pairs;
}

unsigned long long Bits(double x) { return std::bit_cast<std::uint64_t>(x); }

}  // namespace testgen
