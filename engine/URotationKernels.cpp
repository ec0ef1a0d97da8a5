// The rotation kernels for the plain instruction set.
#define VELMORA_ROTATION_KERNELS_BODY
#include "engine/URotationKernels.h"

const TRotationKernels& RotationKernelsPlain() { return Kernels; }
