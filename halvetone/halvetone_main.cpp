// Halvetone: one battle of two warriors given as text load files, every executed
// instruction played as a short chord.
//
//   halvetone Warrior1 Warrior2 SoundSamples

#include "halvetone/unit_core_program_utils.h"

#include <iostream>

int main(int argc, char** argv) {
    return HalvetoneMain(argc, argv, std::cout, std::cerr);
}
