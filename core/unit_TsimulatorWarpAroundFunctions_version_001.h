#pragma once

// Modular arithmetic on core addresses and cell fields, as the executor applies it.
//
// Every number entering the core rules is already in 0..CoreSize-1, so a sum or a
// difference needs at most one correction step. A cell holds its numbers in unsigned
// 16 bits, so CoreSize goes up to 65535; the rules work in a signed type at least as
// wide as int, where the largest sum, 2 * (CoreSize - 1), and the difference below
// zero both fit, and a product in 64 bits. Fields that hold codes (opcode, modifier,
// addressing modes) are reduced modulo their own domain instead of CoreSize.
//
// All functions are inline: they sit in the executor's innermost loop.

#include "core/unit_Tinstruction_version_001.h"

#include <concepts>
#include <cstdint>
#include <type_traits>

// The address functions work on any signed integer type of int's width or more: the
// executor computes addresses in the width of a machine address, so that none has to
// be widened before it indexes the core. An unsigned or narrower type would lose the
// sign that the correction step tests, or overflow on the sum.
template <typename TValue>
concept TWarpAroundValue = std::signed_integral<TValue> && sizeof(TValue) >= sizeof(int);

// a + b for a, b in 0..CoreSize-1. Written as the sum less CoreSize unless that is
// negative, the compiler tests the sign its subtraction leaves instead of comparing
// again: one instruction less on every address the executor works out.
template <TWarpAroundValue TValue>
constexpr TValue WarpAroundSum(TValue ParaA, std::type_identity_t<TValue> ParaB,
                               std::type_identity_t<TValue> ParaCoreSize) {
    const TValue sum = ParaA + ParaB;
    const TValue wrapped = sum - ParaCoreSize;
    return wrapped < 0 ? sum : wrapped;
}

// a - b for a, b in 0..CoreSize-1.
template <TWarpAroundValue TValue>
constexpr TValue WarpAroundDifference(TValue ParaA, std::type_identity_t<TValue> ParaB,
                                      std::type_identity_t<TValue> ParaCoreSize) {
    TValue difference = ParaA - ParaB;
    if (difference < 0)
        difference += ParaCoreSize;
    return difference;
}

template <TWarpAroundValue TValue>
constexpr TValue WarpAroundIncrement(TValue ParaA, std::type_identity_t<TValue> ParaCoreSize) {
    return WarpAroundSum<TValue>(ParaA, 1, ParaCoreSize);
}

template <TWarpAroundValue TValue>
constexpr TValue WarpAroundDecrement(TValue ParaA, std::type_identity_t<TValue> ParaCoreSize) {
    return WarpAroundDifference<TValue>(ParaA, 1, ParaCoreSize);
}

// (a * b) mod CoreSize for a, b in 0..CoreSize-1: the product of two numbers of a core
// of 65535 cells needs 32 unsigned bits, so it is formed in 64.
constexpr std::uint16_t WarpAroundProduct(int ParaA, int ParaB, int ParaCoreSize) {
    return static_cast<std::uint16_t>((std::int64_t{ParaA} * ParaB) % ParaCoreSize);
}

// a div b and a mod b of non-negative values; the divisor must not be 0 (the
// executor decides what a division by zero does before it gets here).
constexpr std::uint16_t WarpAroundQuotient(int ParaA, int ParaB) {
    return static_cast<std::uint16_t>(ParaA / ParaB);
}

constexpr std::uint16_t WarpAroundRemainder(int ParaA, int ParaB) {
    return static_cast<std::uint16_t>(ParaA % ParaB);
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
constexpr std::uint16_t WarpAroundNumber(int ParaValue, int ParaCoreSize) {
    return static_cast<std::uint16_t>(WarpAroundModulus(ParaValue, ParaCoreSize));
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
