// How a lesson is named in the window's short notes and the console's /undo.
#include <gtest/gtest.h>

#include "UiTestEnv.h"
#include "ui/core/LessonNote.h"

namespace {
// Line break used between lines and blocks in the user memory; a new block begins with two of
// them.
const std::string CRLF = "\r\n";

// Each note names the block's last two non-empty lines as phrase and answer, or the one line when
// there is only one; an empty or blank-only block gives an empty note.
TEST(LessonNoteTest, NamesTheAnswerAndTheLineItAnswers) {
    struct TCase {
        const char* What;
        std::string Block;  // CP866, as in the user memory
        std::string Learned, Forgotten;  // UTF-8
    };
    // In the note this line is cut to its first 20 characters, "Как дела у тебя сего", followed by
    // "...".
    const std::string longLine = "Как дела у тебя сегодня, мой дорогой собеседник?";
    const TCase cases[] = {
        {"empty", "", "", ""},
        {"only separators", CRLF + CRLF + "  " + CRLF, "", ""},
        {"one line", CRLF + CRLF + Dos("привет") + CRLF, "Запомнил: «привет».", "Забыл: «привет»."},
        {"taught directly", Dos("кто ты") + CRLF + Dos("я волшебник") + CRLF, "Запомнил: «кто ты» — «я волшебник».",
         "Забыл: «кто ты» — «я волшебник»."},
        {"a longer dialog: the last two lines", CRLF + CRLF + Dos("раз") + CRLF + Dos("два") + CRLF + Dos("три") + CRLF,
         "Запомнил: «два» — «три».", "Забыл: «два» — «три»."},
        {"long lines are cut", Dos(longLine) + "\n" + Dos("ok") + "\n",
         "Запомнил: «Как дела у тебя сего...» — «ok».", "Забыл: «Как дела у тебя сего...» — «ok»."},
    };
    for (const TCase& c : cases) {
        // The expected notes are written in UTF-8 and passed through Win before comparing; c.What
        // names the failing case.
        EXPECT_EQ(LearnedNote(c.Block), Win(c.Learned)) << c.What;
        EXPECT_EQ(ForgottenNote(c.Block), Win(c.Forgotten)) << c.What;
    }
}
}  // namespace
