#pragma once

// quorvane-battle --sound FILE: the first round of one battle of all the warriors,
// placed as the same command line without --sound would place it (-F, --seed and
// the settings apply), heard as the windows play it and written to FILE as WAV
// (44.1 kHz, stereo, 16 bits). The options are the windows' audio controls: --speed
// (cycles per second), --frequency, --max-sounds and --panorama; --seconds caps the
// length, since a whole round at 25 cycles per second can last an hour.

#include "audio/battle_sound_render.h"
#include "battle/battle_options.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

// The length of a sound file unless --seconds says otherwise: enough to hear how a
// battle goes, a few megabytes.
inline constexpr std::int32_t DefaultSoundSeconds = 60;
// The windows' own speed when they start.
inline constexpr std::int32_t DefaultSoundSpeed = 25;

// The render ParaOptions ask for (no positions yet). The sound options given
// without --sound, or a number outside its range, are refused: the refusal.
std::optional<std::string> SoundOptionsFault(const TBattleOptions& ParaOptions);
TBattleSoundOptions SoundRenderOptions(const TBattleOptions& ParaOptions);

// The whole program for --sound: a line saying what was written to ParaOut,
// messages and refusals to ParaErr. Returns the exit status.
int RunSoundProgram(const TBattleOptions& ParaOptions, std::ostream& ParaOut,
                    std::ostream& ParaErr);
