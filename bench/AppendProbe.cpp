// The target of the kill -9 measurement (scripts/kill-during-write): appends
// teaching blocks of four phrases of one size to a file, one block per call
// of the program's own append, for ever; or checks such a file.
//   velmora_append_probe write FILE [PHRASE_BYTES]   (default: the phrase limit)
//   velmora_append_probe check FILE [PHRASE_BYTES]   exit 0: whole blocks only
// Block k holds four lines of the letter 'a' + k % 26, so a block cut short
// or glued to a part of another shows.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "engine/UBrain.h"
#include "engine/UHelper.h"
#include "ui/core/TurnCycle.h"

namespace {
std::string Block(std::size_t k, std::size_t phraseBytes) {
    TStringList dialog;
    for (int i = 0; i < 4; ++i) dialog.Add(std::string(phraseBytes, static_cast<char>('a' + k % 26)));
    return TeachingBlock(dialog);
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: velmora_append_probe write|check FILE [PHRASE_BYTES]\n";
        return 2;
    }
    const std::string mode = argv[1], file = argv[2];
    const std::size_t phraseBytes = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : MaxPhraseBytes;
    if (mode == "write") {
        std::string blocks[26];
        for (std::size_t k = 0; k < 26; ++k) blocks[k] = Block(k, phraseBytes);
        for (std::size_t k = 0;; ++k) AppendToFile(file, blocks[k % 26]);
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    const std::string text = s.str();
    std::size_t at = 0, k = 0;
    while (at < text.size()) {
        const std::string want = Block(k++, phraseBytes);
        if (text.compare(at, want.size(), want) != 0) {
            std::cout << "torn at byte " << at << " of " << text.size() << " (block " << k - 1 << ")\n";
            return 1;
        }
        at += want.size();
    }
    std::cout << k << " whole blocks of " << Block(0, phraseBytes).size() << " bytes\n";
    return 0;
}
