// The sample paragraphs of the options dialog: text, prefix and height.
#include <QFontMetrics>
#include <QTextEdit>

#include "DialogsFixture.h"
#include "platform/CodePages.h"
#include "ui/dialogs/SampleParagraph.h"

namespace {

// Each test starts from the fixture's two-style settings and a shown paragraph 200 pixels wide,
// built over the fixture's store.
class SampleParagraphTest : public DialogsFixture {
protected:
    // The base fixture is set up first and the settings are written before the paragraph is built,
    // so the paragraph is created over them; show() gives the height checks a laid-out widget.
    void SetUp() override {
        DialogsFixture::SetUp();
        WriteIni(TwoStylesIni);
        Paragraph = std::make_unique<TSampleParagraph>(Store());
        Paragraph->resize(200, 20);
        Paragraph->show();
    }
    void TearDown() override {
        // The paragraph is destroyed before the base fixture tears down, so it never outlives the
        // store it was built over.
        Paragraph.reset();
        DialogsFixture::TearDown();
    }
    // Expected heights are 3 pixels plus a whole number of these line heights.
    int LineHeight() const { return QFontMetrics(Paragraph->RichEdit->font()).height(); }
    // What the edit displays, which may differ from GetText(): trailing blanks are trimmed here.
    std::string Shown() const { return Paragraph->RichEdit->toPlainText().toStdString(); }

    std::unique_ptr<TSampleParagraph> Paragraph;
};

TEST_F(SampleParagraphTest, KindPicksTheStyleAndNickNamesThePrefix) {
    struct TCase { int Kind; bool Nicks; const char* Text; const char* Shown; const char* Font; };
    // With nick names on, kinds 0 and 1 get a prefix and kinds 2 and 7 do not; kinds 0 and 1 take
    // one font, 2 and 7 the other.
    const std::vector<TCase> cases = {
        {0, false, "Привет", "Привет", "Verdana"},
        {0, true, "Привет", "Ч: Привет", "Verdana"},
        {1, true, "Здравствуй", "С: Здравствуй", "Verdana"},
        {2, true, "[* Начало *]", "[* Начало *]", "MS Sans Serif"},
        {7, true, "Иное", "Иное", "MS Sans Serif"},
        {1, true, "", "С:", "Verdana"},  // the prefix's blank is trimmed
    };
    // One paragraph is reused for every case, so each case also checks that the previous kind and
    // text are replaced.
    for (const TCase& c : cases) {
        Settings->SetShowNickNames(c.Nicks);
        Paragraph->SetKind(static_cast<std::uint8_t>(c.Kind));
        // The paragraph takes and gives back CP1251, while Shown() is compared with the UTF-8
        // literal.
        Paragraph->SetText(Utf8ToCp1251(c.Text));
        EXPECT_EQ(Shown(), c.Shown) << c.Kind << " " << c.Text;
        EXPECT_EQ(Paragraph->Look().Font.Name, c.Font);
        EXPECT_EQ(Paragraph->GetText(), Utf8ToCp1251(c.Text));
        // Every case fits on one line at 200 pixels.
        EXPECT_EQ(Paragraph->height(), 3 + LineHeight()) << c.Text;
    }
}

TEST_F(SampleParagraphTest, TrailingBlanksAreHiddenButKept) {
    Paragraph->SetText("abc   ");
    EXPECT_EQ(Shown(), "abc");
    EXPECT_EQ(Paragraph->GetText(), "abc   ");
}

TEST_F(SampleParagraphTest, EmptyParagraphIsOneLineHigh) {
    Paragraph->SetText("");
    EXPECT_EQ(Shown(), "");
    // Even empty, the paragraph keeps one line's height, not just the 3-pixel margin.
    EXPECT_EQ(Paragraph->height(), 3 + LineHeight());
}

TEST_F(SampleParagraphTest, WrappedTextAddsOneLineHeightPerLine) {
    std::string words;
    // 30 copies of "word " make 150 characters, more than one line at 200 pixels.
    for (int i = 0; i < 30; ++i) words += "word ";
    Paragraph->SetText(words);
    // Integer division gives the line count; the next check proves the height has no remainder
    // beyond whole lines.
    const int lines = (Paragraph->height() - 3) / LineHeight();
    EXPECT_GT(lines, 1);
    EXPECT_EQ(Paragraph->height(), 3 + lines * LineHeight());
    // The height follows the width: after a resize the paragraph re-measures itself.
    Paragraph->resize(100, Paragraph->height());  // narrower: more lines
    EXPECT_GT((Paragraph->height() - 3) / LineHeight(), lines);
}

}  // namespace
