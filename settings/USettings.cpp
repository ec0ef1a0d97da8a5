// The settings store is implemented with its own change.
#include "settings/USettings.h"
