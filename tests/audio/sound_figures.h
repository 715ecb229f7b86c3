#pragma once

// Figures of a stereo recording that a listener would notice: offset, steps,
// dropouts, where the energy lies, loudness, clipping, and the balance of the
// two sides. The recordings are interleaved stereo floats, full scale 1.

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <vector>

namespace sound_figures {

using TStereo = std::vector<float>;

// A stretch of frames [mFrom, mTo).
struct TSpan {
    std::size_t mFrom = 0;
    std::size_t mTo = 0;
};

inline std::size_t Frames(const TStereo& ParaSound) {
    return ParaSound.size() / 2;
}

inline TSpan Whole(const TStereo& ParaSound) {
    return {0, Frames(ParaSound)};
}

inline double Mean(const TStereo& ParaSound, int ParaChannel, TSpan ParaSpan) {
    double sum = 0.0;
    for (std::size_t frame = ParaSpan.mFrom; frame < ParaSpan.mTo; ++frame) {
        sum += ParaSound[2 * frame + static_cast<std::size_t>(ParaChannel)];
    }
    return ParaSpan.mTo > ParaSpan.mFrom ? sum / static_cast<double>(ParaSpan.mTo - ParaSpan.mFrom)
                                         : 0.0;
}

// The largest sample-to-sample step of either channel between frames of the span.
inline double LargestStep(const TStereo& ParaSound, TSpan ParaSpan) {
    double largest = 0.0;
    const std::size_t to = std::min(ParaSpan.mTo, Frames(ParaSound));
    for (std::size_t frame = std::max<std::size_t>(ParaSpan.mFrom, 1); frame < to; ++frame) {
        for (std::size_t channel = 0; channel < 2; ++channel) {
            largest = std::max(
                largest, static_cast<double>(std::fabs(ParaSound[2 * frame + channel] -
                                                       ParaSound[2 * (frame - 1) + channel])));
        }
    }
    return largest;
}

// A frame that a 16-bit file stores as silence on both sides.
inline bool SilentFrame(const TStereo& ParaSound, std::size_t ParaFrame) {
    constexpr float lowestStep = 0.5F / 32768.0F;
    return std::fabs(ParaSound[2 * ParaFrame]) < lowestStep &&
           std::fabs(ParaSound[2 * ParaFrame + 1]) < lowestStep;
}

// The longest run of silent frames in the span.
inline std::size_t LongestSilence(const TStereo& ParaSound, TSpan ParaSpan) {
    std::size_t longest = 0;
    std::size_t run = 0;
    for (std::size_t frame = ParaSpan.mFrom; frame < std::min(ParaSpan.mTo, Frames(ParaSound));
         ++frame) {
        run = SilentFrame(ParaSound, frame) ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

// The first frame from ParaFrom on that is not silent, or the end.
inline std::size_t FirstSound(const TStereo& ParaSound, std::size_t ParaFrom) {
    std::size_t frame = ParaFrom;
    while (frame < Frames(ParaSound) && SilentFrame(ParaSound, frame)) {
        ++frame;
    }
    return frame;
}

// The frame after the last one that is not silent, searching from ParaFrom
// on to where the sound stays silent for ParaQuietFrames.
inline std::size_t EndOfSound(const TStereo& ParaSound, std::size_t ParaFrom,
                              std::size_t ParaQuietFrames) {
    std::size_t lastSound = ParaFrom;
    for (std::size_t frame = ParaFrom; frame < Frames(ParaSound); ++frame) {
        if (!SilentFrame(ParaSound, frame)) {
            lastSound = frame + 1;
        } else if (frame - lastSound >= ParaQuietFrames) {
            break;
        }
    }
    return lastSound;
}

inline double Power(const TStereo& ParaSound, int ParaChannel, TSpan ParaSpan) {
    double sum = 0.0;
    for (std::size_t frame = ParaSpan.mFrom; frame < ParaSpan.mTo; ++frame) {
        const double sample = ParaSound[2 * frame + static_cast<std::size_t>(ParaChannel)];
        sum += sample * sample;
    }
    return ParaSpan.mTo > ParaSpan.mFrom ? sum / static_cast<double>(ParaSpan.mTo - ParaSpan.mFrom)
                                         : 0.0;
}

inline double Decibels(double ParaPower) {
    return 10.0 * std::log10(std::max(ParaPower, 1e-30));
}

// Loudness as the RMS of both channels in dB of full scale.
inline double RmsDb(const TStereo& ParaSound, TSpan ParaSpan) {
    return Decibels(0.5 * (Power(ParaSound, 0, ParaSpan) + Power(ParaSound, 1, ParaSpan)));
}

// How much louder the left side is than the right, in dB.
inline double LeftOverRightDb(const TStereo& ParaSound, TSpan ParaSpan) {
    return Decibels(Power(ParaSound, 0, ParaSpan)) - Decibels(Power(ParaSound, 1, ParaSpan));
}

inline std::size_t FullScaleSamples(const TStereo& ParaSound) {
    return static_cast<std::size_t>(
        std::count_if(ParaSound.begin(), ParaSound.end(),
                      [](float ParaSample) { return std::fabs(ParaSample) >= 0.999F; }));
}

inline void Fft(std::vector<std::complex<double>>& ParaData) {
    const std::size_t size = ParaData.size();
    for (std::size_t i = 1, j = 0; i < size; ++i) {
        std::size_t bit = size >> 1;
        for (; (j & bit) != 0; bit >>= 1) {
            j ^= bit;
        }
        j ^= bit;
        if (i < j) {
            std::swap(ParaData[i], ParaData[j]);
        }
    }
    for (std::size_t length = 2; length <= size; length <<= 1) {
        const double angle = -2.0 * std::numbers::pi / static_cast<double>(length);
        const std::complex<double> unit(std::cos(angle), std::sin(angle));
        for (std::size_t start = 0; start < size; start += length) {
            std::complex<double> twiddle(1.0);
            for (std::size_t k = 0; k < length / 2; ++k) {
                const std::complex<double> even = ParaData[start + k];
                const std::complex<double> odd = ParaData[start + k + length / 2] * twiddle;
                ParaData[start + k] = even + odd;
                ParaData[start + k + length / 2] = even - odd;
                twiddle *= unit;
            }
        }
    }
}

// The power spectrum of both channels together, averaged over half-overlapping
// Hann windows of 4096 frames (10.8 Hz per bin at 44.1 kHz).
inline std::vector<double> PowerSpectrum(const TStereo& ParaSound, TSpan ParaSpan) {
    constexpr std::size_t size = 4096;
    std::vector<double> spectrum(size / 2 + 1, 0.0);
    std::vector<std::complex<double>> data(size);
    for (std::size_t start = ParaSpan.mFrom; start + size <= ParaSpan.mTo; start += size / 2) {
        for (int channel = 0; channel < 2; ++channel) {
            for (std::size_t index = 0; index < size; ++index) {
                const double window =
                    0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(index) /
                                         static_cast<double>(size));
                data[index] =
                    window * ParaSound[2 * (start + index) + static_cast<std::size_t>(channel)];
            }
            Fft(data);
            for (std::size_t bin = 0; bin < spectrum.size(); ++bin) {
                spectrum[bin] += std::norm(data[bin]);
            }
        }
    }
    return spectrum;
}

inline double BinHz(double ParaSampleRate) {
    return ParaSampleRate / 4096.0;
}

// The share of the energy between ParaLow and ParaHigh Hz of a power spectrum.
inline double BandShare(const std::vector<double>& ParaSpectrum, double ParaSampleRate,
                        double ParaLow, double ParaHigh) {
    double total = 0.0;
    double band = 0.0;
    for (std::size_t bin = 0; bin < ParaSpectrum.size(); ++bin) {
        const double hz = static_cast<double>(bin) * BinHz(ParaSampleRate);
        total += ParaSpectrum[bin];
        band += (hz >= ParaLow && hz <= ParaHigh) ? ParaSpectrum[bin] : 0.0;
    }
    return total > 0.0 ? band / total : 0.0;
}

// How noise-like a power spectrum is between ParaLow and ParaHigh Hz: the
// geometric over the arithmetic mean, 1 for white noise and for a train of
// clicks, near 0 for a few steady tones.
inline double SpectralFlatness(const std::vector<double>& ParaSpectrum, double ParaSampleRate,
                               double ParaLow, double ParaHigh) {
    double logSum = 0.0;
    double sum = 0.0;
    std::size_t bins = 0;
    for (std::size_t bin = 0; bin < ParaSpectrum.size(); ++bin) {
        const double hz = static_cast<double>(bin) * BinHz(ParaSampleRate);
        if (hz < ParaLow || hz > ParaHigh) {
            continue;
        }
        logSum += std::log(std::max(ParaSpectrum[bin], 1e-30));
        sum += ParaSpectrum[bin];
        ++bins;
    }
    return bins > 0 && sum > 0.0
               ? std::exp(logSum / static_cast<double>(bins)) / (sum / static_cast<double>(bins))
               : 1.0;
}

// The frequency of the strongest bin above ParaLow Hz.
inline double StrongestHz(const TStereo& ParaSound, TSpan ParaSpan, double ParaSampleRate,
                          double ParaLow) {
    const std::vector<double> spectrum = PowerSpectrum(ParaSound, ParaSpan);
    std::size_t strongest = 0;
    for (std::size_t bin = 0; bin < spectrum.size(); ++bin) {
        const double hz = static_cast<double>(bin) * BinHz(ParaSampleRate);
        if (hz >= ParaLow && (strongest == 0 || spectrum[bin] > spectrum[strongest])) {
            strongest = bin;
        }
    }
    return static_cast<double>(strongest) * BinHz(ParaSampleRate);
}

} // namespace sound_figures
