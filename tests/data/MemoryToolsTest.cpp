// The memory converter: UTF-8 text <-> CP866 memory files, the joining of
// source files, the file versions and the command-line tool.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>
#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#endif

#include "support/TestFiles.h"
#include "engine/UBrain.h"
#include "engine/UHelper.h"
#include "engine/memory/UMemoryTools.h"
#include "platform/CodePages.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/ReplaceFile.h"

namespace {
// "Привет" in CP866 and in UTF-8.
const std::string kPrivetDos = "\x8F\xE0\xA8\xA2\xA5\xE2";
const std::string kPrivetUtf8 = "Привет";

// One import case: the UTF-8 (or UTF-16) input, the exact CP866 bytes expected, and the expected
// StandIns and Lost counts.
struct TImportCase {
    const char* what;
    std::string utf8;
    std::string cp866;
    int standIns;
    int lost;
};

class ImportMemoryTextCases : public ::testing::TestWithParam<TImportCase> {};

TEST_P(ImportMemoryTextCases, ConvertsAndCounts) {
    const TImportCase& c = GetParam();
    TMemoryImportStats stats;
    EXPECT_EQ(ImportMemoryText(c.utf8, stats), c.cp866) << c.what;
    EXPECT_EQ(stats.StandIns, c.standIns) << c.what;
    EXPECT_EQ(stats.Lost, c.lost) << c.what;
}

// Cases are named by index because gtest names allow only letters, digits and underscores. Import
// ends every line with CR LF, even the last, but adds nothing to empty text. In the quotes case,
// «, », — and … are four replaced characters. A surrogate pair is one character, so it counts as
// one Lost.
INSTANTIATE_TEST_SUITE_P(
    MemoryImport, ImportMemoryTextCases,
    ::testing::Values(
        TImportCase{"empty text stays empty", "", "", 0, 0},
        TImportCase{"Cyrillic letters and a final break", kPrivetUtf8 + "\n", kPrivetDos + "\r\n", 0, 0},
        TImportCase{"a last line without a break gets CR LF", "a\nb", "a\r\nb\r\n", 0, 0},
        TImportCase{"CR LF, lone CR and lone LF are one break each", "a\r\nb\rc\nd\r\n",
                    "a\r\nb\r\nc\r\nd\r\n", 0, 0},
        TImportCase{"LF CR is two breaks", "a\n\rb\n", "a\r\n\r\nb\r\n", 0, 0},
        TImportCase{"empty lines between blocks are kept", "a\nb\n\n\nc\n", "a\r\nb\r\n\r\n\r\nc\r\n", 0, 0},
        TImportCase{"a leading byte-order mark is dropped", "\xEF\xBB\xBF" "a\n", "a\r\n", 0, 0},
        TImportCase{"yo keeps its own CP866 bytes", "Ёё\n", "\xF0\xF1\r\n", 0, 0},
        TImportCase{"box drawing CP866 holds is kept", "│┼\n", "\xB3\xC5\r\n", 0, 0},
        TImportCase{"quotes, dashes and ellipsis become typed stand-ins", "«да» — ну…\n",
                    "\"\xA4\xA0\" - \xAD\xE3.\r\n", 4, 0},
        TImportCase{"a character neither page holds is lost", "a\xF0\x9F\x98\x80" "b\n", "a?b\r\n", 0, 1},
        TImportCase{"the euro sign has no stand-in", "5€\n", "5?\r\n", 0, 1},
        TImportCase{"tab passes unchanged", "a\tb\n", "a\tb\r\n", 0, 0},
        TImportCase{"UTF-16 LE with its mark is converted", std::string("\xFF\xFE" "a\0\x3F\x04\n\0", 8),
                    "a\xAF\r\n", 0, 0},
        TImportCase{"UTF-16 BE with its mark is converted", std::string("\xFE\xFF\0a\x04\x3F\0\n", 8),
                    "a\xAF\r\n", 0, 0},
        TImportCase{"UTF-16 surrogate pairs become one character", std::string("\xFF\xFE" "\x3D\xD8\x00\xDE", 6),
                    "?\r\n", 0, 1}),
    [](const ::testing::TestParamInfo<TImportCase>& info) { return "Case" + std::to_string(info.index); });

// One input that ImportMemoryText must refuse, with the exact message expected.
struct TRefusedCase {
    const char* what;
    std::string source;
    std::string message;  // what() of the refusal
};

class ImportRefusalCases : public ::testing::TestWithParam<TRefusedCase> {};

TEST_P(ImportRefusalCases, NameTheLineAndTheReason) {
    // Regression: a NUL passed through, and the engine, which reads a memory
    // file only up to its first NUL, never saw the rest; UTF-16 and other
    // text that is not UTF-8 imported as question marks with a warning.
    const TRefusedCase& c = GetParam();
    try {
        // Reaching the next line means the text was accepted, which is itself the failure.
        ImportMemoryText(c.source);
        ADD_FAILURE() << c.what << ": imported";
    } catch (const EMemoryImportError& e) {
        EXPECT_EQ(std::string(e.what()), c.message) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    MemoryImport, ImportRefusalCases,
    ::testing::Values(
        TRefusedCase{"a NUL", std::string("a\r\nb\r\nc\0d\n", 9),
                     "Line 3: the control character U+0000 cannot be in a memory file "
                     "(is the file UTF-16 without a byte-order mark?)"},
        TRefusedCase{"UTF-16 without a mark", std::string("h\0i\0", 4),
                     "Line 1: the control character U+0000 cannot be in a memory file "
                     "(is the file UTF-16 without a byte-order mark?)"},
        // Regression: Cyrillic UTF-16 without a mark was refused for "U+0004" with no hint.
        TRefusedCase{"Cyrillic UTF-16 without a mark", std::string("\x3F\x04\x40\x04\x38\x04\x0D\x00\x0A\x00", 10),
                     "Line 1: the control character U+0004 cannot be in a memory file "
                     "(is the file UTF-16 without a byte-order mark?)"},
        TRefusedCase{"an escape after lone CR and LF breaks", "a\rb\n\x1B[1m",
                     "Line 3: the control character U+001B cannot be in a memory file"},
        TRefusedCase{"DEL", "a\x7F\n", "Line 1: the control character U+007F cannot be in a memory file"},
        TRefusedCase{"a C1 control", "a\n\n\xC2\x85", "Line 3: the control character U+0085 cannot be in a memory file"},
        TRefusedCase{"a stray continuation byte", "ok\r\na\x80z\n", "Line 2: not UTF-8 text (save the file as UTF-8)"},
        TRefusedCase{"an overlong form", "\xC0\xAF\n", "Line 1: not UTF-8 text (save the file as UTF-8)"},
        TRefusedCase{"a truncated sequence at the end", "a\n\xD0", "Line 2: not UTF-8 text (save the file as UTF-8)"},
        TRefusedCase{"Windows-1251 text", "\xCF\xF0\xE8\xE2\xE5\xF2\n", "Line 1: not UTF-8 text (save the file as UTF-8)"},
        TRefusedCase{"UTF-16 with a lone surrogate", std::string("\xFF\xFE" "a\0\n\0\x00\xDC", 8),
                     "Line 2: not valid UTF-16 (a lone low surrogate)"},
        TRefusedCase{"UTF-16 of an odd length", std::string("\xFE\xFF\0a\0", 5),
                     "Line 1: not valid UTF-16 (an odd number of bytes)"},
        TRefusedCase{"UTF-16 holding a NUL", std::string("\xFF\xFE" "a\0\0\0", 6),
                     "Line 1: the control character U+0000 cannot be in a memory file "
                     "(is the file UTF-16 without a byte-order mark?)"}),
    [](const ::testing::TestParamInfo<TRefusedCase>& info) { return "Case" + std::to_string(info.index); });

TEST(MemoryImport, CountsBlocksAndLinesAsTheEngineReadsThem) {
    TMemoryImportStats stats;
    // Blank and space-only lines separate; a tab-only line is no content.
    ImportMemoryText("\n  \na\nb\n\t\nc\n\n\nd\ne\nf", stats);
    // Lines: "", "  ", a, b, "\t", c, "", "", d, e, f. The blank and whitespace lines split them
    // into {a,b}, {c}, {d,e,f}: 3 blocks with 6 content lines.
    EXPECT_EQ(stats.Blocks, 3);
    EXPECT_EQ(stats.Lines, 6);
    EXPECT_EQ(ImportSummary(stats, "User.mem"), "User.mem: 3 blocks, 6 lines; 0 characters given ASCII stand-ins\n");
    // The stats object is reused and the summary shows only this call's 1 block, so each import
    // overwrites the counts. The "warning" line appears only when Lost is above zero: here € is
    // lost while « and » count as 2.
    ImportMemoryText("«a» €\n", stats);
    EXPECT_EQ(ImportSummary(stats, "x"),
              "x: 1 blocks, 1 lines; 2 characters given ASCII stand-ins\n"
              "warning: 1 characters have no CP866 form and became \"?\"\n");
}

// The memory must hold the very bytes that a typed phrase reaches the engine
// with (Windows-1251 input passed through WinToDos), or typed text never
// matches it.
TEST(MemoryImport, EveryWindows1251CharacterBecomesWhatTypingGives) {
    // Covers every printable Windows-1251 byte. The UTF-8 a person writes must import to exactly
    // what WinToDos makes of the typed byte, with the CR LF import adds.
    for (int b = 0x20; b < 0x100; ++b) {
        if (b == 0x7F) continue;  // DEL is a control character: refused
        const std::string typed(1, static_cast<char>(b));
        const std::string utf8 = Cp1251ToUtf8(typed);
        EXPECT_EQ(ImportMemoryText(utf8), WinToDos(typed) + "\r\n") << "Windows-1251 byte " << b;
    }
}

TEST(MemoryExport, WritesUtf8WithOneLfPerBreak) {
    // Export writes one LF per break and adds no final break, unlike import. CR LF, a lone CR and
    // a lone LF are one break each, while LF CR and CR CR LF are two.
    EXPECT_EQ(ExportMemoryText(""), "");
    EXPECT_EQ(ExportMemoryText(kPrivetDos + "\r\n"), kPrivetUtf8 + "\n");
    EXPECT_EQ(ExportMemoryText("a\r\nb\rc\nd"), "a\nb\nc\nd");
    EXPECT_EQ(ExportMemoryText("a\n\rb"), "a\n\nb");      // LF CR: two breaks
    EXPECT_EQ(ExportMemoryText("a\r\r\nb"), "a\n\nb");    // CR CR LF: two breaks
    EXPECT_EQ(ExportMemoryText("\xF0\xF1\xB3"), "Ёё│");
}

TEST(MemoryRoundTrip, EveryByteSurvivesExportThenImport) {
    // One line holds every byte import accepts (tab and all non-control bytes), so each CP866 byte
    // needs a UTF-8 form that imports back to itself with no replacements or losses.
    std::string all;
    for (int b = 0; b < 0x100; ++b)
        if ((b >= 0x20 && b != 0x7F) || b == '\t') all += static_cast<char>(b);  // control bytes are refused
    const std::string memory = all + "\r\n" + kPrivetDos + "\r\n\r\nx\r\n";
    TMemoryImportStats stats;
    EXPECT_EQ(ImportMemoryText(ExportMemoryText(memory), stats), memory);
    EXPECT_EQ(stats.StandIns, 0);
    EXPECT_EQ(stats.Lost, 0);
}

TEST(MemoryRoundTrip, Utf8TextOfCp866CharactersSurvivesImportThenExport) {
    // Only characters CP866 holds are used; «» would come back as '"' (see the file test below).
    const std::string text = "Привет!\nКак дела? Ёлка, ёж.\n\nпока\n";
    EXPECT_EQ(ExportMemoryText(ImportMemoryText(text)), text);
}

// Candidates the engine draws from one memory file for a dialog, as
// (text, rating) pairs, best first.
std::vector<std::pair<std::string, double>> Candidates(const std::string& file, const std::vector<std::string>& dialog) {
    // The dialog becomes the history the engine scans against, and the answer list starts empty so
    // only this file's candidates appear.
    TStringList history;
    for (const std::string& line : dialog) history.Add(line);
    TAnswers answers{TStringList{}};
    ScanMemoryFile(history, file, answers);
    std::vector<std::pair<std::string, double>> out;
    for (int i = 0; i < answers.Count(); ++i) out.emplace_back(answers[i].Text, answers[i].Rating);
    return out;
}

TEST(MemoryRoundTrip, EngineReadsTheSameBlocksFromAMessyFileAfterConversion) {
    TTempDir dir{TTempDir::ECwd::Keep};
    // Mixed breaks, LF CR, CR CR LF, blank lines of tabs, no final break.
    const std::string messy = "q1\r\na1\n\rq2\ra2\r\r\nq1\na3\r\n \t \r\nsolo\n\nq2\r\na4";
    AppendBytes(dir.Path("messy.mem"), messy);
    ExportMemory(dir.Path("messy.mem"), dir.Path("messy.txt"));
    ImportMemory(dir.Path("messy.txt"), dir.Path("clean.mem"));
    // The empty dialog checks what the engine draws with no history at all.
    for (const auto& dialog : std::vector<std::vector<std::string>>{{}, {"q1"}, {"q2"}, {"q2", "a1"}}) {
        EXPECT_EQ(Candidates(dir.Path("clean.mem"), dialog), Candidates(dir.Path("messy.mem"), dialog));
    }
    // Guards against both lists being empty, which would make the comparisons above pass
    // trivially.
    EXPECT_FALSE(Candidates(dir.Path("clean.mem"), {"q1"}).empty());
}

TEST(MemoryJoin, SourcesStaySeparateBlocks) {
    // Each source keeps its own break style, a missing final break gets "\n", and one empty line
    // goes between sources. A leading byte-order mark is dropped, and sources that end up empty
    // add nothing. "a\r" plus the added "\n" forms one CR LF break, followed by the separating
    // "\n".
    EXPECT_EQ(JoinMemorySources({}), "");
    EXPECT_EQ(JoinMemorySources({"a\nb", "c\nd\n"}), "a\nb\n\nc\nd\n");
    EXPECT_EQ(JoinMemorySources({"a\r\n", "\xEF\xBB\xBF" "b\n"}), "a\r\n\nb\n");
    EXPECT_EQ(JoinMemorySources({"a\r", "b"}), "a\r\n\nb\n");  // a lone CR stays one break
    EXPECT_EQ(JoinMemorySources({"a\n", "", "\xEF\xBB\xBF", "b\n"}), "a\n\nb\n");
}

// Regression: two files concatenated without a separator run into one block,
// so the first file's last answer turns into context of the next file's.
TEST(MemoryJoin, LastBlockOfOneFileDoesNotSwallowTheFirstOfTheNext) {
    TTempDir dir{TTempDir::ECwd::Keep};
    // The first source lacks a final break; without the joiner its "ответ один" would run straight
    // into "вопрос".
    const std::string joined = JoinMemorySources({"привет\nответ один", "вопрос\nответ два\n"});
    AppendBytes(dir.Path("Chat.mem"), ImportMemoryText(joined));
    // The phrase goes through Utf8ToCp1251 and WinToDos, the path typed input takes. The answer is
    // compared in NormalizePhrase form, the form the engine's candidates carry.
    const auto found = Candidates(dir.Path("Chat.mem"), {WinToDos(Utf8ToCp1251("привет"))});
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found[0].first, NormalizePhrase(Utf8ToCp866("ответ один")));
    const auto next = Candidates(dir.Path("Chat.mem"), {WinToDos(Utf8ToCp1251("вопрос"))});
    ASSERT_FALSE(next.empty());
    EXPECT_EQ(next[0].first, NormalizePhrase(Utf8ToCp866("ответ два")));
}

TEST(MemoryFiles, ImportAndExportRoundTripThroughFiles) {
    TTempDir dir{TTempDir::ECwd::Keep};
    AppendBytes(dir.Path("in.txt"), "Привет\nКак дела?\n\n«Тест»\n");
    const TMemoryImportStats stats = ImportMemory(dir.Path("in.txt"), dir.Path("User.mem"));
    // « and » are the two replaced characters; export below shows them as plain '"'.
    EXPECT_EQ(stats.StandIns, 2);
    EXPECT_EQ(stats.Lost, 0);
    EXPECT_EQ(ReadWholeFile(dir.Path("User.mem")), ImportMemoryText("Привет\nКак дела?\n\n«Тест»\n"));
    ExportMemory(dir.Path("User.mem"), dir.Path("out.txt"));
    EXPECT_EQ(ReadWholeFile(dir.Path("out.txt")), "Привет\nКак дела?\n\n\"Тест\"\n");
    // The writer leaves no ".tmp" file next to the output.
    EXPECT_FALSE(FileExists(dir.Path("out.txt.tmp")));
}

TEST(MemoryFiles, ConvertsAFileInPlace) {
    TTempDir dir{TTempDir::ECwd::Keep};
    AppendBytes(dir.Path("User.mem"), kPrivetDos + "\r\n");
    // Input and output are the same path in both directions, and the content is converted rather
    // than lost.
    ExportMemory(dir.Path("User.mem"), dir.Path("User.mem"));
    EXPECT_EQ(ReadWholeFile(dir.Path("User.mem")), kPrivetUtf8 + "\n");
    ImportMemory(dir.Path("User.mem"), dir.Path("User.mem"));
    EXPECT_EQ(ReadWholeFile(dir.Path("User.mem")), kPrivetDos + "\r\n");
}

TEST(MemoryFiles, MissingInputThrowsAndLeavesTheOutputAlone) {
    TTempDir dir{TTempDir::ECwd::Keep};
    AppendBytes(dir.Path("out.mem"), "keep");
    const std::string missing = dir.Path("missing.txt");
    // Pass 0 imports and pass 1 exports; both must throw EFOpenError naming the missing path, and
    // out.mem must still read "keep" afterwards.
    for (int exporting = 0; exporting < 2; ++exporting) {
        try {
            if (exporting) ExportMemory(missing, dir.Path("out.mem"));
            else ImportMemory(missing, dir.Path("out.mem"));
            ADD_FAILURE() << "no error for a missing input";
        } catch (const EFOpenError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot open file " + missing);
        }
        EXPECT_EQ(ReadWholeFile(dir.Path("out.mem")), "keep");
    }
}

TEST(MemoryFiles, UncreatableOutputIsRefused) {
    TTempDir dir{TTempDir::ECwd::Keep};
    AppendBytes(dir.Path("in.txt"), "a\n");
    // The folder does not exist, so the output cannot be created; the error is EFReplaceError
    // naming the output path.
    const std::string out = dir.Path("no-such-folder/User.mem");
    try {
        ImportMemory(dir.Path("in.txt"), out);
        ADD_FAILURE() << "no error for an output in a missing folder";
    } catch (const EFReplaceError& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + out);
    }
}

TEST(MemoryFiles, ConvertersKeepTheOutputsPermissionsAndRefuseAReadOnlyOne) {
    // Regression: a read-only output was replaced by a 0644 file, and a 0600
    // file converted in place came out 0644.
    TTempDir dir{TTempDir::ECwd::Keep};
    AppendBytes(dir.Path("in.txt"), "a\n");
    AppendBytes(dir.Path("private.mem"), "b\r\n");
    AppendBytes(dir.Path("readonly.mem"), "keep\r\n");
#ifndef _WIN32  // no permission bits there; the read-only attribute below is its form
    ASSERT_EQ(::chmod(dir.Path("private.mem").c_str(), 0600), 0);
#endif
    MakeReadOnly(dir.Path("readonly.mem"));
    // Export and then import in place must keep the 0600 bits checked below.
    ExportMemory(dir.Path("private.mem"), dir.Path("private.mem"));
    ImportMemory(dir.Path("private.mem"), dir.Path("private.mem"));
#ifndef _WIN32
    EXPECT_EQ(PermissionBits(dir.Path("private.mem")), 0600u);
#endif
    // Both directions must refuse the read-only output with EFReplaceError, and its content stays
    // unchanged.
    EXPECT_THROW(ImportMemory(dir.Path("in.txt"), dir.Path("readonly.mem")), EFReplaceError);
    EXPECT_THROW(ExportMemory(dir.Path("in.txt"), dir.Path("readonly.mem")), EFReplaceError);
    EXPECT_EQ(ReadWholeFile(dir.Path("readonly.mem")), "keep\r\n");
}

TEST(MemoryFiles, ARefusedSourceIsNamedAndNothingIsWritten) {
    TTempDir dir{TTempDir::ECwd::Keep};
    AppendBytes(dir.Path("good.txt"), "a\n");
    AppendBytes(dir.Path("bad.txt"), std::string("b\nc\0\n", 6));
    try {
        ImportMemory(std::vector<std::string>{dir.Path("good.txt"), dir.Path("bad.txt")}, dir.Path("out.mem"));
        ADD_FAILURE() << "imported";
    } catch (const EMemoryImportError& e) {
        EXPECT_EQ(std::string(e.what()), dir.Path("bad.txt") +
                                             ": Line 2: the control character U+0000 cannot be in a memory file "
                                             "(is the file UTF-16 without a byte-order mark?)");
    }
    // A refusal of any source means no output file is created at all.
    EXPECT_FALSE(FileExists(dir.Path("out.mem")));
}

// The command-line converter the build uses for the shipped memory.
// outFile: where standard output goes ("": wherever args send it).
#ifndef _WIN32
int RunTool(const std::string& args, const std::string& errFile, const std::string& outFile = "") {
    // Paths are wrapped in single quotes for the shell. Standard error always goes to errFile, and
    // standard output goes to outFile only when one is given.
    const std::string command = std::string("'") + VELMORA_MEMORY_TOOL + "' " + args +
                                (outFile.empty() ? "" : " >'" + outFile + "'") + " 2>'" + errFile + "'";
    const int status = std::system(command.c_str());
    // Returns the tool's exit code, or -1 if the shell did not exit normally.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
#endif

TEST(MemoryTool, ImportsSeveralSourcesAndExportsBack) {
#ifdef _WIN32
    VELMORA_SKIP_ON_WINDOWS("the tool is started through a POSIX shell");
#else
    TTempDir dir{TTempDir::ECwd::Keep};
    const std::string err = dir.Path("err.txt");
    AppendBytes(dir.Path("1.txt"), "привет\nЗдравствуй!");
    AppendBytes(dir.Path("2.txt"), "\xEF\xBB\xBF" "пока\nДо встречи!\n");
    // 1.txt has no final break and 2.txt starts with a byte-order mark; the tool must join them as
    // JoinMemorySources would.
    ASSERT_EQ(RunTool("import '" + dir.Path("1.txt") + "' '" + dir.Path("2.txt") + "' '" + dir.Path("Chat.mem") + "'",
                      err),
              0);
    EXPECT_EQ(ReadWholeFile(dir.Path("Chat.mem")),
              ImportMemoryText("привет\nЗдравствуй!\n\nпока\nДо встречи!\n"));
    ASSERT_EQ(RunTool("export '" + dir.Path("Chat.mem") + "' '" + dir.Path("back.txt") + "'", err), 0);
    EXPECT_EQ(ReadWholeFile(dir.Path("back.txt")), "привет\nЗдравствуй!\n\nпока\nДо встречи!\n");
    EXPECT_EQ(ReadWholeFile(err), "");
#endif
}

TEST(MemoryTool, ReportsErrorsAndLostCharacters) {
#ifdef _WIN32
    VELMORA_SKIP_ON_WINDOWS("the tool is started through a POSIX shell");
#else
    TTempDir dir{TTempDir::ECwd::Keep};
    const std::string err = dir.Path("err.txt");
    // Bad usage (no command, an unknown command, a wrong argument count) exits with 2, while a
    // failing conversion exits with 1.
    EXPECT_EQ(RunTool("", err), 2);
    EXPECT_EQ(RunTool("convert a b", err), 2);
    EXPECT_EQ(RunTool("export a b c", err), 2);
    EXPECT_EQ(RunTool("export '" + dir.Path("missing") + "' '" + dir.Path("out") + "'", err), 1);
    EXPECT_NE(ReadWholeFile(err).find("Cannot open file " + dir.Path("missing")), std::string::npos);

    AppendBytes(dir.Path("in.txt"), "5€\n");
    const std::string out = dir.Path("out.txt");
    EXPECT_EQ(RunTool("import '" + dir.Path("in.txt") + "' '" + dir.Path("out.mem") + "'", err, out), 0);
    // For "5€" the summary reports one block and one line with € lost, so the warning line is part
    // of standard output.
    EXPECT_EQ(ReadWholeFile(out), ImportSummary(TMemoryImportStats{1, 1, 0, 1}, dir.Path("out.mem")));

    AppendBytes(dir.Path("nul.txt"), std::string("a\0\n", 3));
    EXPECT_EQ(RunTool("import '" + dir.Path("nul.txt") + "' '" + dir.Path("nul.mem") + "'", err), 1);
    EXPECT_NE(ReadWholeFile(err).find(dir.Path("nul.txt") + ": Line 1: the control character U+0000"),
              std::string::npos);
#endif
}

// probe rates as a reply does: the same ratings in the same order as the
// engine's candidate list for the joined sources, each with the file and
// line of its answer; a phrase without candidates says the reply is "?".
TEST(MemoryTool, ProbeShowsTheEnginesBestCandidatesWithTheirSourceLines) {
#ifdef _WIN32
    VELMORA_SKIP_ON_WINDOWS("the tool is started through a POSIX shell");
#else
    TTempDir dir{TTempDir::ECwd::Keep};
    const std::string err = dir.Path("err.txt");
    const std::string one = "привет\nПривет! Как дела?\n\nкак дела\nХорошо!\n";
    const std::string two = "Строка без ответа\n\nпривет всем\nВсем привет!\n\nпривет\nи тебе\nДобрый день!\n";
    AppendBytes(dir.Path("1.txt"), one);
    AppendBytes(dir.Path("2.txt"), two);
    AppendBytes(dir.Path("phrases.txt"), "# a comment\nпривет\n\nqwzx\n");
    // probe skips "#" comments and blank lines in the phrase file; "привет" and "qwzx" are the two
    // phrases.
    ASSERT_EQ(RunTool("probe '" + dir.Path("phrases.txt") + "' '" + dir.Path("1.txt") + "' '" + dir.Path("2.txt") +
                          "' >'" + dir.Path("out.txt") + "'",
                      err),
              0)
        << ReadWholeFile(err);

    // The expected list comes from the engine itself: the sources joined and imported exactly as
    // for the shipped memory, with "привет" typed in.
    AppendBytes(dir.Path("Chat.mem"), ImportMemoryText(JoinMemorySources({one, two})));
    TBrain brain(dir.Path("Chat.mem"), dir.Path("User.mem"));
    brain.Insert(0, WinToDos(Utf8ToCp1251("привет")));
    const std::vector<TAnswer> found = ReplyCandidates(brain);
    ASSERT_GE(found.size(), 2u);
    const struct {
        const char* Answer;
        const char* Where;
        const char* Context;
    } blocks[] = {
        {"Привет! Как дела?", "1.txt:2", "привет"},
        {"Хорошо!", "1.txt:5", "как дела"},
        {"Всем привет!", "2.txt:4", "привет всем"},
        {"Добрый день!", "2.txt:8", "и тебе"},
    };
    // Turns text into the form the tool prints: normalized as the engine stores it, then back to
    // UTF-8.
    const auto shown = [](const std::string& utf8) {
        return Cp1251ToUtf8(DosToWin(NormalizePhrase(Utf8ToCp866(utf8))));
    };
    std::string expected = "привет\n";
    // probe shows at most three candidates. Each is paired with its block by normalized answer
    // text and rated with three decimals.
    for (std::size_t k = 0; k < found.size() && k < 3; ++k) {
        char rating[32];
        std::snprintf(rating, sizeof rating, "%.3f", found[k].Rating);
        for (const auto& b : blocks)
            if (NormalizePhrase(Utf8ToCp866(b.Answer)) == found[k].Text)
                expected += std::string("  ") + rating + "  " + b.Where + "  " + shown(b.Context) + " -> " +
                            shown(b.Answer) + "\n";
    }
    expected += "qwzx\n  -  no candidate: the reply is \"?\"\n";
    EXPECT_EQ(ReadWholeFile(dir.Path("out.txt")), expected);

    // A missing phrase file is a failure (exit 1) and is reported with the open error.
    EXPECT_EQ(RunTool("probe '" + dir.Path("missing.txt") + "' '" + dir.Path("1.txt") + "'", err), 1);
    EXPECT_NE(ReadWholeFile(err).find("Cannot open file " + dir.Path("missing.txt")), std::string::npos);
#endif
}
}  // namespace

// Each maximal run of NULs becomes one CR LF, even at the end. "ab\0cd\0\0" has 3 NUL bytes in 2
// runs and gives "ab\r\ncd\r\n". Text without NULs, including empty text, comes back unchanged
// with zero counts.
TEST(MemoryRepair, EveryRunOfNulBytesBecomesOneLineBreakAndTheRestIsKept) {
    struct TCase {
        std::string In, Out;
        long long Bytes, Runs;
    } cases[] = {
        {std::string("q\r\na\r\n\0\0\0\r\n\r\nlate\r\n", 19), "q\r\na\r\n\r\n\r\n\r\nlate\r\n", 3, 1},
        {std::string("ab\0cd\0\0", 7), "ab\r\ncd\r\n", 3, 2},
        {"no nul\r\n", "no nul\r\n", 0, 0},
        {"", "", 0, 0},
    };
    for (const TCase& c : cases) {
        TMemoryRepairStats stats;
        EXPECT_EQ(RepairMemoryText(c.In, stats), c.Out);
        EXPECT_EQ(stats.NulBytes, c.Bytes);
        EXPECT_EQ(stats.Runs, c.Runs);
    }
}
