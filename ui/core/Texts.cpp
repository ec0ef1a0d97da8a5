/*
 * Builds the program's own Russian texts as Windows-1251 bytes from UTF-8 source literals. Fixed
 * texts are converted once, into a function-local static, and returned by reference. Notices that
 * carry a path, a reason or a number are built anew on each call: converted fragments are joined
 * with those values, which go in unconverted, since callers pass them already in Windows-1251.
 * Reason turns a system error code or a platform's worded reason into Russian, else hands back the
 * caller's fallback.
 */
#include "ui/core/Texts.h"

#include <cerrno>

#include "platform/CodePages.h"
#include "ui/core/Lessons.h"

// Source files are UTF-8; the program's texts are Windows-1251. Each text is
// converted once, on first use.
#define VELMORA_TEXT(name, utf8)                                 \
    const std::string& Texts::name() {                           \
        static const std::string text = Utf8ToCp1251(utf8);      \
        return text;                                             \
    }

// Each expansion defines one accessor whose static is set on its first call, so the conversion
// runs once per text. C++ makes that first initialisation safe across threads.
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
// Unlike the macro texts, this converts on every call. It serves the fragments that surround
// values known only at run time.
std::string Win(const char* utf8) { return Utf8ToCp1251(utf8); }
}  // namespace

std::string Texts::PhraseCut(std::size_t limit) {
    // The limit appears twice. For example, with a limit of 1000 both gaps read "1000".
    // std::to_string gives ASCII digits, which are the same bytes in Windows-1251.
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

std::string Texts::UserMemoryUnread(const std::string& path, const std::string& reason) {
    return Win("[* Память ") + path + Win(" не читается: ") + reason +
           Win(". Пока она недоступна, отвечаю без выученного и ничему не учусь; файл не тронут. *]");
}

std::string Texts::Reason(int error, const std::string& detail, const std::string& fallback) {
    struct TWording {
        int Error;
        const char* Detail;
        const char* Russian;
    };
    // The first matching row wins. Rows with a Detail match only that exact string. Rows without
    // one match only on an empty detail and a nonzero error. EMFILE and ENFILE share a wording, as
    // do EBUSY and ETXTBSY.
    static const TWording wordings[] = {
        {EACCES, nullptr, "отказано в доступе"},
        {EPERM, nullptr, "операция не позволена"},
        {EROFS, nullptr, "файловая система только для чтения"},
        {ENOSPC, nullptr, "на диске нет места"},
#ifdef EDQUOT  // not a code of every system's C library (Windows)
        {EDQUOT, nullptr, "исчерпана дисковая квота"},
#endif
        {EFBIG, nullptr, "файл слишком велик"},
        {EISDIR, nullptr, "это папка, а не файл"},
        {ENOTDIR, nullptr, "часть пути - не папка"},
        {ENOENT, nullptr, "нет такого файла или папки"},
        {ENAMETOOLONG, nullptr, "слишком длинное имя"},
        {ELOOP, nullptr, "на этом месте символьная ссылка"},
        {EIO, nullptr, "ошибка ввода-вывода"},
        {ENXIO, nullptr, "у канала нет читателя"},
        {EMFILE, nullptr, "открыто слишком много файлов"},
        {ENFILE, nullptr, "открыто слишком много файлов"},
        {EBUSY, nullptr, "файл занят"},
        {ETXTBSY, nullptr, "файл занят"},
        {0, "not a regular file", "это не обычный файл"},
        {0, "read-only file", "файл только для чтения"},
        {0, "read-only folder", "папка закрыта для записи"},
        {0, "locked by another running copy", "файл занят другой запущенной копией программы"},
    };
    // For example, ENOSPC with an empty detail takes the ENOSPC row. EACCES with detail "read-only
    // file" skips the EACCES row, because the detail is not empty, and takes the "read-only file"
    // row. Error 0 with an empty detail matches nothing.
    for (const TWording& w : wordings)
        if ((w.Detail && detail == w.Detail) || (!w.Detail && detail.empty() && error != 0 && error == w.Error))
            return Win(w.Russian);
    // The fallback is returned unchanged, even when it is empty; ErrorText appends a reason only
    // when this result is not empty.
    return fallback;
}

// No conversion is done here: both parts are expected in Windows-1251 already, and ": " is the
// same in ASCII.
std::string Texts::FileReason(const std::string& path, const std::string& reason) { return path + ": " + reason; }

// The same once-only static as the macro, written out by hand.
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

namespace {
// The same path is given twice, each time in double quotes. It is inserted without conversion, so
// it stays in the code page the caller used.
std::string RepairCommand(const std::string& path) { return "velmora-memory repair \"" + path + "\" \"" + path + "\""; }
}  // namespace

// The offset counts bytes from the start of the file.
std::string Texts::NulInMemory(const std::string& path, std::uint64_t offset) {
    return Win("[* В файле ") + path + Win(" нулевой байт (позиция ") + std::to_string(offset) +
           Win("): всё, что после него, я не читаю. Исправит команда: ") + RepairCommand(path) + " *]";
}

// The same facts as NulInMemory, but without the "[* *]" brackets, so it reads as a plain
// sentence.
std::string Texts::LessonHidden(const std::string& path, std::uint64_t offset) {
    return Win("Не запомнил: в памяти ") + path + Win(" нулевой байт (позиция ") + std::to_string(offset) +
           Win("), и всё, что после него, я не читаю. Исправит команда: ") + RepairCommand(path);
}

std::string Texts::FileFailed(const std::string& path, const std::string& reason) {
    return Win("[* Ошибка файла ") + path + ": " + reason + Win(". Этот шаг не выполнен. *]");
}

std::string Texts::UnexpectedError(const std::string& detail) {
    return Win("[* Непредвиденная ошибка (") + detail + Win("): этот шаг не выполнен. Разговор продолжается. *]");
}
