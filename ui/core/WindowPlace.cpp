/*
 * Decides where a remembered window box lands on the current screens using plain rectangle
 * arithmetic: containment first, then overlap area, then shrinking and clamping.
 */
#include "ui/core/WindowPlace.h"

#include <algorithm>

namespace {
bool Inside(const TBox& b, const TBox& s) {
    return b.Left >= s.Left && b.Top >= s.Top && b.Left + b.Width <= s.Left + s.Width &&
           b.Top + b.Height <= s.Top + s.Height;
}

// long long keeps width times height clear of int overflow; boxes that do not meet give 0.
long long Overlap(const TBox& a, const TBox& b) {
    const long long w = std::min(a.Left + a.Width, b.Left + b.Width) - std::max(a.Left, b.Left);
    const long long h = std::min(a.Top + a.Height, b.Top + b.Height) - std::max(a.Top, b.Top);
    return w > 0 && h > 0 ? w * h : 0;
}
}  // namespace

TBox PlaceOnScreens(const TBox& saved, const std::vector<TBox>& screens) {
    if (screens.empty()) return saved;
    for (const TBox& s : screens)
        if (Inside(saved, s)) return saved;
    const TBox* best = &screens.front();
    // Starting at 0 with the first screen as best sends a box that overlaps no screen to the first
    // screen, and a tie keeps the earlier screen.
    long long most = 0;
    for (const TBox& s : screens)
        if (const long long o = Overlap(saved, s); o > most) most = o, best = &s;
    const TBox& s = *best;
    TBox b = saved;
    // Shrinking before clamping keeps the clamp range valid. For example, a 2000-wide box on a
    // screen at 0 that is 1920 wide becomes 1920 wide, so Left clamps into 0..0.
    b.Width = std::min(b.Width, s.Width);
    b.Height = std::min(b.Height, s.Height);
    b.Left = std::clamp(b.Left, s.Left, s.Left + s.Width - b.Width);
    b.Top = std::clamp(b.Top, s.Top, s.Top + s.Height - b.Height);
    return b;
}
