#include "ui/core/Texts.h"

#include "platform/CodePages.h"

// Source files are UTF-8; the program's texts are Windows-1251. Each text is
// converted once, on first use.
#define VELMORA_TEXT(name, utf8)                                 \
    const std::string& Texts::name() {                           \
        static const std::string text = Utf8ToCp1251(utf8);      \
        return text;                                             \
    }

VELMORA_TEXT(Listening, " Слушаю.")
VELMORA_TEXT(Thinking, " Думаю...")
VELMORA_TEXT(Writing, " Пишу...")
VELMORA_TEXT(TeachingOn, " Выполняется обучение.")
VELMORA_TEXT(TeachingOff, " Обучение отключено.")
VELMORA_TEXT(HumanPrefix, "Ч: ")
VELMORA_TEXT(SystemPrefix, "С: ")
VELMORA_TEXT(HumanRecord, "  Ч: ")
VELMORA_TEXT(SystemRecord, "  С: ")
VELMORA_TEXT(Banner, "[* Velmora, a self-learning conversation program *]")
VELMORA_TEXT(OutOfMemory, "[* Не хватило памяти: этот шаг не выполнен. Разговор продолжается. *]")
VELMORA_TEXT(SameErrorAgain, "[* Ответа нет: снова та же ошибка, что и раньше. *]")

namespace {
std::string Win(const char* utf8) { return Utf8ToCp1251(utf8); }
}  // namespace

std::string Texts::PhraseCut(std::size_t limit) {
    return Win("[* Фраза длиннее ") + std::to_string(limit) + Win(" символов: оставлены первые ") +
           std::to_string(limit) + Win(". *]");
}

std::string Texts::LogSuspended(const std::string& path, const std::string& reason) {
    return Win("[* Журнал ") + path + Win(" не записывается: ") + reason +
           Win(". До конца работы программы журнал не ведётся. *]");
}

std::string Texts::TeachingSuspended(const std::string& path, const std::string& reason) {
    return Win("[* Память ") + path + Win(" недоступна для обучения: ") + reason +
           Win(". До конца работы программы обучение приостановлено (настройка не изменена). *]");
}

std::string Texts::UnansweredSuspended(const std::string& path, const std::string& reason) {
    return Win("[* Список фраз без ответа ") + path + Win(" не записывается: ") + reason +
           Win(". До конца работы программы такие фразы не записываются. *]");
}

const std::string& Texts::LessonFileChanged() {
    static const std::string text = Win("Память изменилась после урока: ничего не удалено.");
    return text;
}

const std::string& Texts::NoLessonToUndo() {
    static const std::string text = Win("Забывать нечего: в этот раз уроков не было.");
    return text;
}

std::string Texts::TornFile(const std::string& path) {
    return Win("[* Файл ") + path +
           Win(" не кончается концом строки (прерванная запись или правка вручную). Он оставлен как есть. *]");
}

std::string Texts::FileFailed(const std::string& path, const std::string& reason) {
    return Win("[* Ошибка файла ") + path + ": " + reason + Win(". Этот шаг не выполнен. *]");
}

std::string Texts::UnexpectedError(const std::string& detail) {
    return Win("[* Непредвиденная ошибка (") + detail + Win("): этот шаг не выполнен. Разговор продолжается. *]");
}
