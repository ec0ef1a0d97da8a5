// Where a remembered window goes on the screens of now.
#include <gtest/gtest.h>

#include "ui/core/WindowPlace.h"

namespace {
// Each case gives a saved box, the screens present now and the box expected back. The numbers show
// the arithmetic: a 547-wide box at x=2000 with only the 1920-wide screen lands at 1373 = 1920 -
// 547. A box at x=1800 overlaps the left screen by 120 and the right by 427, so it goes onto the
// right one, at x=1920.
TEST(WindowPlaceTest, AWindowOffTheScreensOfNowComesBackOnOne) {
    const TBox left{0, 0, 1920, 1050}, right{1920, 0, 1280, 1024}, small{0, 0, 800, 600};
    struct TCase {
        const char* Name;
        TBox Saved;
        std::vector<TBox> Screens;
        TBox Placed;
    };
    const TCase cases[] = {
        {"wholly on a screen stays", {100, 100, 547, 380}, {left}, {100, 100, 547, 380}},
        {"on the second screen stays", {2000, 50, 547, 380}, {left, right}, {2000, 50, 547, 380}},
        {"second screen gone: onto the first", {2000, 50, 547, 380}, {left}, {1373, 50, 547, 380}},
        {"across two screens: onto the one it overlaps most", {1800, 10, 547, 380}, {left, right},
         {1920, 10, 547, 380}},
        {"above the top: moved down", {100, -200, 547, 380}, {left}, {100, 0, 547, 380}},
        {"larger than a smaller screen: shrunk and moved", {500, 400, 900, 700}, {small}, {0, 0, 800, 600}},
        {"no screens: unchanged", {-5000, -5000, 547, 380}, {}, {-5000, -5000, 547, 380}},
    };
    // The case name is streamed into each expectation, so a failure names the case that broke.
    for (const TCase& c : cases) EXPECT_EQ(PlaceOnScreens(c.Saved, c.Screens), c.Placed) << c.Name;
}
}  // namespace
