#pragma once

// The program version shown in window captions and printed by the console programs.
const char* QuorvaneVersion();
