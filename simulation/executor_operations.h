#pragma once

// The executor's one set of operand and operation helpers. Every step the simulator
// takes is put together from these: the unmetered loop's steps, one per combination
// of opcode, modifier and addressing modes with everything known at compile time
// (executor_steps.h), and the gated step, which evaluates the operands one action at
// a time and then performs the operation of the instruction's opcode and modifier.
//
// The twenty extended modifiers share the field helpers below (one per field letter)
// instead of copies of the arithmetic; marks and audio samples are plain stores beside
// the work, through a report that a run without reports compiles to nothing.

#include "core/unit_TSimulatorProcessQueue_version_001.h"
#include "core/unit_Tinstruction_version_001.h"
#include "core/unit_TsimulatorWarpAroundFunctions_version_001.h"
#include "simulation/unit_TSimulatorWarrior_version_001.h"
#include "visualization/unit_TSimulatorCoreVisualizer_version_002.h"

#include <array>
#include <cstddef>
#include <cstdint>

// What every step of a stretch of cycles works on: the arrays do not move while a
// battle runs.
struct TStepContext {
    Tinstruction* mCore;
    std::int32_t mCoreSize;
    std::int32_t mPSpaceSize;
    TSimulatorCoreVisualizerCellOwner* mMarkOwner;
    TSimulatorCoreVisualizerCellOperationType* mMarkType;
    // sample(v) for every v a rule can pass (0..2 * CoreSize - 1), worked out once per
    // core size with the exact formula: a division per step is too slow.
    const double* mSampleOfValue;
    bool* mPSpaceRead; // set by every LDP
};

// The warrior whose step it is.
struct TStepWarrior {
    TSimulatorProcessQueue* mQueue;
    const TPSpaceAccess* mPSpace;
    double* mSample; // its audio value of the cycle under way
    TSimulatorCoreVisualizerCellOwner mOwner;
};

// A core address in the width of a machine address: addresses index the core, and
// narrower ones would be widened again at every use.
using TAddress = std::ptrdiff_t;

namespace executor {

// The step runs a few hundred million times a second; its helpers are tiny and must
// not cost a call each.
#define QUORVANE_INLINE [[gnu::always_inline]] inline

// ------------------------------------------------------------------ fields

// The six fields of a cell, by the letters the modifiers use.
enum TField : int { f_a, f_b, f_c, f_m, f_y, f_z };

template <TField F> constexpr bool IsNumberField = F == f_a || F == f_b;

template <TField F> QUORVANE_INLINE int GetField(const Tinstruction& ParaCell) {
    if constexpr (F == f_a)
        return ParaCell.mValueA;
    else if constexpr (F == f_b)
        return ParaCell.mValueB;
    else if constexpr (F == f_c)
        return ParaCell.Code();
    else if constexpr (F == f_m)
        return ParaCell.Modifier();
    else if constexpr (F == f_y)
        return ParaCell.AddressingA();
    else
        return ParaCell.AddressingB();
}

// Stores a value that is already inside the field's domain.
template <TField F> QUORVANE_INLINE void PutField(Tinstruction& ParaCell, int ParaValue) {
    const auto value = static_cast<unsigned>(ParaValue);
    if constexpr (F == f_a)
        ParaCell.mValueA = static_cast<std::uint16_t>(ParaValue);
    else if constexpr (F == f_b)
        ParaCell.mValueB = static_cast<std::uint16_t>(ParaValue);
    else if constexpr (F == f_c)
        ParaCell.SetCode(value);
    else if constexpr (F == f_m)
        ParaCell.SetModifier(value);
    else if constexpr (F == f_y)
        ParaCell.SetAddressingA(value);
    else
        ParaCell.SetAddressingB(value);
}

// Any integer reduced into the field's domain.
template <TField F> QUORVANE_INLINE int ReduceInto(int ParaValue, TAddress ParaCoreSize) {
    if constexpr (IsNumberField<F>)
        return WarpAroundModulus(ParaValue, static_cast<int>(ParaCoreSize));
    else if constexpr (F == f_c)
        return WarpAroundCode(ParaValue);
    else if constexpr (F == f_m)
        return WarpAroundModifier(ParaValue);
    else
        return WarpAroundAddressing(ParaValue);
}

// ------------------------------------------------------------------ modifiers

// A modifier as one or two (source field of the A register, target field on the B
// side) pairs. .I is listed as .F; the opcodes that treat it otherwise say so.
struct TFieldPairs {
    int mCount;
    TField mSource1, mTarget1, mSource2, mTarget2;
};

constexpr TFieldPairs PairsOf(unsigned ParaModifier) {
    constexpr TFieldPairs table[InstructionModifierTotal] = {
        {1, f_a, f_a, f_a, f_a}, {1, f_b, f_b, f_b, f_b}, {1, f_a, f_b, f_a, f_b}, // A B AB
        {1, f_b, f_a, f_b, f_a}, {2, f_a, f_a, f_b, f_b}, {2, f_a, f_b, f_b, f_a}, // BA F X
        {2, f_a, f_a, f_b, f_b},                                                   // I
        {1, f_c, f_c, f_c, f_c}, {1, f_c, f_a, f_c, f_a}, {1, f_c, f_b, f_c, f_b}, // C CA CB
        {1, f_a, f_c, f_a, f_c}, {1, f_b, f_c, f_b, f_c},                          // AC BC
        {1, f_m, f_m, f_m, f_m}, {1, f_m, f_a, f_m, f_a}, {1, f_m, f_b, f_m, f_b}, // M MA MB
        {1, f_a, f_m, f_a, f_m}, {1, f_b, f_m, f_b, f_m},                          // AM BM
        {1, f_y, f_y, f_y, f_y}, {1, f_y, f_a, f_y, f_a}, {1, f_y, f_b, f_y, f_b}, // Y YA YB
        {1, f_a, f_y, f_a, f_y}, {1, f_b, f_y, f_b, f_y},                          // AY BY
        {1, f_z, f_z, f_z, f_z}, {1, f_z, f_a, f_z, f_a}, {1, f_z, f_b, f_z, f_b}, // Z ZA ZB
        {1, f_a, f_z, f_a, f_z}, {1, f_b, f_z, f_b, f_z},                          // AZ BZ
    };
    return table[ParaModifier];
}

constexpr bool IsStandardModifier(unsigned ParaModifier) {
    return ParaModifier <= im_i;
}

constexpr bool IsLegal(unsigned ParaCode, unsigned ParaModifier) {
    return ParaCode < InstructionCodeTotal && ParaModifier < InstructionModifierTotal;
}

// LDP and STP move one field; .F, .X and .I act as .B for them.
constexpr unsigned SingleFieldModifier(unsigned ParaModifier) {
    return (ParaModifier == im_f || ParaModifier == im_x || ParaModifier == im_i) ? unsigned{im_b}
                                                                                  : ParaModifier;
}

// The fields JMZ, JMN and DJN test: the modifier's target letter, or both numbers for
// .F, .X and .I.
constexpr bool TestsBothNumbers(unsigned ParaModifier) {
    return ParaModifier == im_f || ParaModifier == im_x || ParaModifier == im_i;
}
constexpr TField TestedField(unsigned ParaModifier) {
    return PairsOf(ParaModifier).mTarget1;
}
constexpr bool TestsNumbers(unsigned ParaModifier) {
    return TestsBothNumbers(ParaModifier) || TestedField(ParaModifier) == f_a ||
           TestedField(ParaModifier) == f_b;
}

// The modifier whose operation is the same as ParaModifier's for this opcode, marks
// and samples included, so that modifiers that behave alike share one step. An
// illegal code comes back unchanged.
constexpr unsigned SameOperationModifier(unsigned ParaCode, unsigned ParaModifier) {
    if (!IsLegal(ParaCode, ParaModifier))
        return ParaModifier;
    switch (ParaCode) {
    case ic_dat:
    case ic_jmp:
    case ic_spl:
    case ic_nop:
        return im_b; // the modifier plays no part
    case ic_add:
    case ic_sub:
    case ic_mul:
    case ic_div:
    case ic_mod:
    case ic_slt:
        return ParaModifier == im_i ? unsigned{im_f} : ParaModifier;
    case ic_jmz:
    case ic_jmn:
    case ic_djn: {
        if (TestsBothNumbers(ParaModifier))
            return im_f;
        // One modifier per tested field: .A .B .C .M .Y .Z.
        constexpr unsigned testing[] = {im_a, im_b, im_c, im_m, im_y, im_z};
        return testing[TestedField(ParaModifier)];
    }
    case ic_ldp:
    case ic_stp:
        return SingleFieldModifier(ParaModifier);
    default: // MOV, SEQ and SNE: every modifier its own
        return ParaModifier;
    }
}

// ------------------------------------------------------------------ reports

// What a step reports besides its effect on the core and the queue: the picture's
// marks and the warrior's audio sample, or, for runs that nobody watches or hears,
// nothing. The operations are written once and report through these.
template <bool Reporting> struct TReport {
    TSimulatorCoreVisualizerCellOwner* mOwnerOfCell;
    TSimulatorCoreVisualizerCellOperationType* mTypeOfCell;
    const double* mSampleOfValue;
    double* mSample;
    TSimulatorCoreVisualizerCellOwner mOwner;

    QUORVANE_INLINE TReport(const TStepContext& ParaContext, const TStepWarrior& ParaWarrior)
        : mOwnerOfCell(ParaContext.mMarkOwner), mTypeOfCell(ParaContext.mMarkType),
          mSampleOfValue(ParaContext.mSampleOfValue), mSample(ParaWarrior.mSample),
          mOwner(ParaWarrior.mOwner) {}

    QUORVANE_INLINE void Mark(TAddress ParaCell,
                              TSimulatorCoreVisualizerCellOperationType ParaType) const {
        mOwnerOfCell[ParaCell] = mOwner;
        mTypeOfCell[ParaCell] = ParaType;
    }
    // The sample of a value 0..2 * CoreSize - 1.
    QUORVANE_INLINE void Sample(TAddress ParaValue) const { *mSample = mSampleOfValue[ParaValue]; }
    QUORVANE_INLINE void SampleExactly(double ParaSample) const { *mSample = ParaSample; }
};

template <> struct TReport<false> {
    QUORVANE_INLINE TReport(const TStepContext&, const TStepWarrior&) {}
    void Mark(TAddress, TSimulatorCoreVisualizerCellOperationType) const {}
    void Sample(TAddress) const {}
    void SampleExactly(double) const {}
};

// Hands a step's marks to something else than the picture (the breakpoint check).
template <typename TWatch> struct TWatchingReport {
    TWatch& mWatch;
    void Mark(TAddress ParaCell, TSimulatorCoreVisualizerCellOperationType ParaType) const {
        mWatch(static_cast<int>(ParaCell), ParaType);
    }
};

// Takes the marks of an evaluation and forgets them.
struct TNoMarks {
    void Mark(TAddress, TSimulatorCoreVisualizerCellOperationType) const {}
};

// ------------------------------------------------------------------ operands

enum TOperand { op_a, op_b };

// The modes that change a cell: the four pre- and post-changing ones.
constexpr bool ChangesACell(unsigned ParaMode) {
    return ParaMode == ia_b_predecrement || ParaMode == ia_b_postincrement ||
           ParaMode == ia_a_predecrement || ParaMode == ia_a_postincrement;
}
constexpr bool IsPostIncrement(unsigned ParaMode) {
    return ParaMode == ia_b_postincrement || ParaMode == ia_a_postincrement;
}

// Evaluates one operand of mode Mode: its pointer, the side effects of the pre- and
// post-changing modes with their marks, in the order that later reads depend on, and,
// when TakeCopy, a copy of the cell the operand designates into ParaCopy. An
// immediate A operand copies the instruction register; an immediate B operand copies
// the cell at PC as the A operand left it, so that `MOD.B >0, #78` divides the
// B-number the A operand has just raised. Without a copy the operation reads the cell
// itself, which is only right when nothing changes it before the operation.
template <TOperand Operand, unsigned Mode, bool TakeCopy, typename TMarks>
QUORVANE_INLINE TAddress EvaluateOperand(Tinstruction* ParaCore, TAddress ParaCoreSize,
                                         TAddress ParaPC, const Tinstruction& ParaInstruction,
                                         TAddress ParaNumber, Tinstruction& ParaCopy,
                                         const TMarks& ParaMarks) {
    const auto copy = [&](const Tinstruction& ParaCell) {
        if constexpr (TakeCopy)
            ParaCopy = ParaCell;
    };
    if constexpr (Mode == ia_immediate) {
        if constexpr (Operand == op_a)
            copy(ParaInstruction);
        else
            copy(ParaCore[ParaPC]);
        return ParaPC;
    } else {
        const TAddress cell = WarpAroundSum(ParaPC, ParaNumber, ParaCoreSize);
        Tinstruction& pointerCell = ParaCore[cell];
        // The A-number modes go through the pointer cell's A-number, the others its B.
        constexpr bool throughA = Mode >= ia_a_indirect;
        std::uint16_t& field = throughA ? pointerCell.mValueA : pointerCell.mValueB;
        if constexpr (Mode == ia_direct) {
            copy(pointerCell);
            return cell;
        } else if constexpr (Mode == ia_b_indirect || Mode == ia_a_indirect) {
            const TAddress pointer = WarpAroundSum(cell, field, ParaCoreSize);
            copy(ParaCore[pointer]);
            return pointer;
        } else if constexpr (Mode == ia_b_predecrement || Mode == ia_a_predecrement) {
            const TAddress value = field;
            const TAddress pointer =
                WarpAroundDecrement(WarpAroundSum(cell, value, ParaCoreSize), ParaCoreSize);
            field = static_cast<std::uint16_t>(WarpAroundDecrement(value, ParaCoreSize));
            ParaMarks.Mark(cell, scv_cot_decrement);
            copy(ParaCore[pointer]);
            return pointer;
        } else {
            const TAddress value = field;
            const TAddress pointer = WarpAroundSum(cell, value, ParaCoreSize);
            copy(ParaCore[pointer]);
            field = static_cast<std::uint16_t>(WarpAroundIncrement(value, ParaCoreSize));
            ParaMarks.Mark(cell, scv_cot_increment);
            return pointer;
        }
    }
}

// The same with the mode known only at run time, always with a copy: for the gated
// step, which lets other threads in between its operands.
template <TOperand Operand, typename TMarks>
inline TAddress EvaluateOperandOfMode(unsigned ParaMode, Tinstruction* ParaCore,
                                      TAddress ParaCoreSize, TAddress ParaPC,
                                      const Tinstruction& ParaInstruction, TAddress ParaNumber,
                                      Tinstruction& ParaCopy, const TMarks& ParaMarks) {
#define QUORVANE_MODE(mode)                                                                        \
    case mode:                                                                                     \
        return EvaluateOperand<Operand, mode, true>(                                               \
            ParaCore, ParaCoreSize, ParaPC, ParaInstruction, ParaNumber, ParaCopy, ParaMarks);
    switch (ParaMode) {
        QUORVANE_MODE(ia_immediate)
        QUORVANE_MODE(ia_direct)
        QUORVANE_MODE(ia_b_indirect)
        QUORVANE_MODE(ia_b_predecrement)
        QUORVANE_MODE(ia_b_postincrement)
        QUORVANE_MODE(ia_a_indirect)
        QUORVANE_MODE(ia_a_predecrement)
    default:
        QUORVANE_MODE(ia_a_postincrement)
    }
#undef QUORVANE_MODE
}

// ------------------------------------------------------------------ operations

// The sample of MOV.I, ((opcode + 1) / 18 - 0.5) * 2, for every 5-bit opcode.
inline const std::array<double, 32> SampleOfCode = [] {
    std::array<double, 32> samples{};
    for (std::size_t code = 0; code < samples.size(); ++code)
        samples[code] = ((static_cast<double>(code) + 1.0) / 18.0 - 0.5) * 2.0;
    return samples;
}();

// One operation: the instruction's registers and pointers, the core it writes, the
// queue its continuation goes to and the report it leaves.
template <bool Reporting> struct TOperation {
    Tinstruction* mCore;
    TAddress mCoreSize;
    const TStepContext& mContext;
    const TStepWarrior& mWarrior;
    TReport<Reporting> mReport;
    TAddress mPC;
    TAddress mX;     // A pointer
    TAddress mW;     // B pointer
    Tinstruction mA; // A register
    Tinstruction mB; // B register

    QUORVANE_INLINE Tinstruction& Target() const { return mCore[mW]; }

    QUORVANE_INLINE TAddress Next() const { return WarpAroundIncrement(mPC, mCoreSize); }
    // PC + 2, reduced by CoreSize (twice only in a one-cell core).
    QUORVANE_INLINE TAddress AfterNext() const {
        TAddress address = mPC + 2;
        if (address >= mCoreSize)
            address -= mCoreSize;
        if (address >= mCoreSize)
            address -= mCoreSize;
        return address;
    }

    // What becomes of the process the step took: it goes on at an address, at two
    // (the second is dropped when the queue is full), or it ends.
    QUORVANE_INLINE void GoOnAt(TAddress ParaAddress) const {
        mWarrior.mQueue->GoOnAt(static_cast<std::uint16_t>(ParaAddress));
    }
    QUORVANE_INLINE void Continue() const { GoOnAt(Next()); }
    QUORVANE_INLINE void Skip() const { GoOnAt(AfterNext()); }
    QUORVANE_INLINE void Jump() const { GoOnAt(mX); }
    QUORVANE_INLINE void Split() const {
        GoOnAt(Next());
        mWarrior.mQueue->EnQueue(static_cast<std::uint16_t>(mX));
    }
    QUORVANE_INLINE void End() const { mWarrior.mQueue->EndTaken(); }
};

template <unsigned Modifier, bool Reporting>
QUORVANE_INLINE void StandardArithmeticSample(const TOperation<Reporting>& ParaStep) {
    const Tinstruction& target = ParaStep.Target();
    if constexpr (Modifier == im_a || Modifier == im_ba)
        ParaStep.mReport.Sample(target.mValueA);
    else if constexpr (Modifier == im_b || Modifier == im_ab)
        ParaStep.mReport.Sample(target.mValueB);
    else if constexpr (Modifier == im_f || Modifier == im_i)
        ParaStep.mReport.Sample(target.mValueA & target.mValueB);
    else if constexpr (Modifier == im_x)
        ParaStep.mReport.Sample(target.mValueA ^ target.mValueB);
}

// MOV of one pair: the target field takes the source field, reduced into its domain.
template <TField S, TField D, bool Reporting>
QUORVANE_INLINE void MoveField(const TOperation<Reporting>& ParaStep) {
    const int value = GetField<S>(ParaStep.mA);
    if constexpr (IsNumberField<S> && IsNumberField<D>)
        PutField<D>(ParaStep.Target(), value);
    else
        PutField<D>(ParaStep.Target(), ReduceInto<D>(value, ParaStep.mCoreSize));
}

template <unsigned Modifier, bool Reporting>
QUORVANE_INLINE void Mov(const TOperation<Reporting>& ParaStep) {
    if constexpr (Modifier == im_i) {
        ParaStep.Target() = ParaStep.mA;
        ParaStep.mReport.SampleExactly(SampleOfCode[ParaStep.mA.Code()]);
    } else {
        constexpr TFieldPairs pairs = PairsOf(Modifier);
        MoveField<pairs.mSource1, pairs.mTarget1>(ParaStep);
        if constexpr (pairs.mCount == 2)
            MoveField<pairs.mSource2, pairs.mTarget2>(ParaStep);
        StandardArithmeticSample<Modifier>(ParaStep);
    }
    ParaStep.Continue();
}

enum TArithmetic { ar_add, ar_sub, ar_mul };

// ADD, SUB or MUL of one pair; the B register supplies the target's old value.
template <TArithmetic Operation, TField S, TField D, bool Reporting>
QUORVANE_INLINE void ArithmeticField(const TOperation<Reporting>& ParaStep) {
    const int source = GetField<S>(ParaStep.mA);
    const int target = GetField<D>(ParaStep.mB);
    const auto coreSize = static_cast<int>(ParaStep.mCoreSize);
    int result;
    if constexpr (Operation == ar_add) {
        if constexpr (IsNumberField<S> && IsNumberField<D>)
            result = WarpAroundSum(target, source, coreSize);
        else
            result = ReduceInto<D>(target + source, coreSize);
    } else if constexpr (Operation == ar_sub) {
        if constexpr (IsNumberField<S> && IsNumberField<D>)
            result = WarpAroundDifference(target, source, coreSize);
        else
            result = ReduceInto<D>(target - source, coreSize);
    } else if constexpr (IsNumberField<S> && IsNumberField<D>) {
        // Two numbers of a large core multiply beyond int.
        result = WarpAroundProduct(source, target, coreSize);
    } else {
        result = ReduceInto<D>(source * target, coreSize);
    }
    PutField<D>(ParaStep.Target(), result);
}

template <TArithmetic Operation, unsigned Modifier, bool Reporting>
QUORVANE_INLINE void Arithmetic(const TOperation<Reporting>& ParaStep) {
    constexpr TFieldPairs pairs = PairsOf(Modifier);
    ArithmeticField<Operation, pairs.mSource1, pairs.mTarget1>(ParaStep);
    if constexpr (pairs.mCount == 2)
        ArithmeticField<Operation, pairs.mSource2, pairs.mTarget2>(ParaStep);
    StandardArithmeticSample<Modifier>(ParaStep);
    ParaStep.Continue();
}

// DIV or MOD of one pair; false (nothing written) when the divisor is 0.
template <bool Remainder, TField S, TField D, bool Reporting>
QUORVANE_INLINE bool DivideField(const TOperation<Reporting>& ParaStep) {
    const int divisor = GetField<S>(ParaStep.mA);
    if (divisor == 0)
        return false;
    const int dividend = GetField<D>(ParaStep.mB);
    const int result =
        Remainder ? WarpAroundRemainder(dividend, divisor) : WarpAroundQuotient(dividend, divisor);
    PutField<D>(ParaStep.Target(), ReduceInto<D>(result, ParaStep.mCoreSize));
    return true;
}

template <bool Remainder, unsigned Modifier, bool Reporting>
QUORVANE_INLINE void Divide(const TOperation<Reporting>& ParaStep) {
    constexpr TFieldPairs pairs = PairsOf(Modifier);
    const bool first = DivideField<Remainder, pairs.mSource1, pairs.mTarget1>(ParaStep);
    bool second = true;
    if constexpr (pairs.mCount == 2)
        second = DivideField<Remainder, pairs.mSource2, pairs.mTarget2>(ParaStep);
    const Tinstruction& target = ParaStep.Target();
    if constexpr (pairs.mCount == 1 && IsStandardModifier(Modifier)) {
        if (first)
            ParaStep.mReport.Sample(GetField<pairs.mTarget1>(target));
        else
            ParaStep.mReport.SampleExactly(0.0);
    } else if constexpr (pairs.mCount == 2) {
        constexpr bool crosswise = Modifier == im_x;
        if (first && second)
            ParaStep.mReport.Sample(crosswise ? (target.mValueA ^ target.mValueB)
                                              : (target.mValueA & target.mValueB));
        else if (Remainder && crosswise) // MOD.X sounds only when both pairs ran
            ParaStep.mReport.SampleExactly(0.0);
        else if (first)
            ParaStep.mReport.Sample(GetField<pairs.mTarget1>(target));
        else if (second)
            ParaStep.mReport.Sample(GetField<pairs.mTarget2>(target));
        else
            ParaStep.mReport.SampleExactly(0.0);
    }
    if (first && second)
        ParaStep.Continue();
    else
        ParaStep.End();
}

template <bool JumpIfZero, unsigned Modifier, bool Reporting>
QUORVANE_INLINE void JumpIf(const TOperation<Reporting>& ParaStep) {
    bool jump;
    if constexpr (TestsBothNumbers(Modifier)) {
        const bool bothZero = ParaStep.mB.mValueA == 0 && ParaStep.mB.mValueB == 0;
        jump = JumpIfZero ? bothZero : !bothZero;
    } else {
        const bool zero = GetField<TestedField(Modifier)>(ParaStep.mB) == 0;
        jump = JumpIfZero ? zero : !zero;
    }
    if (jump) {
        if constexpr (TestsNumbers(Modifier))
            ParaStep.mReport.Sample(ParaStep.mX);
        ParaStep.Jump();
    } else {
        if constexpr (TestsNumbers(Modifier))
            ParaStep.mReport.SampleExactly(0.0);
        ParaStep.Continue();
    }
}

// The field decremented with its domain's wrap (0 becomes the largest value).
template <TField F>
QUORVANE_INLINE int Decremented(const Tinstruction& ParaCell, TAddress ParaCoreSize) {
    const int value = GetField<F>(ParaCell);
    if constexpr (IsNumberField<F>)
        return WarpAroundDecrement(value, static_cast<int>(ParaCoreSize));
    else
        return ReduceInto<F>(value - 1, ParaCoreSize);
}

template <TField F>
QUORVANE_INLINE void DecrementInPlace(Tinstruction& ParaCell, TAddress ParaCoreSize) {
    PutField<F>(ParaCell, Decremented<F>(ParaCell, ParaCoreSize));
}

template <unsigned Modifier, bool Reporting>
QUORVANE_INLINE void Djn(const TOperation<Reporting>& ParaStep) {
    Tinstruction& target = ParaStep.Target();
    const auto coreSize = static_cast<int>(ParaStep.mCoreSize);
    bool jump;
    if constexpr (TestsBothNumbers(Modifier)) {
        DecrementInPlace<f_a>(target, coreSize);
        DecrementInPlace<f_b>(target, coreSize);
        jump = Decremented<f_a>(ParaStep.mB, coreSize) != 0 ||
               Decremented<f_b>(ParaStep.mB, coreSize) != 0;
        if (!jump)
            ParaStep.mReport.Sample(target.mValueA & target.mValueB);
    } else {
        constexpr TField field = TestedField(Modifier);
        DecrementInPlace<field>(target, coreSize);
        jump = Decremented<field>(ParaStep.mB, coreSize) != 0;
        if constexpr (IsNumberField<field>)
            if (!jump)
                ParaStep.mReport.Sample(GetField<field>(target));
    }
    // On a jump the sample of the A pointer replaces the decremented field's.
    if (jump) {
        if constexpr (TestsNumbers(Modifier))
            ParaStep.mReport.Sample(ParaStep.mX);
        ParaStep.Jump();
    } else {
        ParaStep.Continue();
    }
}

template <bool Reporting> QUORVANE_INLINE void Spl(const TOperation<Reporting>& ParaStep) {
    ParaStep.mReport.Sample(ParaStep.mX | ParaStep.Next());
    ParaStep.Split();
}

enum TComparison { cmp_slt, cmp_seq, cmp_sne };

template <TComparison Comparison, TField S, TField D, bool Reporting>
QUORVANE_INLINE bool ComparePair(const TOperation<Reporting>& ParaStep) {
    const int source = GetField<S>(ParaStep.mA);
    const int target = GetField<D>(ParaStep.mB);
    return Comparison == cmp_slt ? source < target : source == target;
}

template <TComparison Comparison, unsigned Modifier, bool Reporting>
QUORVANE_INLINE void Compare(const TOperation<Reporting>& ParaStep) {
    bool condition;
    if constexpr (Comparison != cmp_slt && Modifier == im_i) {
        condition = ParaStep.mA == ParaStep.mB;
    } else {
        constexpr TFieldPairs pairs = PairsOf(Modifier);
        condition = ComparePair<Comparison, pairs.mSource1, pairs.mTarget1>(ParaStep);
        if constexpr (pairs.mCount == 2)
            condition =
                condition && ComparePair<Comparison, pairs.mSource2, pairs.mTarget2>(ParaStep);
    }
    if constexpr (Comparison == cmp_sne)
        condition = !condition;
    if (condition) {
        if constexpr (IsStandardModifier(Modifier))
            ParaStep.mReport.Sample(ParaStep.AfterNext());
        ParaStep.Skip();
    } else {
        if constexpr (IsStandardModifier(Modifier))
            ParaStep.mReport.SampleExactly(0.0);
        ParaStep.Continue();
    }
}

template <unsigned Modifier, bool Reporting>
QUORVANE_INLINE void Ldp(const TOperation<Reporting>& ParaStep) {
    constexpr TFieldPairs pairs = PairsOf(SingleFieldModifier(Modifier));
    *ParaStep.mContext.mPSpaceRead = true;
    const int index =
        WarpAroundModulus(GetField<pairs.mSource1>(ParaStep.mA), ParaStep.mContext.mPSpaceSize);
    // A stored value is always a number of this core or a code, so the reduction
    // changes nothing in practice; it keeps the core's numbers in range even for a
    // core smaller than the largest code.
    const int value = ReduceInto<pairs.mTarget1>(
        ParaStep.mWarrior.mPSpace->For(index)[static_cast<std::size_t>(index)], ParaStep.mCoreSize);
    PutField<pairs.mTarget1>(ParaStep.Target(), value);
    if constexpr (IsStandardModifier(Modifier))
        ParaStep.mReport.Sample(GetField<pairs.mTarget1>(ParaStep.Target()));
    ParaStep.Continue();
}

template <unsigned Modifier, bool Reporting>
QUORVANE_INLINE void Stp(const TOperation<Reporting>& ParaStep) {
    constexpr TFieldPairs pairs = PairsOf(SingleFieldModifier(Modifier));
    const int value = GetField<pairs.mSource1>(ParaStep.mA);
    const int index =
        WarpAroundModulus(GetField<pairs.mTarget1>(ParaStep.mB), ParaStep.mContext.mPSpaceSize);
    ParaStep.mWarrior.mPSpace->For(index)[static_cast<std::size_t>(index)] =
        static_cast<std::uint16_t>(value);
    if constexpr (IsStandardModifier(Modifier))
        ParaStep.mReport.Sample(value);
    ParaStep.Continue();
}

// The operation of a legal opcode and modifier.
template <unsigned Code, unsigned Modifier, bool Reporting>
QUORVANE_INLINE void Perform(const TOperation<Reporting>& ParaStep) {
    if constexpr (Code == ic_dat) {
        ParaStep.mReport.SampleExactly(0.0);
        ParaStep.End();
    } else if constexpr (Code == ic_mov) {
        Mov<Modifier>(ParaStep);
    } else if constexpr (Code == ic_add) {
        Arithmetic<ar_add, Modifier>(ParaStep);
    } else if constexpr (Code == ic_sub) {
        Arithmetic<ar_sub, Modifier>(ParaStep);
    } else if constexpr (Code == ic_mul) {
        Arithmetic<ar_mul, Modifier>(ParaStep);
    } else if constexpr (Code == ic_div) {
        Divide<false, Modifier>(ParaStep);
    } else if constexpr (Code == ic_mod) {
        Divide<true, Modifier>(ParaStep);
    } else if constexpr (Code == ic_jmp) {
        ParaStep.mReport.Sample(ParaStep.mX);
        ParaStep.Jump();
    } else if constexpr (Code == ic_jmz) {
        JumpIf<true, Modifier>(ParaStep);
    } else if constexpr (Code == ic_jmn) {
        JumpIf<false, Modifier>(ParaStep);
    } else if constexpr (Code == ic_djn) {
        Djn<Modifier>(ParaStep);
    } else if constexpr (Code == ic_spl) {
        Spl(ParaStep);
    } else if constexpr (Code == ic_slt) {
        Compare<cmp_slt, Modifier>(ParaStep);
    } else if constexpr (Code == ic_seq) {
        Compare<cmp_seq, Modifier>(ParaStep);
    } else if constexpr (Code == ic_sne) {
        Compare<cmp_sne, Modifier>(ParaStep);
    } else if constexpr (Code == ic_nop) {
        ParaStep.mReport.SampleExactly(0.0);
        ParaStep.Continue();
    } else if constexpr (Code == ic_ldp) {
        Ldp<Modifier>(ParaStep);
    } else {
        Stp<Modifier>(ParaStep);
    }
}

// The marks an operation leaves before it runs, by opcode alone (X the A pointer, W
// the B pointer); written whatever the operation's outcome.
template <typename TMarks>
QUORVANE_INLINE void MarkOperation(unsigned ParaCode, TAddress ParaX, TAddress ParaW,
                                   const TMarks& ParaMarks) {
    switch (ParaCode) {
    case ic_mov:
    case ic_add:
    case ic_sub:
    case ic_mul:
    case ic_div:
    case ic_mod:
    case ic_ldp:
        ParaMarks.Mark(ParaW, scv_cot_written);
        break;
    case ic_jmz:
    case ic_jmn:
        ParaMarks.Mark(ParaW, scv_cot_read);
        break;
    case ic_djn:
        ParaMarks.Mark(ParaW, scv_cot_decrement);
        break;
    case ic_slt:
    case ic_seq:
    case ic_sne:
        ParaMarks.Mark(ParaX, scv_cot_read);
        ParaMarks.Mark(ParaW, scv_cot_read);
        break;
    case ic_stp:
        ParaMarks.Mark(ParaX, scv_cot_read);
        break;
    default: // DAT, JMP, SPL, NOP and the illegal codes 18..31
        break;
    }
}

// The operation stage of one opcode and modifier, its marks first: ParaA and ParaB
// are the A and B registers, or the cells themselves when nothing changes them before
// the operation; either way they are read before the operation writes anything. An
// opcode of 18..31 or a modifier of 27..31 is a no-operation that continues without
// a sample; an illegal modifier still marks by its opcode. True when the operation
// ended the warrior's last process, which only DAT, DIV and MOD can.
template <unsigned Code, unsigned Modifier, bool Reporting>
QUORVANE_INLINE bool Operate(const TStepContext& ParaContext, const TStepWarrior& ParaWarrior,
                             const TReport<Reporting>& ParaReport, TAddress ParaPC, TAddress ParaX,
                             TAddress ParaW, const Tinstruction& ParaA, const Tinstruction& ParaB) {
    const TOperation<Reporting> step{ParaContext.mCore,
                                     ParaContext.mCoreSize,
                                     ParaContext,
                                     ParaWarrior,
                                     ParaReport,
                                     ParaPC,
                                     ParaX,
                                     ParaW,
                                     ParaA,
                                     ParaB};
    MarkOperation(Code, ParaX, ParaW, ParaReport);
    if constexpr (IsLegal(Code, Modifier)) {
        Perform<Code, Modifier>(step);
        if constexpr (Code == ic_dat || Code == ic_div || Code == ic_mod)
            return ParaWarrior.mQueue->Processes() == 0;
    } else {
        step.Continue();
    }
    return false;
}

#undef QUORVANE_INLINE

} // namespace executor
