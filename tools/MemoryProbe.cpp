#include "MemoryProbe.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "engine/UBrain.h"
#include "engine/UHelper.h"
#include "engine/memory/UMemoryTools.h"
#include "platform/CodePages.h"

namespace {
// A reply as the person sees it.
std::string Shown(const std::string& cp866) { return Cp1251ToUtf8(DosToWin(cp866)); }
}  // namespace

TMemoryProbe::TMemoryProbe(const std::vector<TProbeSource>& sources) {
    for (const TProbeSource& source : sources) {
        // Each source on its own reads as in the joined memory: the join puts
        // an empty line between sources, so no block spans two of them, and
        // the import keeps one line for every source line.
        TStringList lines;
        lines.SetText(ImportMemoryText(source.Text));
        int i = 0;
        while (i < lines.Count()) {
            TBlock block;
            while (i < lines.Count() && block.Pattern.AddLine(lines[i])) ++i;
            if (block.Pattern.HasAnswer()) {
                block.Where = source.Name + ":" + std::to_string(i);  // i is the answer's 1-based line
                Blocks.push_back(std::move(block));
            } else {
                ++i;  // the separator line
            }
        }
    }
}

std::vector<TProbeHit> TMemoryProbe::Probe(const std::string& phraseUtf8, std::size_t top) {
    TStringList dialog;
    dialog.Add(WinToDos(Utf8ToCp1251(phraseUtf8)));
    struct TRated {
        double Rating;
        std::size_t Index;
    };
    std::vector<TRated> rated;
    for (std::size_t k = 0; k < Blocks.size(); ++k) {
        const double r = Blocks[k].Pattern.Rate(dialog);
        if (r > 0) rated.push_back({r, k});
    }
    std::stable_sort(rated.begin(), rated.end(), [](const TRated& a, const TRated& b) { return a.Rating > b.Rating; });
    if (rated.size() > top) rated.resize(top);
    std::vector<TProbeHit> hits;
    for (const TRated& r : rated) {
        const TBlock& b = Blocks[r.Index];
        // The pattern holds normalized lines, the nearest context at index 0.
        hits.push_back({r.Rating, b.Where, b.Pattern.Count() > 0 ? Shown(b.Pattern[0]) : "", Shown(b.Pattern.Answer)});
    }
    return hits;
}

std::string ProbeReport(TMemoryProbe& probe, const std::string& phrasesUtf8, std::size_t top) {
    std::string out;
    std::istringstream in(phrasesUtf8);
    std::string phrase;
    while (std::getline(in, phrase)) {
        if (!phrase.empty() && phrase.back() == '\r') phrase.pop_back();
        if (phrase.empty() || phrase.front() == '#') continue;
        out += phrase + "\n";
        const std::vector<TProbeHit> hits = probe.Probe(phrase, top);
        if (hits.empty()) out += "  -  no candidate: the reply is \"?\"\n";
        for (const TProbeHit& h : hits) {
            char rating[32];
            std::snprintf(rating, sizeof rating, "%.3f", h.Rating);
            out += std::string("  ") + rating + "  " + h.Where + "  " +
                   (h.Context.empty() ? "" : h.Context + " -> ") + h.Answer + "\n";
        }
    }
    return out;
}
