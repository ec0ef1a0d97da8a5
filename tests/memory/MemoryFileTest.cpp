// The kept memory file's blocks against the plain reading of the file: the
// same blocks of the same lines, whether parsed on one core or on all, read
// whole or grown by appends.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "DialogGenerator.h"
#include "PairCases.h"
#include "ReferenceEngine.h"
#include "support/TestFiles.h"
#include "engine/memory/ULineTable.h"
#include "engine/memory/UMemoryFile.h"

namespace {
// Blocks as lists of raw lines, the plain way.
std::vector<std::vector<std::string>> PlainBlocks(const std::string& bytes) {
    TStringList lines;
    lines.SetText(bytes);
    std::vector<std::vector<std::string>> blocks;
    std::vector<std::string> block;
    for (int i = 0; i < lines.Count(); ++i) {
        if (reference::NormalizePhrase(lines[i]).empty()) {
            if (!block.empty()) blocks.push_back(block);
            block.clear();
        } else {
            block.push_back(lines[i]);
        }
    }
    if (!block.empty()) blocks.push_back(block);
    return blocks;
}

std::vector<std::vector<std::string>> KeptBlocks(const TMemoryFile& file) {
    std::vector<std::vector<std::string>> blocks;
    for (std::size_t k = 0; k < file.BlockCount(); ++k) {
        std::vector<std::string> block;
        for (const std::uint32_t* id = file.BlockBegin(k); id != file.BlockEnd(k); ++id)
            block.emplace_back(file.Line(*id));
        blocks.push_back(block);
    }
    return blocks;
}

std::string OddMemory(std::uint64_t seed, std::size_t bytes) {
    testgen::TDialogGenerator gen(seed);
    testgen::TRng& rng = gen.Rng();
    const std::string breaks[] = {"\r\n", "\n", "\r", "\n\r", "\r\r\n", "\r\n\r\n", " \t\r\n"};
    std::string memory = gen.Memory(bytes / 2);
    while (memory.size() < bytes) {
        memory += rng.Chance(10) ? testgen::RandomBytes(rng, rng.Below(30)) : gen.Phrase();
        memory += breaks[rng.Below(7)];
    }
    return memory;
}
}  // namespace

TEST(MemoryFile, PartsParsedOnAllCoresGiveThePlainBlocks) {
    TTempDir dir;
    for (std::uint64_t seed : {1u, 2u, 3u}) {
        const std::string memory = OddMemory(seed, 300000);
        dir.Write("User.mem", memory);
        TMemoryFile parallel(dir.Path("User.mem"), 1), serial(dir.Path("User.mem"), std::size_t{1} << 40);
        // Stretches of a few lines each, and of one byte (each a whole line).
        TMemoryFile stretches(dir.Path("User.mem"), 1, 997), lineByLine(dir.Path("User.mem"), 1, 1);
        ASSERT_EQ(parallel.Refresh(), TMemoryFile::TState::Replaced);
        ASSERT_EQ(serial.Refresh(), TMemoryFile::TState::Replaced);
        ASSERT_EQ(stretches.Refresh(), TMemoryFile::TState::Replaced);
        ASSERT_EQ(lineByLine.Refresh(), TMemoryFile::TState::Replaced);
        const auto plain = PlainBlocks(memory);
        EXPECT_EQ(KeptBlocks(parallel), plain) << "seed " << seed;
        EXPECT_EQ(KeptBlocks(serial), plain) << "seed " << seed;
        EXPECT_EQ(KeptBlocks(stretches), plain) << "seed " << seed;
        EXPECT_EQ(KeptBlocks(lineByLine), plain) << "seed " << seed;
        // Equal lines share one id, different lines never do.
        std::map<std::string, std::uint32_t> idOf;
        for (std::size_t k = 0; k < parallel.BlockCount(); ++k)
            for (const std::uint32_t* id = parallel.BlockBegin(k); id != parallel.BlockEnd(k); ++id) {
                const auto [it, added] = idOf.emplace(std::string(parallel.Line(*id)), *id);
                ASSERT_EQ(it->second, *id);
            }
        std::set<std::uint32_t> ids;
        for (const auto& [line, id] : idOf) ids.insert(id);
        EXPECT_EQ(ids.size(), idOf.size());
    }
}

TEST(MemoryFile, AppendsInPiecesGiveThePlainBlocks) {
    TTempDir dir;
    const std::string memory = OddMemory(4, 120000);
    TMemoryFile file(dir.Path("User.mem"), 1, 4096);  // the larger appends in several stretches
    testgen::TRng rng(9);
    std::size_t at = 0;
    int step = 0;
    while (at < memory.size()) {
        at = std::min(memory.size(), at + 1 + rng.Below(rng.Chance(20) ? 30000 : 40));
        dir.Write("User.mem", memory.substr(0, at));
        const TMemoryFile::TState state = file.Refresh();
        ASSERT_TRUE(state == TMemoryFile::TState::Appended || state == TMemoryFile::TState::Replaced ||
                    state == TMemoryFile::TState::Unchanged);
        if (step++ > 0) {
            ASSERT_NE(state, TMemoryFile::TState::Replaced) << "at " << at;
        }
        ASSERT_EQ(KeptBlocks(file), PlainBlocks(memory.substr(0, at))) << "at " << at;
    }
    EXPECT_EQ(file.Refresh(), TMemoryFile::TState::Unchanged);
}

// The kept bytes compared in parts on all cores: a change anywhere, in any
// part, is a new file; the same bytes, or the same followed by more, are not.
TEST(MemoryFile, ChangesInAnyPartOfTheComparedBytesAreSeen) {
    TTempDir dir;
    const std::string memory = testgen::TDialogGenerator(5).Memory(200000);  // no NUL in it
    const std::size_t n = memory.size();
    const auto changedAt = [&](std::size_t at) {
        std::string s = memory;
        s[at] = s[at] == 'x' ? 'y' : 'x';
        return s;
    };
    const struct {
        const char* Name;
        std::string Bytes;
        TMemoryFile::TState State;
    } cases[] = {
        {"unchanged", memory, TMemoryFile::TState::Unchanged},
        {"grown", memory + "\r\nmore\r\n", TMemoryFile::TState::Appended},
        {"first byte", changedAt(0), TMemoryFile::TState::Replaced},
        {"in the first part", changedAt(n / 4), TMemoryFile::TState::Replaced},
        {"in the last part", changedAt(3 * n / 4), TMemoryFile::TState::Replaced},
        {"last byte", changedAt(n - 1), TMemoryFile::TState::Replaced},
        {"one byte shorter", memory.substr(0, n - 1), TMemoryFile::TState::Replaced},
        {"a NUL in the last part", memory.substr(0, 3 * n / 4) + std::string(1, '\0') + memory.substr(3 * n / 4),
         TMemoryFile::TState::Replaced},
    };
    for (const auto& c : cases) {
        dir.Write("User.mem", memory);
        TMemoryFile file(dir.Path("User.mem"), 1);
        ASSERT_EQ(file.Refresh(), TMemoryFile::TState::Replaced);
        dir.Write("User.mem", c.Bytes);
        EXPECT_EQ(file.Refresh(), c.State) << c.Name;
        const std::string text = c.Bytes.substr(0, c.Bytes.find('\0'));
        EXPECT_EQ(KeptBlocks(file), PlainBlocks(text)) << c.Name;
        EXPECT_EQ(file.Refresh(), TMemoryFile::TState::Unchanged) << c.Name << ", again";
    }
}

namespace {
// Regression: the line hash was fixed and unkeyed, so lines could be
// written to share hash bits, and every lookup then walked one long run of
// slots (85 ms for 15,000 crafted lines against 1.7 ms for ordinary ones,
// four times as long per doubling).
TEST(LineHash, CraftedMemoryLinesMakeTheLineTableQuadratic) {
    testgen::TRng rng(77);
    const auto randomLine = [&](std::size_t length) {
        std::string s(length, ' ');
        for (char& c : s) c = static_cast<char>('a' + rng.Below(26));
        return s;
    };
    const THashKey attacker = THashKey::Random(), program = THashKey::Random();

    // Lines found to share their low 10 bits under one key spread over the
    // table under another: knowing any key but the program's gains nothing.
    constexpr std::uint32_t Mask = 1023;
    std::set<std::uint32_t> attackerSlots, programSlots;
    for (int found = 0; found < 100;) {
        const std::string line = randomLine(24);
        if ((HashBytes(line.data(), line.size(), attacker) & Mask) != 0) continue;
        ++found;
        attackerSlots.insert(HashBytes(line.data(), line.size(), attacker) & Mask);
        programSlots.insert(HashBytes(line.data(), line.size(), program) & Mask);
    }
    EXPECT_EQ(attackerSlots.size(), 1u);
    EXPECT_GE(programSlots.size(), 80u) << "about 95 distinct slots expected for 100 lines";

    // Pairs that differ only in the top bits of their words, which collide
    // in multiply-xorshift hashes whatever their seed, do not collide here.
    int collisions = 0;
    for (int k = 0; k < 2000; ++k) {
        const std::string a = randomLine(32);
        std::string b = a;
        b[7] ^= '\x80';
        b[15] ^= '\x80';
        b[12] ^= 0x04;
        collisions += HashBytes(a.data(), a.size(), program) == HashBytes(b.data(), b.size(), program);
    }
    EXPECT_EQ(collisions, 0);
}
}  // namespace

// Sealing gives the lookup table back: lines interned afterwards share ids
// only among themselves, and every id still names its own bytes, also
// across the table's growth (which then rehashes only the new lines).
TEST(LineTable, LinesInternedAfterSealingShareIdsOnlyAmongThemselves) {
    std::string text;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> at;  // offset, length of each interned line
    const auto add = [&](const std::string& line) {
        at.emplace_back(text.size(), line.size());
        text += line;
    };
    for (int i = 0; i < 3000; ++i) add("line " + std::to_string(i % 1000));
    const std::size_t before = at.size();
    for (int i = 0; i < 5000; ++i) add("line " + std::to_string(i % 2000));
    const THashKey key = THashKey::Random();
    TLineTable table;
    std::vector<std::uint32_t> ids;
    for (std::size_t k = 0; k < at.size(); ++k) {
        if (k == before) table.Seal();
        const auto [offset, length] = at[k];
        ids.push_back(table.Intern(text.data(), offset, length, HashBytes(text.data() + offset, length, key)));
    }
    std::map<std::string, std::uint32_t> sealedIds, newIds;
    for (std::size_t k = 0; k < at.size(); ++k) {
        const std::string line = text.substr(at[k].first, at[k].second);
        ASSERT_EQ(text.substr(table.Offset(ids[k]), table.Length(ids[k])), line) << k;
        auto& idOf = k < before ? sealedIds : newIds;
        const auto [it, added] = idOf.emplace(line, ids[k]);
        ASSERT_EQ(it->second, ids[k]) << "equal lines on one side of the seal share an id: " << k;
        if (k >= before) {
            ASSERT_GE(ids[k], 1000u) << "no id from before the seal: " << k;
        }
    }
    EXPECT_EQ(sealedIds.size(), 1000u);
    EXPECT_EQ(newIds.size(), 2000u);
    EXPECT_EQ(table.Count(), 3000u);
}
