#pragma once

// Modular arithmetic on core addresses and cell fields, as the executor applies it.
//
// Every number entering the core rules is already in 0..CoreSize-1, so a sum or a
// difference needs at most one correction step. CoreSize must not exceed 16384: the
// largest sum of two numbers, 2 * (CoreSize - 1), has to stay below 32768. Fields
// that hold codes (opcode, modifier, addressing modes) are reduced modulo their own
// domain instead of CoreSize.
//
// All functions are inline: they sit in the executor's innermost loop. The address
// functions return int: their results index the core before they are stored, and
// a 16-bit result would be widened again at every use.

#include "core/unit_Tinstruction_version_001.h"

#include <cstdint>

// a + b for a, b in 0..CoreSize-1.
constexpr int WarpAroundSum(int ParaA, int ParaB, int ParaCoreSize) {
    int sum = ParaA + ParaB;
    if (sum >= ParaCoreSize)
        sum -= ParaCoreSize;
    return sum;
}

// a - b for a, b in 0..CoreSize-1.
constexpr int WarpAroundDifference(int ParaA, int ParaB, int ParaCoreSize) {
    int difference = ParaA - ParaB;
    if (difference < 0)
        difference += ParaCoreSize;
    return difference;
}

constexpr int WarpAroundIncrement(int ParaA, int ParaCoreSize) {
    return WarpAroundSum(ParaA, 1, ParaCoreSize);
}

constexpr int WarpAroundDecrement(int ParaA, int ParaCoreSize) {
    return WarpAroundDifference(ParaA, 1, ParaCoreSize);
}

// (a * b) mod CoreSize; two values below 16384 cannot overflow 32 bits.
constexpr std::int16_t WarpAroundProduct(int ParaA, int ParaB, int ParaCoreSize) {
    return static_cast<std::int16_t>((ParaA * ParaB) % ParaCoreSize);
}

// a div b and a mod b of non-negative values; the divisor must not be 0 (the
// executor decides what a division by zero does before it gets here).
constexpr std::int16_t WarpAroundQuotient(int ParaA, int ParaB) {
    return static_cast<std::int16_t>(ParaA / ParaB);
}

constexpr std::int16_t WarpAroundRemainder(int ParaA, int ParaB) {
    return static_cast<std::int16_t>(ParaA % ParaB);
}

// Any integer reduced into 0..ParaModulus-1 (the remainder made non-negative).
// ParaModulus must be positive.
constexpr int WarpAroundModulus(int ParaValue, int ParaModulus) {
    int remainder = ParaValue % ParaModulus;
    if (remainder < 0)
        remainder += ParaModulus;
    return remainder;
}

// A value written into a number field: reduced modulo CoreSize.
constexpr std::int16_t WarpAroundNumber(int ParaValue, int ParaCoreSize) {
    return static_cast<std::int16_t>(WarpAroundModulus(ParaValue, ParaCoreSize));
}

// Values written into code fields: reduced into the field's legal domain.
constexpr std::uint8_t WarpAroundCode(int ParaValue) {
    return static_cast<std::uint8_t>(WarpAroundModulus(ParaValue, InstructionCodeTotal));
}

constexpr std::uint8_t WarpAroundModifier(int ParaValue) {
    return static_cast<std::uint8_t>(WarpAroundModulus(ParaValue, InstructionModifierTotal));
}

constexpr std::uint8_t WarpAroundAddressing(int ParaValue) {
    return static_cast<std::uint8_t>(WarpAroundModulus(ParaValue, InstructionAddressingTotal));
}
