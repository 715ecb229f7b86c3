/*
 * Returns the version text set at compile time by the QUORVANE_VERSION macro.
 */
#include "core/quorvane_version.h"

const char* QuorvaneVersion() {
    return QUORVANE_VERSION;
}
