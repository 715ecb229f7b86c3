/*
 * Turns command-line texts into 64-bit numbers checked against a range, and words the refusals.
 * ReadNumberOption drops one leading plus and checks that what is left, less one minus, is all
 * digits. It then parses with from_chars and compares the value with the option's least and most.
 * ReadSeedOption does the same for an unsigned seed and takes no minus. OutsideRange checks a
 * value already in hand, against the option's range or one the caller gives. Every refusal is
 * built by Refusal, so each reads "option text: the what must be range".
 */
#include "battle/battle_number_options.h"

#include <algorithm>
#include <charconv>

namespace {

std::string RangeText(std::int64_t ParaLeast, std::int64_t ParaMost) {
    return std::to_string(ParaLeast) + ".." + std::to_string(ParaMost);
}

// Empty text is not all digits, so "", "+" and "-" are refused as no whole number.
bool AllDigits(std::string_view ParaText) {
    return !ParaText.empty() && std::all_of(ParaText.begin(), ParaText.end(), [](char ParaChar) {
        return ParaChar >= '0' && ParaChar <= '9';
    });
}

// The refusal of a text that is no whole number or one too long for 64 bits.
std::string Refusal(std::string_view ParaOption, std::string_view ParaText,
                    std::string_view ParaWhat, const std::string& ParaRange) {
    return std::string(ParaOption) + ' ' + std::string(ParaText) + ": the " +
           std::string(ParaWhat) + " must be " + ParaRange;
}

} // namespace

std::optional<std::string> OutsideRange(const TNumberOption& ParaOption, std::int64_t ParaValue,
                                        std::int64_t ParaLeast, std::int64_t ParaMost) {
    if (ParaValue >= ParaLeast && ParaValue <= ParaMost)
        return std::nullopt;
    return Refusal(ParaOption.mOption, std::to_string(ParaValue), ParaOption.mWhat,
                   RangeText(ParaLeast, ParaMost));
}

std::optional<std::string> OutsideRange(const TNumberOption& ParaOption, std::int64_t ParaValue) {
    return OutsideRange(ParaOption, ParaValue, ParaOption.mLeast, ParaOption.mMost);
}

bool ReadNumberOption(const TNumberOption& ParaOption, std::string_view ParaText,
                      std::int64_t& ParaValue, std::string& ParaError) {
    const std::string range = RangeText(ParaOption.mLeast, ParaOption.mMost);
    std::string_view number = ParaText;
    // from_chars takes a leading minus but not a plus, so the plus is dropped here and the minus
    // is kept for the parse.
    if (!number.empty() && number.front() == '+')
        number.remove_prefix(1);
    // The minus is left out only for the digit check, so "-5" passes as digits "5" and is then
    // parsed as -5.
    const std::string_view digits =
        !number.empty() && number.front() == '-' ? number.substr(1) : number;
    // A text such as "12a" stops here, and its refusal names the range as "a whole number
    // 1..2147483647".
    if (!AllDigits(digits)) {
        ParaError =
            Refusal(ParaOption.mOption, ParaText, ParaOption.mWhat, "a whole number " + range);
        return false;
    }
    std::int64_t value = 0;
    // A text with too many digits makes from_chars report an error rather than wrap, so it is
    // refused with the plain range. Example: "-r 0" parses to 0, which is below 1, giving "-r 0:
    // the rounds must be 1..2147483647".
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || end != number.data() + number.size() || value < ParaOption.mLeast ||
        value > ParaOption.mMost) {
        ParaError = Refusal(ParaOption.mOption, ParaText, ParaOption.mWhat, range);
        return false;
    }
    // On any refusal ParaValue keeps what it held.
    ParaValue = value;
    return true;
}

bool ReadSeedOption(std::string_view ParaText, std::uint64_t& ParaSeed, std::string& ParaError) {
    std::string_view digits = ParaText;
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    std::uint64_t seed = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), seed);
    // Here the digit check comes after the parse and strips no minus, so "-1" and "" are refused.
    if (!AllDigits(digits) || error != std::errc() || end != digits.data() + digits.size()) {
        ParaError = Refusal("--seed", ParaText, "seed",
                            "a whole number 0.." +
                                std::to_string(std::numeric_limits<std::uint64_t>::max()));
        return false;
    }
    ParaSeed = seed;
    return true;
}
