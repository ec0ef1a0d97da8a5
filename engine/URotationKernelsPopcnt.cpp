// The rotation kernels compiled with the population-count instruction
// (this file gets -mpopcnt); used only where the processor has it.
#define VELMORA_ROTATION_KERNELS_BODY
#include "engine/URotationKernels.h"

const TRotationKernels& RotationKernelsPopcnt() { return Kernels; }
