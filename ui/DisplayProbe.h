#pragma once
// Opens and closes a connection to a display server, to learn before the
// window library starts whether a window can be shown at all (Qt aborts the
// program when the display it was told of cannot be reached).
#include "ui/core/CommandLine.h"

// X: connects to the display named (as in DISPLAY) through libxcb.
// Wayland: connects to the compositor's socket named (as in WAYLAND_DISPLAY,
// relative to XDG_RUNTIME_DIR unless absolute).
TDisplayProbe SystemDisplayProbe();
