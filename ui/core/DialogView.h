#pragma once
// What the turn cycle needs of a front end: the column of dialog paragraphs,
// the state text, the input line, a message pump and the way out. The main
// window implements it with widgets, the console front end with a stream.
//
// Text is Windows-1251 bytes. Paragraph kinds: 0 human reply, 1 system
// reply, 2 system message (any other value shows as a system message).
#include <cstdint>
#include <functional>
#include <string>

class TDialogView {
public:
    virtual ~TDialogView();

    // Number of paragraphs in the column.
    virtual int ParagraphCount() = 0;
    // Adds an empty paragraph of kind 2 below all others and brings it into
    // view. Processes no messages.
    virtual void AddParagraph() = 0;
    // Kind and text of the last paragraph. Setters do nothing when the
    // column is empty; GetLastText then returns "". Each setter lays the
    // paragraph out again; none processes messages.
    virtual void SetLastKind(int kind) = 0;
    virtual void SetLastText(const std::string& text) = 0;
    virtual std::string GetLastText() = 0;

    // Handles pending window messages and returns (user input may run
    // re-entrantly here).
    virtual void ProcessMessages() = 0;

    // True for a view that stays live while a reply is thought and put out:
    // it handles its messages during every pause (TDialogColumn::Delay) and
    // while the engine works (RunAside), so typing shows at once and the
    // window paints. The busy guard keeps a second turn from starting
    // meanwhile. False (the console): pauses just wait.
    virtual bool Responsive() { return false; }
    // Runs work to its end and returns; an exception from work is rethrown
    // here. The default runs it in place. A responsive view runs it on
    // another thread and handles its messages until it is done; work must
    // then touch neither the view nor anything the view's handlers use.
    virtual void RunAside(const std::function<void()>& work) { work(); }

    // The state text (" Слушаю.", " Думаю...", " Пишу..." or empty before
    // the first activation).
    virtual std::string GetStatus() = 0;
    virtual void SetStatus(const std::string& text) = 0;

    // Returns the text of the input line and empties it.
    virtual std::string TakeInput() = 0;

    // Asks the message loop to end; the program ends once control is back
    // in the loop, so the caller's turn runs to its end first.
    virtual void Terminate() = 0;

    // A short passing note (Windows-1251): what a turn taught. A window
    // shows it for a few seconds; the console says nothing.
    virtual void Note(const std::string& text) { (void)text; }

    // A reply is out whole: it is the text of the paragraph before the open
    // one. A window has it announced by a screen reader.
    virtual void ReplyOut() {}

    // Teaching was suspended or resumed for the rest of the run (see
    // TTurnCycle::TeachingActive): a view that shows the state redraws it.
    virtual void TeachingChanged() {}

    // True once the program has been asked to end (the window closed, the
    // loop told to end): a turn still under way then runs to its end without
    // any pause (the rest of a reply comes out at once), so that the program
    // ends promptly with its files whole.
    virtual bool Ending() { return false; }
};
