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
