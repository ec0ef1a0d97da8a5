#pragma once
// Where a remembered window goes when the program starts again, maybe on a
// different set of screens: a rule on plain rectangles, free of widgets.
#include <vector>

// A rectangle in desktop pixels: left, top, width, height.
struct TBox {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    bool operator==(const TBox&) const = default;
};

// The box a window remembered at saved takes on the screens of now (their
// available areas, the primary one first). Unchanged when it lies wholly on
// one screen; otherwise it goes to the screen it overlaps most (the first
// one when it overlaps none), shrunk to that screen where it is larger and
// moved just enough to lie wholly on it. No screens: unchanged.
TBox PlaceOnScreens(const TBox& saved, const std::vector<TBox>& screens);
