#include "DialogGenerator.h"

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

char Upper866(char c) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0xA0 && b <= 0xAF) return static_cast<char>(b - 0x20);
    if (b >= 0xE0 && b <= 0xEF) return static_cast<char>(b - 0x50);
    if (b == 0xF1) return static_cast<char>(0xF0);
    return c;
}
}  // namespace

std::uint64_t TRng::Next() {
    std::uint64_t z = (State += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

TDialogGenerator::TDialogGenerator(std::uint64_t seed) : Random(seed) {
    for (const char* w : WordsUtf8) Words.push_back(Utf8ToCp866(w));
    for (const char* p : CommonUtf8) Common.push_back(Utf8ToCp866(p));
    // A larger pool of recurring phrases, composed once: people repeat
    // themselves, and teaching stores every repetition.
    for (int i = 0; i < 400; ++i) Common.push_back(FreshPhrase(8 + Random.Below(50)));
}

std::string TDialogGenerator::Word() {
    return Words[Random.Below(static_cast<std::uint32_t>(Words.size()))];
}

std::string TDialogGenerator::FreshPhrase(std::size_t length) {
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
    if (s.size() > 120) s.resize(120);
    while (s.size() < 5) s += '.';
    return s;
}

std::string TDialogGenerator::Phrase() {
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
            turnsLeft = 1 + static_cast<int>(Random.Below(30));
            if (Random.Chance(50)) dialog.insert(dialog.begin(), Phrase());  // the system opens
        }
        // The human speaks; teaching appends the dialog as it stands.
        dialog.insert(dialog.begin(), Phrase());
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
