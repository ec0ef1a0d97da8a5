// Systems whose programs always run on a desktop (Windows): nothing to probe.
#include "ui/DisplayProbe.h"

TDisplayProbe SystemDisplayProbe() { return {}; }
