#pragma once
// One paragraph of the dialog view as the options dialog shows it in its
// sample window: a human reply (kind 0), a system reply (kind 1) or a system
// message (kind 2, and any other kind), in the font and background colour of
// the style element of its kind, with the speaker prefix when nick names are
// on, and exactly as high as its wrapped text.
//
// It reads the settings store it is given (which must outlive it) at every
// layout and keeps the look it applied
// (Look()), so that the options dialog can copy what it shows into a style
// without turning system colours into plain RGB.
#include <QWidget>
#include <cstdint>
#include <string>

#include "ui/dialogs/StyleLook.h"

class QTextEdit;

class TSampleParagraph : public QWidget {
    Q_OBJECT
public:
    // Starts empty, kind 2, not laid out.
    explicit TSampleParagraph(TSettings& settings, QWidget* parent = nullptr);

    // Stores the text (Windows-1251, without prefix) and lays out.
    void SetText(const std::string& text);
    const std::string& GetText() const { return Text; }
    // Stores the kind and lays out.
    void SetKind(std::uint8_t kind);
    std::uint8_t GetKind() const { return Kind; }

    // Lays out: the kind's style from the settings, the displayed text with its
    // prefix, the last display line trimmed of codes 0..32, and the height
    // 3 + (display lines, at least 1) x the line height of the style's font.
    void OnResizeHandler();

    // The font and background colour of the last layout.
    const TLook& Look() const { return Shown; }
    // The text box (read-only, no border, wraps at word boundaries).
    QTextEdit* RichEdit = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int DisplayLineCount() const;
    void TrimLastDisplayLine();

    TSettings& Store;
    std::string Text;
    std::uint8_t Kind = 2;
    TLook Shown;
    int LaidOutWidth = -1;
};
