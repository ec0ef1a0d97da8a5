// Entry of velmora-console: the program without windows and without Qt,
// for machines that have no display or no Qt (and for emulated processors).
#include "ui/core/ProgramEntry.h"

int main(int argc, char** argv) { return RunProgram(argc, argv, {}); }
