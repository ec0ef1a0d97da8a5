/*
 * Produces reproducible CP866 dialog text from one seeded splitmix64 stream. The fixed word and
 * phrase lists are converted from UTF-8 once, in the constructor. Every later draw comes from the
 * member generator, so the output depends on the seed and also on the order of calls. Phrase and
 * FreshPhrase build short lines from Words and Common, and Memory strings them into overlapping
 * teaching blocks. VariedLine and VariedMemory draw instead from a 12,000-entry Vocabulary and a
 * pool of Replies, both built on the first VariedWord call.
 */
#include "DialogGenerator.h"

#include <algorithm>

#include "platform/CodePages.h"

namespace testgen {
namespace {
const char* const WordsUtf8[] = {
    "я", "ты", "он", "она", "мы", "вы", "они", "это", "что", "как", "где", "когда", "почему",
    "зачем", "кто", "да", "нет", "не", "и", "а", "но", "или", "в", "на", "с", "по", "к", "у",
    "о", "от", "до", "из", "за", "для", "без", "про", "очень", "тоже", "уже", "ещё", "только",
    "просто", "сейчас", "потом", "сегодня", "завтра", "вчера", "всегда", "никогда", "здесь",
    "там", "тут", "так", "хорошо", "плохо", "много", "мало", "можно", "нужно", "надо", "знаю",
    "думаю", "хочу", "могу", "люблю", "говорю", "вижу", "слышу", "понимаю", "помню", "играть",
    "читать", "писать", "работать", "гулять", "спать", "есть", "пить", "говорить", "думать",
    "знать", "жить", "любить", "делать", "дом", "кот", "собака", "погода", "солнце", "дождь",
    "снег", "зима", "лето", "весна", "осень", "утро", "вечер", "ночь", "день", "год", "время",
    "жизнь", "работа", "школа", "книга", "музыка", "фильм", "игра", "друг", "подруга", "мама",
    "папа", "брат", "сестра", "человек", "люди", "компьютер", "программа", "память", "слово",
    "вопрос", "ответ", "правда", "ложь", "мир", "город", "улица", "море", "лес", "река", "небо",
    "звезда", "машина", "поезд", "чай", "кофе", "молоко", "хлеб", "суп", "новый", "старый",
    "большой", "маленький", "красивый", "умный", "глупый", "добрый", "злой", "весёлый",
    "грустный", "интересный", "скучный", "быстро", "медленно", "давно", "недавно", "конечно",
    "наверное", "может", "быть", "привет", "пока", "спасибо", "пожалуйста", "извини", "ладно",
    "понятно", "странно", "смешно", "правильно", "неправильно", "мой", "твой", "наш", "ваш",
    "свой", "этот", "тот", "весь", "каждый", "другой", "один", "два", "три", "десять", "сто",
    "Москва", "Россия", "Петя", "Маша", "Наташа", "Николай", "Ольга", "робот", "разговор",
    "рассказ", "песня", "праздник", "подарок", "рыба", "яблоко", "цветок", "окно", "дверь",
};

const char* const CommonUtf8[] = {
    "Привет!", "Привет, как дела?", "Как дела?", "Хорошо.", "Нормально.", "Да.", "Нет.",
    "Почему?", "Не знаю.", "А ты?", "Что?", "Пока!", "До свидания.", "Спасибо!", "Ну и что?",
    "Расскажи что-нибудь.", "Как тебя зовут?", "Меня зовут Николай.", "Ты кто?", "Я робот.",
    "Ты умный?", "Конечно!", "Может быть...", "Это правда?", "Не может быть!", "Ха-ха!",
    "Мне скучно.", "Давай поговорим.", "О чём?", "Сколько тебе лет?", "Где ты живёшь?",
    "В Москве.", "Что ты любишь?", "Я люблю музыку.", "Ладно , пока .", "Ну ладно...",
    "Ты меня понимаешь?", "Иногда.", "Странно.", "Почему ты так думаешь?", "Отстань!",
    "Извини.", "Ничего страшного.", "Какая сегодня погода?", "Идёт дождь.", "Хм...",
};

// Shifts the CP866 lowercase Cyrillic ranges onto their capitals: 0xA0..0xAF move down by 0x20,
// 0xE0..0xEF by 0x50, and 0xF1 becomes 0xF0. Any other byte, ASCII included, comes back unchanged.
char Upper866(char c) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0xA0 && b <= 0xAF) return static_cast<char>(b - 0x20);
    if (b >= 0xE0 && b <= 0xEF) return static_cast<char>(b - 0x50);
    if (b == 0xF1) return static_cast<char>(0xF0);
    return c;
}
}  // namespace

// Each call advances State by a fixed increment, then mixes it with two xor-shift-multiply rounds
// and a final xor-shift, so the value depends only on the seed and the number of earlier calls.
std::uint64_t TRng::Next() {
    std::uint64_t z = (State += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// The 400 composed phrases of 8..57 bytes consume draws from Random, so every later output for a
// seed depends on this count.
TDialogGenerator::TDialogGenerator(std::uint64_t seed) : Random(seed) {
    for (const char* w : WordsUtf8) Words.push_back(Utf8ToCp866(w));
    for (const char* p : CommonUtf8) Common.push_back(Utf8ToCp866(p));
    // A larger pool of recurring phrases, composed once: people repeat
    // themselves, and teaching stores every repetition.
    for (int i = 0; i < 400; ++i) Common.push_back(FreshPhrase(8 + Random.Below(50)));
}

namespace {
const char* const Consonants[] = {"б", "в", "г", "д", "ж", "з", "к", "л", "м", "н", "п",
                                  "р", "с", "т", "ф", "х", "ц", "ч", "ш", "щ", "ст", "пр"};
const char* const Vowels[] = {"а", "е", "и", "о", "у", "ы", "я", "ю", "ё", "э"};
const char* const Endings[] = {"",   "",    "ть",  "ся", "ой", "ая",  "ый",  "ие", "ов",
                               "ами", "ешь", "ет",  "ли", "ла", "ник", "ость", "ка", "ом"};
}  // namespace

std::string TDialogGenerator::VariedWord() {
    if (Vocabulary.empty()) {
        // The common words first (the skewed draw favours the front), then
        // composed ones of two to four syllables.
        Vocabulary = Words;
        TRng compose(0x5eed);  // the same vocabulary whatever the seed
        while (Vocabulary.size() < 12000) {
            std::string w;
            const std::uint32_t syllables = 2 + compose.Below(3);
            for (std::uint32_t k = 0; k < syllables; ++k) {
                w += Consonants[compose.Below(sizeof Consonants / sizeof *Consonants)];
                w += Vowels[compose.Below(sizeof Vowels / sizeof *Vowels)];
            }
            w += Endings[compose.Below(sizeof Endings / sizeof *Endings)];
            Vocabulary.push_back(Utf8ToCp866(w));
        }
        // Reply lengths of 3..30 come from compose, but FreshPhrase takes its words and
        // punctuation from Random, so the replies, unlike the vocabulary, vary with the seed and
        // with when this first call happens.
        for (int i = 0; i < 3000; ++i) Replies.push_back(FreshPhrase(3 + compose.Below(28)));
    }
    // u^3 for u uniform in [0, 1): index 0 about 20 times as likely as the
    // median word, the last thousands seldom.
    const double u = static_cast<double>(Random.Next() >> 11) / 9007199254740992.0;
    return Vocabulary[static_cast<std::size_t>(u * u * u * static_cast<double>(Vocabulary.size()))];
}

std::string TDialogGenerator::VariedSentence(std::size_t length) {
    std::string s = VariedWord();
    s[0] = Upper866(s[0]);
    // Stops once within two bytes of length, so the last word and the ending can overshoot it.
    // Punctuation goes before the space: 9 in 100 a comma, 1 a dash, 1 a colon.
    while (s.size() + 2 < length) {
        const std::uint32_t r = Random.Below(100);
        if (r < 9) s += ",";
        else if (r < 10) s += " -";
        else if (r < 11) s += ":";
        s += ' ';
        if (Random.Chance(2)) s += std::to_string(Random.Below(2000));
        else if (Random.Chance(1)) s += "ok";
        else s += VariedWord();
    }
    static const char* const Ends[] = {".", ".", ".", "?", "!", "...", "?!", ")", " :)", ""};
    // Ten ends drawn uniformly make "." three times as likely as each other one, and "" leaves a
    // sentence unterminated.
    s += Ends[Random.Below(10)];
    return s;
}

std::string TDialogGenerator::VariedLine() {
    if (Vocabulary.empty()) VariedWord();
    // 12 in 100 lines are a stored reply, repeated verbatim wherever drawn.
    if (Random.Chance(12)) return Replies[Random.Below(static_cast<std::uint32_t>(Replies.size()))];
    // About 86 bytes on average: most lines a sentence or two, a quarter
    // longer, a few paragraphs of several hundred bytes.
    std::size_t length = 8 + Random.Below(40);
    // Base of 8..47 bytes plus independent extras (0..79 with chance 60, 0..199 with 25, 0..499
    // with 4), at most 8 + 39 + 79 + 199 + 499 = 824.
    if (Random.Chance(60)) length += Random.Below(80);
    if (Random.Chance(25)) length += Random.Below(200);
    if (Random.Chance(4)) length += Random.Below(500);
    std::string line;
    while (line.size() + 4 < length) {
        if (!line.empty()) line += ' ';
        line += VariedSentence(std::min<std::size_t>(length - line.size(), 20 + Random.Below(100)));
    }
    return line.empty() ? VariedSentence(5) : line;
}

std::string TDialogGenerator::VariedMemory(std::size_t bytes) {
    std::string out;
    out.reserve(bytes + 4096);
    while (out.size() < bytes) {
        // 3 in 100 blocks hold one line, the rest 2..8 lines. Each line ends in CRLF and an extra
        // CRLF closes the block, so blocks are separated by one empty line.
        const std::uint32_t lines = Random.Chance(3) ? 1 : 2 + Random.Below(7);
        for (std::uint32_t k = 0; k < lines; ++k) {
            out += VariedLine();
            out += "\r\n";
        }
        out += "\r\n";
    }
    return out;
}

std::string TDialogGenerator::Word() {
    return Words[Random.Below(static_cast<std::uint32_t>(Words.size()))];
}

std::string TDialogGenerator::FreshPhrase(std::size_t length) {
    // Words are added until within two bytes of length. 8 in 100 joins put a comma first, one in
    // five of those with a space before it, and 2 in 100 put a spaced dash.
    if (length < 5) length = 5;
    if (length > 120) length = 120;
    std::string s = Word();
    s[0] = Upper866(s[0]);
    while (s.size() + 2 < length) {
        const std::uint32_t r = Random.Below(100);
        if (r < 8) s += Random.Chance(20) ? " ," : ",";
        else if (r < 10) s += " -";
        s += ' ';
        s += Word();
    }
    static const char* const Ends[] = {".", "?", "!", "...", "?!", " ?", " .", ")", ""};
    s += Ends[Random.Below(9)];
    // The last word or ending can overshoot, so the result is cut back to 120 and a short one is
    // padded. For example, two one-byte words joined by a space give 3 bytes, and with the ending
    // "" two dots bring them to 5.
    if (s.size() > 120) s.resize(120);
    while (s.size() < 5) s += '.';
    return s;
}

std::string TDialogGenerator::Phrase() {
    // Common holds the fixed phrases and the 400 composed in the constructor. Fresh lines are
    // 5..54 bytes 85 in 100 times, otherwise 40..120.
    if (Random.Chance(35)) return Common[Random.Below(static_cast<std::uint32_t>(Common.size()))];
    // Mostly short everyday lines, now and then a long one.
    const std::size_t length = Random.Chance(85) ? 5 + Random.Below(50) : 40 + Random.Below(81);
    return FreshPhrase(length);
}

std::string TDialogGenerator::Memory(std::size_t bytes) {
    std::string out;
    out.reserve(bytes + 1024);
    std::vector<std::string> dialog;  // newest first, at most 4 lines
    int turnsLeft = 0;
    while (out.size() < bytes) {
        if (turnsLeft == 0) {
            dialog.clear();
            // A conversation lasts 1..30 turns. Every turn writes a block, then adds the system
            // answer, which first appears in the next block. With an opening S0, the blocks are
            // "S0 H1", then "S0 H1 S1 H2".
            turnsLeft = 1 + static_cast<int>(Random.Below(30));
            if (Random.Chance(50)) dialog.insert(dialog.begin(), Phrase());  // the system opens
        }
        // The human speaks; teaching appends the dialog as it stands.
        dialog.insert(dialog.begin(), Phrase());
        // Trimming before writing keeps the newest four; the answer inserted afterwards can
        // briefly make five.
        if (dialog.size() > 4) dialog.resize(4);
        out += "\r\n\r\n";
        for (auto it = dialog.rbegin(); it != dialog.rend(); ++it) {
            out += *it;
            out += "\r\n";
        }
        // The system answers.
        dialog.insert(dialog.begin(), Phrase());
        --turnsLeft;
    }
    return out;
}

std::vector<std::string> TDialogGenerator::Dialog(int lines) {
    std::vector<std::string> d;
    for (int i = 0; i < lines; ++i) d.push_back(Phrase());
    return d;
}

}  // namespace testgen
