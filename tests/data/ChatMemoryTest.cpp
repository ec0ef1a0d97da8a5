// The shipped system memory: the sources in data/memory are clean text in
// the memory format, the built Chat.mem holds exactly them, and a new user
// with an empty User.mem gets real replies to what people usually say first.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/TestFiles.h"
#include "engine/UBrain.h"
#include "engine/UHelper.h"
#include "engine/memory/UMemoryTools.h"
#include "platform/CodePages.h"
#include "platform/Files.h"
#include "platform/Random.h"

namespace {
const std::string kChatMem = VELMORA_CHAT_MEM;
const std::string kSourceDir = VELMORA_MEMORY_SOURCES;
const std::string kTestData = VELMORA_TEST_DATA;
const std::string kTypicalPhrases = VELMORA_TYPICAL_PHRASES;

// A phrase as it reaches the engine when a person types it.
std::string Typed(const std::string& utf8) { return WinToDos(Utf8ToCp1251(utf8)); }

// A reply as the person sees it, in UTF-8 for messages.
std::string Shown(const std::string& cp866) { return Cp1251ToUtf8(DosToWin(cp866)); }

struct TSourceFile {
    std::string Name;   // file name only
    std::string Text;   // UTF-8 as stored
};

struct TSourceBlock {
    std::string Where;               // "file:line" of its first line
    std::vector<std::string> Lines;  // UTF-8, oldest first, answer last
};

std::vector<TSourceFile> ReadSources() {
    std::vector<TSourceFile> files;
    for (const auto& entry : std::filesystem::directory_iterator(kSourceDir))
        if (entry.is_regular_file() && entry.path().extension() == ".txt")
            files.push_back({entry.path().filename().string(), ReadWholeFile(entry.path().string())});
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.Name < b.Name; });
    return files;
}

std::vector<std::string> SplitLf(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

std::vector<TSourceBlock> SourceBlocks(const std::vector<TSourceFile>& files) {
    std::vector<TSourceBlock> blocks;
    for (const TSourceFile& f : files) {
        const std::vector<std::string> lines = SplitLf(f.Text);
        bool open = false;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].empty()) {
                open = false;
                continue;
            }
            if (!open) blocks.push_back({f.Name + ":" + std::to_string(i + 1), {}});
            blocks.back().Lines.push_back(lines[i]);
            open = true;
        }
    }
    return blocks;
}

struct TEngineBlock {
    int ContextCount;
    std::string Answer;  // normalized, CP866
};

// Chat.mem cut into blocks by the engine's own line reader and TPattern, the
// way every reply reads it.
std::vector<TEngineBlock> EngineBlocks() {
    TStringList lines;
    lines.SetText(ReadWholeFile(kChatMem));
    std::vector<TEngineBlock> blocks;
    int i = 0;
    while (i < lines.Count()) {
        TPattern pattern;
        while (i < lines.Count() && pattern.AddLine(lines[i++])) {
        }
        if (pattern.HasAnswer()) blocks.push_back({pattern.Count(), pattern.Answer});
    }
    return blocks;
}

// Gathers failures so one run names every faulty line, not just the first.
class TFaults {
public:
    void Add(const std::string& where, const std::string& what) {
        if (++Count <= 40) Text += "\n  " + where + ": " + what;
    }
    std::string Report() const {
        return Count == 0 ? "" : std::to_string(Count) + " faults:" + Text + (Count > 40 ? "\n  ..." : "");
    }
    int Count = 0;

private:
    std::string Text;
};

TEST(ShippedMemory, ChatMemIsBuiltFromTheSources) {
    const std::vector<TSourceFile> files = ReadSources();
    ASSERT_FALSE(files.empty()) << "no sources in " << kSourceDir;
    std::vector<std::string> texts;
    for (const TSourceFile& f : files) texts.push_back(f.Text);
    ASSERT_TRUE(FileExists(kChatMem)) << kChatMem;
    EXPECT_TRUE(ReadWholeFile(kChatMem) == ImportMemoryText(JoinMemorySources(texts)))
        << "Chat.mem is stale or was not made by the memory converter";
}

// Editors and hurried edits leave things the engine would read differently
// from how they look: a blank-looking line that splits a block, a tab, a
// second empty line, a '#' "comment" that is really content.
TEST(ShippedMemory, SourcesAreCleanUtf8InTheMemoryFormat) {
    TFaults faults;
    for (const TSourceFile& f : ReadSources()) {
        if (f.Text.empty() || f.Text.back() != '\n') faults.Add(f.Name, "does not end with a line break");
        if (f.Text.find('\r') != std::string::npos) faults.Add(f.Name, "has CR characters (use LF line ends)");
        if (f.Text.compare(0, 3, "\xEF\xBB\xBF") == 0) faults.Add(f.Name, "starts with a byte-order mark");
        const std::vector<std::string> lines = SplitLf(f.Text);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::string where = f.Name + ":" + std::to_string(i + 1);
            const std::string& line = lines[i];
            if (line.empty()) {
                if (i == 0) faults.Add(where, "empty first line");
                else if (lines[i - 1].empty()) faults.Add(where, "two empty lines in a row");
                if (i + 1 == lines.size()) faults.Add(where, "empty last line");
                continue;
            }
            TMemoryImportStats stats;
            ImportMemoryText(line, stats);
            if (stats.Lost > 0) faults.Add(where, "character without a CP866 form (becomes \"?\")");
            if (line.front() == ' ' || line.back() == ' ') faults.Add(where, "leading or trailing space");
            if (line.front() == '#') faults.Add(where, "'#' line: there are no comments, it would be content");
            for (char c : line)
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                    faults.Add(where, "control character");
                    break;
                }
        }
    }
    EXPECT_EQ(faults.Count, 0) << faults.Report();
}

// The engine replies with the normalized form of a line. Lines written in
// that form already are shown exactly as written (but for the Cyrillic Н and
// р, which normalization always turns into the look-alike Latin H and p).
TEST(ShippedMemory, EveryLineIsAlreadyInNormalForm) {
    TFaults faults;
    for (const TSourceBlock& block : SourceBlocks(ReadSources())) {
        for (const std::string& line : block.Lines) {
            std::string dos = Utf8ToCp866(line);
            const std::string normal = NormalizePhrase(dos);
            std::replace(dos.begin(), dos.end(), '\x8D', 'H');
            std::replace(dos.begin(), dos.end(), '\xE0', 'p');
            if (normal.empty()) faults.Add(block.Where, "a line that normalizes to nothing splits its block");
            else if (normal != dos) faults.Add(block.Where, "\"" + line + "\" is shown as \"" + Shown(normal) + "\"");
        }
    }
    EXPECT_EQ(faults.Count, 0) << faults.Report();
}

TEST(ShippedMemory, EngineReadsExactlyTheWrittenBlocks) {
    const std::vector<TSourceBlock> source = SourceBlocks(ReadSources());
    const std::vector<TEngineBlock> engine = EngineBlocks();
    ASSERT_EQ(engine.size(), source.size()) << "blocks merged or split between the sources and Chat.mem";
    TFaults faults;
    for (std::size_t k = 0; k < source.size(); ++k) {
        const TSourceBlock& s = source[k];
        if (engine[k].ContextCount != static_cast<int>(s.Lines.size()) - 1)
            faults.Add(s.Where, "read with " + std::to_string(engine[k].ContextCount) + " context lines");
        if (engine[k].Answer != NormalizePhrase(ImportMemoryText(s.Lines.back())))
            faults.Add(s.Where, "answer read as \"" + Shown(engine[k].Answer) + "\"");
    }
    EXPECT_EQ(faults.Count, 0) << faults.Report();
}

bool HasLetterOrDigit(const std::string& utf8) {
    for (unsigned char c : utf8)
        if (std::isalnum(c) || c >= 0x80) return true;
    return false;
}

// An answer that is an exit phrase ends the program when the system says it.
TEST(ShippedMemory, NoAnswerEndsTheConversationOrLooksLikeNoAnswer) {
    TFaults faults;
    for (const TSourceBlock& block : SourceBlocks(ReadSources())) {
        const std::string& answer = block.Lines.back();
        const std::string shown = DosToWin(NormalizePhrase(Utf8ToCp866(answer)));
        if (IsExitPhrase(shown)) faults.Add(block.Where, "answer is an exit phrase: " + answer);
        if (!HasLetterOrDigit(answer)) faults.Add(block.Where, "answer without a word: " + answer);
        for (const std::string& line : block.Lines) {
            std::string lower = line;
            for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (lower.find("[exit]") != std::string::npos) faults.Add(block.Where, "contains [exit]");
        }
    }
    EXPECT_EQ(faults.Count, 0) << faults.Report();
}

TEST(ShippedMemory, OpenersFileHoldsOnlySingleLineBlocks) {
    int openers = 0;
    for (const TSourceBlock& block : SourceBlocks(ReadSources())) {
        if (block.Where.rfind("00-openers.txt:", 0) != 0) continue;
        ++openers;
        EXPECT_EQ(block.Lines.size(), 1u) << block.Where << ": an opener is one line";
    }
    EXPECT_GT(openers, 0);
}

// Content requirements of the shipped memory: enough openers to start
// dialogs with variety, and enough blocks overall to be a real partner.
TEST(ShippedMemory, HoldsAtLeast100Openers) {
    int single = 0;
    for (const TEngineBlock& b : EngineBlocks()) single += b.ContextCount == 0;
    EXPECT_GE(single, 100);
}

// Needs both halves of the content: the general files (0*) and the small
// talk files (1*).
TEST(ShippedMemory, HoldsAtLeast1500Blocks) {
    EXPECT_GE(EngineBlocks().size(), 1500u)
        << "the shipped memory needs both halves of its content: data/memory/0* and data/memory/1*";
}

// Asks the engine for the candidates of a one-line dialog, best first.
std::vector<TAnswer> CandidatesFor(const std::string& typed, const std::string& userMem) {
    TBrain brain(kChatMem, userMem);
    if (!typed.empty()) brain.Insert(0, typed);
    TAnswers answers{brain.AddedLines};
    ScanMemoryFile(brain, kChatMem, answers);
    std::vector<TAnswer> out;
    for (int i = 0; i < answers.Count(); ++i) out.push_back(answers[i]);
    return out;
}

TEST(ShippedMemory, EmptyDialogOpensWithAnOpener) {
    TTempDir dir{TTempDir::ECwd::Keep};
    const std::vector<TAnswer> found = CandidatesFor("", dir.Path("User.mem"));
    ASSERT_GE(found.size(), 100u);
    for (const TAnswer& a : found) {
        EXPECT_EQ(a.Rating, 1.0);
        EXPECT_FALSE(a.HasContext);
    }
}

// What people type first, as they type it: lower case, with and without
// punctuation.
const char* const kFirstPhrases[] = {
    "привет", "привет!", "приветик", "здравствуй", "здравствуйте", "добрый день", "доброе утро",
    "добрый вечер", "хай", "здорово", "как дела", "как дела?", "как ты", "как ты?", "как поживаешь",
    "как настроение", "что нового", "что делаешь", "чем занимаешься", "как тебя зовут", "как тебя зовут?",
    "кто ты", "кто ты?", "ты кто", "ты робот?", "ты человек?", "что ты умеешь", "что ты умеешь?",
    "сколько тебе лет", "откуда ты", "давай поговорим", "о чем поговорим?", "расскажи о себе",
    "расскажи анекдот", "мне скучно", "мне грустно", "у меня все хорошо", "нормально", "хорошо", "плохо",
    "спасибо", "спасибо!", "пока", "пока!", "до свидания", "спокойной ночи", "ты умный", "я не понимаю",
    "что?", "почему?", "да", "нет", "ок", "не знаю", "как тебя научить", "как поменять цвета",
};

TEST(ShippedMemory, CommonFirstPhrasesGetARealReply) {
    TFaults faults;
    for (const char* phrase : kFirstPhrases) {
        TTempDir dir{TTempDir::ECwd::Keep};
        const std::string userMem = dir.Path("User.mem");
        TBrain brain(kChatMem, userMem);
        brain.Insert(0, Typed(phrase));
        std::string reply;
        RandSeed(7);
        MakeReply(brain, true, reply);
        const std::vector<TAnswer> found = CandidatesFor(Typed(phrase), userMem);
        if (reply == "?") faults.Add(phrase, "no reply");
        else if (IsExitPhrase(DosToWin(reply))) faults.Add(phrase, "reply ends the conversation");
        // A weak best match means the reply is a guess, not an answer.
        else if (found.empty() || found[0].Rating < 0.5)
            faults.Add(phrase, "best match only " + (found.empty() ? "none" : std::to_string(found[0].Rating)) +
                                   ": " + Shown(reply));
    }
    EXPECT_EQ(faults.Count, 0) << faults.Report();
}

// The program has to know its own name.
TEST(ShippedMemory, KnowsItsName) {
    TTempDir dir{TTempDir::ECwd::Keep};
    for (const char* phrase : {"как тебя зовут", "как тебя зовут?", "кто ты", "твое имя"}) {
        const std::vector<TAnswer> found = CandidatesFor(Typed(phrase), dir.Path("User.mem"));
        ASSERT_FALSE(found.empty()) << phrase;
        EXPECT_NE(Shown(found[0].Text).find("Velmora"), std::string::npos)
            << phrase << " -> " << Shown(found[0].Text);
    }
}

// A new user's first minutes, through the turn cycle's own history handling:
// each phrase goes in at the front, the history keeps its four newest lines
// and the reply goes in after it. Replies must be real and varied.
TEST(ShippedMemory, TwentyOrdinaryPhrasesGetVariedReplies) {
    const char* const phrases[] = {
        "привет", "как дела?", "у меня тоже все хорошо", "как тебя зовут", "красивое имя",
        "что ты умеешь", "а как тебя научить?", "ты живой?", "мне сегодня немного грустно",
        "расскажи анекдот", "ха-ха", "ты смешной", "а что ты любишь?", "какая у тебя любимая музыка",
        "я люблю читать", "какая сегодня погода", "спасибо", "ты хороший собеседник", "мне пора", "пока",
    };
    for (std::uint32_t seed : {1u, 2u, 3u}) {
        TTempDir dir{TTempDir::ECwd::Keep};
        TBrain brain(kChatMem, dir.Path("User.mem"));
        RandSeed(seed);
        std::set<std::string> distinct;
        TFaults faults;
        for (const char* phrase : phrases) {
            brain.Insert(0, Typed(phrase));
            while (brain.Count() > 4) brain.Delete(brain.Count() - 1);
            std::string reply;
            MakeReply(brain, true, reply);
            if (reply == "?") faults.Add(phrase, "no reply");
            if (IsExitPhrase(DosToWin(reply))) faults.Add(phrase, "reply ends the conversation");
            distinct.insert(reply);
            brain.Insert(0, WinToDos(DosToWin(reply)));
        }
        EXPECT_EQ(faults.Count, 0) << "seed " << seed << ": " << faults.Report();
        EXPECT_GE(distinct.size(), 18u) << "seed " << seed;
    }
}

// ---- Personal names ------------------------------------------------------

// A Windows-1251 byte that is a Russian letter.
bool IsCyrillic(unsigned char c) { return c >= 0xC0 || c == 0xA8 || c == 0xB8; }
bool IsCapital(unsigned char c) { return (c >= 0xC0 && c <= 0xDF) || c == 0xA8; }
// Lower case with е for ё, so a name matches however it is written.
char Folded(unsigned char c) {
    if (c == 0xA8 || c == 0xB8) return '\xE5';
    return static_cast<char>(IsCapital(c) ? c + 0x20 : c);
}

// The name forms of tests/data/first-names.txt, Windows-1251, folded; true
// for a form that is also an ordinary word.
std::map<std::string, bool> NameForms() {
    std::map<std::string, bool> forms;
    for (const std::string& line : SplitLf(ReadWholeFile(kTestData + "/first-names.txt"))) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string w;
        while (words >> w) {
            const bool ordinary = w[0] == '~';
            std::string form = Utf8ToCp1251(ordinary ? w.substr(1) : w);
            for (char& c : form) c = Folded(static_cast<unsigned char>(c));
            forms[form] = ordinary;
        }
    }
    return forms;
}

// Letters and digits of both alphabets make up a word, so a Latin word never
// ends in a name form.
bool IsWordByte(unsigned char c) { return IsCyrillic(c) || std::isalnum(c); }

// The first personal name in a UTF-8 line, as written there; "" for none. A
// form that is also an ordinary word counts only capitalized after the start
// of its sentence ("Вера в себя" is a word, "Привет, Вера!" a name).
std::string NameIn(const std::string& utf8, const std::map<std::string, bool>& forms) {
    // A reply shows the Cyrillic Н and р as the Latin H and p ("Hастя",
    // "Маpина", "экpане"); read them back, as no Russian name has Latin letters.
    std::string win = Utf8ToCp1251(utf8);
    std::replace(win.begin(), win.end(), 'H', '\xCD');
    std::replace(win.begin(), win.end(), 'p', '\xF0');
    std::size_t i = 0;
    while (i < win.size()) {
        if (!IsWordByte(static_cast<unsigned char>(win[i]))) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        std::string folded;
        for (; i < win.size() && IsWordByte(static_cast<unsigned char>(win[i])); ++i)
            folded += Folded(static_cast<unsigned char>(win[i]));
        const auto found = forms.find(folded);
        if (found == forms.end()) continue;
        if (found->second) {
            if (!IsCapital(static_cast<unsigned char>(win[start]))) continue;
            std::size_t b = start;  // back over spaces, quotes and dashes
            while (b > 0 && std::string_view(" \"-\x96\x97\xAB\xBB").find(win[b - 1]) != std::string_view::npos) --b;
            if (b == 0 || std::string_view(".!?:\x85").find(win[b - 1]) != std::string_view::npos) continue;
        }
        return Cp1251ToUtf8(win.substr(start, i - start));
    }
    return "";
}

// The scan itself: names in their forms are found, ordinary words that look
// like names are not, and the program's own name is no Russian name.
TEST(ShippedMemory, NameScanTellsNamesFromWords) {
    const std::map<std::string, bool> forms = NameForms();
    ASSERT_GE(forms.size(), 1000u) << "the list of names is missing or cut short";
    const struct {
        const char* Line;
        const char* Name;
    } cases[] = {
        {"Привет, Дима! Рад знакомству.", "Дима"},
        {"Очень приятно, Аня!", "Аня"},
        {"Передай привет Сергею.", "Сергею"},
        {"Мы говорили с Алёной вчера.", "Алёной"},
        {"Как поживает саша?", "саша"},
        {"Рад тебя видеть, Вера!", "Вера"},
        {"Привет, Света.", "Света"},
        {"Здесь, на твоем экpане.", ""},
        {"Привет, Hастя!", "Настя"},
        {"Очень приятно, Маpина!", "Марина"},
        {"Очень приятно! А я Velmora.", ""},
        {"Вера в себя творит чудеса.", ""},
        {"Любовь - это главное.", ""},
        {"Выбери любой цвет.", ""},
        {"На свете много интересного.", ""},
        {"Это хорошая тема для разговора.", ""},
        {"В романе все сложнее.", ""},
        {"Роман или повесть?", ""},
        {"Слава богу, все хорошо.", ""},
        {"Мишка на севере - вкусные конфеты.", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(NameIn(c.Line, forms), c.Name) << c.Line;
}

// A reply never calls the person by a name the person did not give: every
// remembered name greeting answers anyone who says "меня зовут ...".
TEST(ShippedMemory, NoAnswerNamesAPerson) {
    const std::map<std::string, bool> forms = NameForms();
    TFaults faults;
    for (const TSourceBlock& block : SourceBlocks(ReadSources())) {
        const std::string name = NameIn(block.Lines.back(), forms);
        if (!name.empty()) faults.Add(block.Where, name + " in \"" + block.Lines.back() + "\"");
    }
    EXPECT_EQ(faults.Count, 0) << faults.Report();
}

// ---- Opposite moods --------------------------------------------------------

// The words of a UTF-8 line, Windows-1251, folded: runs of Russian letters,
// Latin letters and digits.
std::vector<std::string> FoldedWords(const std::string& utf8) {
    std::vector<std::string> words;
    std::string word;
    for (char ch : Utf8ToCp1251(utf8) + " ") {
        const auto c = static_cast<unsigned char>(ch);
        if (IsCyrillic(c) || std::isalnum(c)) {
            word += IsCyrillic(c) ? Folded(c) : static_cast<char>(std::tolower(c));
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    return words;
}

// Whole words in a row; a mark word ending in '*' matches any word it begins.
// With negatedToo false, a run one or two words after "не" does not count:
// "не люблю дождь" and "не очень люблю дождь" are no mark of "люблю".
bool HasMark(const std::vector<std::string>& words, const std::vector<std::string>& mark, bool negatedToo = true) {
    const std::string ne = Utf8ToCp1251("не");
    for (std::size_t i = 0; i + mark.size() <= words.size(); ++i) {
        if (!negatedToo && ((i > 0 && words[i - 1] == ne) || (i > 1 && words[i - 2] == ne))) continue;
        std::size_t k = 0;
        for (; k < mark.size(); ++k) {
            const std::string& m = mark[k];
            const bool prefix = !m.empty() && m.back() == '*';
            const std::string stem = prefix ? m.substr(0, m.size() - 1) : m;
            if (prefix ? words[i + k].compare(0, stem.size(), stem) != 0 : words[i + k] != stem) break;
        }
        if (k == mark.size()) return true;
    }
    return false;
}

struct TOppositePair {
    std::string Check;                  // "draw" or "best"
    std::string Phrase[2];              // positive, negative
    std::vector<std::string> Mark[2];   // folded words; '*' kept
};

std::string Trimmed(const std::string& s) {
    const std::size_t b = s.find_first_not_of(' ');
    const std::size_t e = s.find_last_not_of(' ');
    return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

std::vector<TOppositePair> OppositePairs() {
    std::vector<TOppositePair> pairs;
    for (const std::string& line : SplitLf(ReadWholeFile(kTestData + "/opposites.txt"))) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> f;
        std::istringstream fields(line);
        std::string field;
        while (std::getline(fields, field, '|')) f.push_back(Trimmed(field));
        if (f.size() != 5) throw std::runtime_error("opposites.txt: not 5 fields: " + line);
        TOppositePair p{f[0], {f[1], f[2]}, {}};
        for (int side = 0; side < 2; ++side) {
            std::istringstream words(f[3 + side]);
            std::string w;
            while (words >> w) {
                std::string folded = Utf8ToCp1251(w);
                for (char& c : folded) c = Folded(static_cast<unsigned char>(c));
                p.Mark[side].push_back(folded);
            }
        }
        pairs.push_back(std::move(p));
    }
    return pairs;
}

// The side (0 positive, 1 negative) of a context line, -1 for neither; the
// longer mark is tried first so "не люблю" is not read as "люблю".
int SideOf(const std::string& contextUtf8, const TOppositePair& pair) {
    const std::vector<std::string> words = FoldedWords(contextUtf8);
    const int first = pair.Mark[1].size() > pair.Mark[0].size() ? 1 : 0;
    if (HasMark(words, pair.Mark[first], false)) return first;
    if (HasMark(words, pair.Mark[1 - first], false)) return 1 - first;
    return -1;
}

// For every answer (normalized CP866) the nearest context lines of the
// blocks that give it (UTF-8).
std::multimap<std::string, std::string> ContextsByAnswer() {
    std::multimap<std::string, std::string> byAnswer;
    for (const TSourceBlock& b : SourceBlocks(ReadSources()))
        byAnswer.emplace(NormalizePhrase(Utf8ToCp866(b.Lines.back())),
                         b.Lines.size() > 1 ? b.Lines[b.Lines.size() - 2] : "");
    return byAnswer;
}

// "" when the reply comes from a block of the wanted side only, else why not.
std::string WrongSide(const std::string& reply, int side, const TOppositePair& pair,
                      const std::multimap<std::string, std::string>& byAnswer) {
    bool own = false;
    std::string other;
    const auto range = byAnswer.equal_range(reply);
    for (auto it = range.first; it != range.second; ++it) {
        const int s = SideOf(it->second, pair);
        if (s == side) own = true;
        else if (s == 1 - side) other = it->second;
    }
    if (!other.empty()) return "reply of the other side (after \"" + other + "\"): " + Shown(reply);
    if (!own) return "reply of neither side: " + Shown(reply);
    return "";
}

// The issue of an opposite mood: "у меня все хорошо" once drew "Мне жаль.
// Хочешь рассказать, что случилось?". A first phrase of either side gets a
// reply of its own side.
TEST(ShippedMemory, OppositeMoodsGetRepliesOfTheirOwnSide) {
    const std::vector<TOppositePair> pairs = OppositePairs();
    ASSERT_GE(pairs.size(), 40u) << "opposites.txt is missing or cut short";
    const std::multimap<std::string, std::string> byAnswer = ContextsByAnswer();
    TTempDir dir{TTempDir::ECwd::Keep};
    TBrain brain(kChatMem, dir.Path("User.mem"));  // one brain: the memory is read once
    TFaults faults;
    for (const TOppositePair& pair : pairs) {
        for (int side = 0; side < 2; ++side) {
            const std::string& phrase = pair.Phrase[side];
            brain.Clear();
            brain.Insert(0, Typed(phrase));
            if (pair.Check == "best") {
                const std::vector<TAnswer> found = ReplyCandidates(brain);
                const std::string why = found.empty() ? "no candidate" : WrongSide(found[0].Text, side, pair, byAnswer);
                if (!why.empty()) faults.Add(phrase, "best candidate: " + why);
                continue;
            }
            for (std::uint32_t seed = 1; seed <= 5; ++seed) {
                RandSeed(seed);
                std::string reply;
                MakeReply(brain, false, reply);
                const std::string why = WrongSide(reply, side, pair, byAnswer);
                if (!why.empty()) faults.Add(phrase + " (seed " + std::to_string(seed) + ")", why);
            }
        }
    }
    EXPECT_EQ(faults.Count, 0) << faults.Report();
}

// ---- Typical phrases -------------------------------------------------------

// What people usually say, from the review list in data/ (UTF-8, '#' lines
// are comments): each gets a reply with seeds 1..3 that is a real answer,
// not the phrase said back, and calls nobody by a name the person did not
// say. Phrases that match nothing well (a foreign word, a slip of the
// keyboard) get a graceful reply too, never the bare "?".
TEST(ShippedMemory, TypicalPhrasesGetGracefulReplies) {
    std::vector<std::string> phrases;
    for (const std::string& line : SplitLf(ReadWholeFile(kTypicalPhrases)))
        if (!line.empty() && line[0] != '#') phrases.push_back(line);
    ASSERT_GE(phrases.size(), 300u) << kTypicalPhrases << " is missing or cut short";
    const std::map<std::string, bool> forms = NameForms();
    TTempDir dir{TTempDir::ECwd::Keep};
    TBrain brain(kChatMem, dir.Path("User.mem"));
    TFaults faults;
    for (const std::string& phrase : phrases) {
        brain.Clear();
        brain.Insert(0, Typed(phrase));
        const std::vector<std::string> said = FoldedWords(phrase);
        for (std::uint32_t seed = 1; seed <= 3; ++seed) {
            RandSeed(seed);
            std::string reply;
            MakeReply(brain, false, reply);
            const std::string where = phrase + " (seed " + std::to_string(seed) + ")";
            const std::string shown = Shown(reply);
            if (reply == "?") faults.Add(where, "bare \"?\"");
            else if (reply == NormalizePhrase(Typed(phrase))) faults.Add(where, "the phrase said back");
            const std::string name = NameIn(shown, forms);
            if (!name.empty() && !HasMark(said, FoldedWords(name))) faults.Add(where, "names " + name + ": " + shown);
        }
    }
    EXPECT_EQ(faults.Count, 0) << faults.Report();
}

// ---- Phrases outside every topic --------------------------------------------

// The answers of one source file, normalized CP866.
std::set<std::string> AnswersOf(const std::string& fileName) {
    std::set<std::string> answers;
    for (const TSourceBlock& b : SourceBlocks(ReadSources()))
        if (b.Where.rfind(fileName + ":", 0) == 0) answers.insert(NormalizePhrase(Utf8ToCp866(b.Lines.back())));
    return answers;
}

// Once "qwzx" or a short English phrase drew the bare "?". Now a phrase
// that matches nothing well gets one of the graceful replies that invite a
// topic or teaching, and anything in Latin letters is told, in Russian,
// that the program speaks Russian.
TEST(ShippedMemory, PhrasesOutsideEveryTopicGetGracefulReplies) {
    const std::set<std::string> graceful = AnswersOf("11-out-of-topic.txt");
    ASSERT_GE(graceful.size(), 20u);
    const char* const nonsense[] = {"qwzx", "xyz", "щщщ", "ъъъ", "жжж", "зюзя", "пыщь", "эээ", "42", ")))"};
    const char* const english[] = {"hello", "hi", "how are you", "what is your name", "good morning",
                                   "i love you", "where are you from", "thanks", "lol"};
    TTempDir dir{TTempDir::ECwd::Keep};
    TBrain brain(kChatMem, dir.Path("User.mem"));
    TFaults faults;
    for (std::uint32_t seed = 1; seed <= 3; ++seed) {
        const auto replyTo = [&](const char* phrase) {
            brain.Clear();
            brain.Insert(0, Typed(phrase));
            RandSeed(seed);
            std::string reply;
            MakeReply(brain, false, reply);
            return reply;
        };
        for (const char* phrase : nonsense) {
            const std::string reply = replyTo(phrase);
            if (graceful.count(reply) == 0) faults.Add(phrase, "not a graceful reply: " + Shown(reply));
        }
        for (const char* phrase : english) {
            // "русск" as shown: normalization turns the Cyrillic р into the Latin p.
            const std::string reply = replyTo(phrase);
            if (Shown(reply).find("усск") == std::string::npos)
                faults.Add(phrase, "does not say it speaks Russian: " + Shown(reply));
        }
    }
    EXPECT_EQ(faults.Count, 0) << faults.Report();
}
}  // namespace
