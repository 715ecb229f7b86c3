#pragma once

// Modular arithmetic on core addresses and cell fields, as the executor applies it.
//
// Every number entering the core rules is already in 0..CoreSize-1, so a sum or a
// difference needs at most one correction step. CoreSize must not exceed 16384: the
// largest sum of two numbers, 2 * (CoreSize - 1), has to stay below 32768. Fields
// that hold codes (opcode, modifier, addressing modes) are reduced modulo their own
// domain instead of CoreSize.
//
// All functions are inline: they sit in the executor's innermost loop.

#include "core/unit_Tinstruction_version_001.h"

#include <concepts>
#include <cstdint>
#include <type_traits>

// The address functions work on any integer type: the executor computes addresses
// in the width of a machine address, so that none has to be widened before it
// indexes the core.

// a + b for a, b in 0..CoreSize-1. Written as the sum less CoreSize unless that is
// negative, the compiler tests the sign its subtraction leaves instead of comparing
// again: one instruction less on every address the executor works out.
template <std::integral TValue>
constexpr TValue WarpAroundSum(TValue ParaA, std::type_identity_t<TValue> ParaB,
                               std::type_identity_t<TValue> ParaCoreSize) {
    const TValue sum = ParaA + ParaB;
    const TValue wrapped = sum - ParaCoreSize;
    return wrapped < 0 ? sum : wrapped;
}

// a - b for a, b in 0..CoreSize-1.
template <std::integral TValue>
constexpr TValue WarpAroundDifference(TValue ParaA, std::type_identity_t<TValue> ParaB,
                                      std::type_identity_t<TValue> ParaCoreSize) {
    TValue difference = ParaA - ParaB;
    if (difference < 0)
        difference += ParaCoreSize;
    return difference;
}

template <std::integral TValue>
constexpr TValue WarpAroundIncrement(TValue ParaA, std::type_identity_t<TValue> ParaCoreSize) {
    return WarpAroundSum<TValue>(ParaA, 1, ParaCoreSize);
}

template <std::integral TValue>
constexpr TValue WarpAroundDecrement(TValue ParaA, std::type_identity_t<TValue> ParaCoreSize) {
    return WarpAroundDifference<TValue>(ParaA, 1, ParaCoreSize);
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
