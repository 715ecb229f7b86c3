// Included before anything else in every C++ file of an optimised GCC 12 build.
//
// GCC 12 at -O3 takes the copy in std::char_traits<char>::copy, inlined where a string
// is prepended to ("'" + std::string(...)), for copies that may overlap, and reports
// -Wrestrict with impossible sizes (GCC bug 105329, a false positive). A warning
// found after inlining is judged at the place of the call in the library's header,
// so it is switched off there, and only there: the header is first included here,
// under the pragma. Every other place keeps -Wrestrict.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#include <bits/char_traits.h>
#pragma GCC diagnostic pop
