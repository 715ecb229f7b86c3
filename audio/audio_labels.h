#pragma once

#include <string>
#include <string_view>

// The texts beside the volume, panorama and frequency scroll bars. They take the
// decimal separator of the user's locale as an argument, so that they can be
// checked without a window or a process-wide locale.

// Gain for a volume scroll bar position of 0 to 100000.
double VolumeFromPosition(int ParaPosition);

// Panorama for a scroll bar position of 0 (left) to 100 (right).
double PanoramaFromPosition(int ParaPosition);

// "Volume: 0,50 equals -6 dB", or "Volume: 0 equals -oo dB" at 0. The
// decibels have two significant digits but no finer steps than a tenth of a
// decibel (nobody hears less), so that just below full volume reads 0 dB.
std::string VolumeLabelText(double ParaVolume, std::string_view ParaDecimalSeparator);

// The panorama is the stereo width: "Panorama: mono" at 0, "Panorama: full
// width" at 1, else "Panorama: width 72%".
std::string PanoramaLabelText(double ParaPanorama);

// The base pitch that "Frequency" (1 to 1000) gives: "110 Hz".
std::string FrequencyPitchText(int ParaFrequency);

// ParaValue in the general notation with two significant digits: trailing
// zeros dropped, plain decimals for moderate magnitudes, otherwise
// scientific notation with at least two exponent digits ("-1E02", "-8,7E-05").
std::string GeneralTwoDigitText(double ParaValue, std::string_view ParaDecimalSeparator);
