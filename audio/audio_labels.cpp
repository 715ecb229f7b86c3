/*
 * Builds the texts shown beside the sound controls from scroll bar positions. Numbers are written
 * with std::to_chars and read back with std::from_chars, so the result never depends on the
 * process locale. The point those functions produce is then replaced by the separator the caller
 * passes. GeneralTwoDigitText does the rounding to two significant digits that VolumeLabelText
 * uses for its decibels.
 */
#include "audio/audio_labels.h"

#include "audio/warrior_voice.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

// Locale-independent formatting: a window program runs under the user's
// locale, which would change what printf writes and strtod reads.
std::string FormatChars(double ParaValue, std::chars_format ParaFormat, int ParaPrecision) {
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), ParaValue,
                                      ParaFormat, ParaPrecision);
    // The text ends where to_chars stopped; the zero-filled rest of the buffer is not part of the
    // result.
    return std::string(buffer.data(), result.ptr);
}

double ParseChars(const std::string& ParaText) {
    double value = 0.0;
    // A text that does not parse leaves the value at 0.0.
    std::from_chars(ParaText.data(), ParaText.data() + ParaText.size(), value);
    return value;
}

std::string WithSeparator(std::string ParaText, std::string_view ParaDecimalSeparator) {
    const auto point = ParaText.find('.');
    if (point != std::string::npos) {
        ParaText.replace(point, 1, ParaDecimalSeparator);
    }
    return ParaText;
}

std::string WithoutTrailingZeros(std::string ParaText) {
    // Zeros are stripped only after a decimal point, so "100" stays whole while "2.50" becomes
    // "2.5" and "2.00" becomes "2".
    if (ParaText.find('.') == std::string::npos) {
        return ParaText;
    }
    while (ParaText.back() == '0') {
        ParaText.pop_back();
    }
    if (ParaText.back() == '.') {
        ParaText.pop_back();
    }
    return ParaText;
}

std::string ExponentText(int ParaExponent) {
    std::string digits = std::to_string(std::abs(ParaExponent));
    // Pads to two digits: 5 gives "E05", -5 gives "E-05".
    if (digits.size() < 2) {
        digits.insert(0, "0");
    }
    return (ParaExponent < 0 ? "E-" : "E") + digits;
}

} // namespace

double VolumeFromPosition(int ParaPosition) {
    return ParaPosition * 0.00001;
}

double PanoramaFromPosition(int ParaPosition) {
    return ParaPosition * 0.01;
}

std::string GeneralTwoDigitText(double ParaValue, std::string_view ParaDecimalSeparator) {
    if (ParaValue == 0.0) {
        return "0";
    }
    // Round to two significant digits first; the exponent after rounding
    // decides the notation (99.6 becomes 1.0E02, which no longer fits).
    const std::string scientific = FormatChars(ParaValue, std::chars_format::scientific, 1);
    const auto exponentAt = scientific.find('e');
    // to_chars writes the exponent as "e+02" or "e-05", and atoi reads the sign and digits after
    // the 'e'.
    const int exponent = std::atoi(scientific.c_str() + exponentAt + 1);
    if (exponent < -4 || exponent >= 2) {
        const std::string mantissa = WithoutTrailingZeros(scientific.substr(0, exponentAt));
        return WithSeparator(mantissa, ParaDecimalSeparator) + ExponentText(exponent);
    }
    const double rounded = ParseChars(scientific);
    // A precision of 1 - exponent keeps two significant digits. For example, -6.02 rounds to -6.0
    // with exponent 0 and prints "-6.0", then "-6"; 0.087 has exponent -2 and prints with three
    // decimals as "0.087".
    const std::string fixed = FormatChars(rounded, std::chars_format::fixed, 1 - exponent);
    return WithSeparator(WithoutTrailingZeros(fixed), ParaDecimalSeparator);
}

std::string VolumeLabelText(double ParaVolume, std::string_view ParaDecimalSeparator) {
    if (ParaVolume == 0.0) {
        return "Volume: 0 equals -oo dB";
    }
    // The gain is rounded to two significant digits before it is shown with two decimals: 0.5
    // gives "0.50", and position 1 (0.00001) gives "0.00" beside "-1E02" dB.
    const double twoDigits = ParseChars(FormatChars(ParaVolume, std::chars_format::scientific, 1));
    const std::string volumeText =
        WithSeparator(FormatChars(twoDigits, std::chars_format::fixed, 2), ParaDecimalSeparator);
    // The decibels come from the gain in single precision, so that the full
    // position (a hair above 1 in double precision) reads 0 dB.
    const double decibels = 20.0 * std::log10(static_cast<float>(ParaVolume));
    const double tenths = std::round(decibels * 10.0) / 10.0;
    return "Volume: " + volumeText + " equals " +
           GeneralTwoDigitText(tenths, ParaDecimalSeparator) + " dB";
}

std::string PanoramaLabelText(double ParaPanorama) {
    // Rounds to a whole percent before the two bounds are tested, so values past either end read
    // as mono or full width.
    const auto percent = static_cast<long>(std::nearbyint(ParaPanorama * 100.0));
    if (percent <= 0) {
        return "Panorama: mono";
    }
    if (percent >= 100) {
        return "Panorama: full width";
    }
    return "Panorama: width " + std::to_string(percent) + "%";
}

std::string FrequencyPitchText(int ParaFrequency) {
    return std::to_string(std::lround(BasePitchHz(ParaFrequency))) + " Hz";
}
