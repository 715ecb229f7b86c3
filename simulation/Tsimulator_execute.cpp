// The executor: one step of one process of one warrior (TSimulator::ExecuteInstruction).
//
// A step is fetch, then three actions (addressing A, addressing B, the operation),
// each behind the action throttle's gate. The operation is one switch on the 10-bit
// opcode-and-modifier key; every case is a small template instance, and the twenty
// extended modifiers share the field helpers below (one helper per field letter)
// instead of copies of the arithmetic.

#include "simulation/unit_Tsimulator_version_001.h"

#include "core/unit_TsimulatorWarpAroundFunctions_version_001.h"

#include <array>
#include <cstdint>
#include <utility>

// The step runs a few hundred million times a second; its helpers are tiny and
// must not cost a call each.
#define QUORVANE_INLINE [[gnu::always_inline]] inline

namespace {

// ------------------------------------------------------------------ fields

// The six fields of a cell, by the letters the modifiers use.
enum TField : int { f_a, f_b, f_c, f_m, f_y, f_z };

template <TField F> constexpr bool IsNumberField = F == f_a || F == f_b;

// Reads a field of a core cell or of an instruction register alike.
template <TField F, typename TCell> QUORVANE_INLINE int GetField(const TCell& ParaCell) {
    if constexpr (F == f_a)
        return ParaCell.mValueA;
    else if constexpr (F == f_b)
        return ParaCell.mValueB;
    else if constexpr (F == f_c)
        return ParaCell.mCompressed >> 11;
    else if constexpr (F == f_m)
        return (ParaCell.mCompressed >> 6) & 31;
    else if constexpr (F == f_y)
        return (ParaCell.mCompressed >> 3) & 7;
    else
        return ParaCell.mCompressed & 7;
}

// Stores a value that is already inside the field's domain.
template <TField F> QUORVANE_INLINE void PutField(Tinstruction& ParaCell, int ParaValue) {
    const auto value = static_cast<unsigned>(ParaValue);
    if constexpr (F == f_a)
        ParaCell.mValueA = static_cast<std::int16_t>(ParaValue);
    else if constexpr (F == f_b)
        ParaCell.mValueB = static_cast<std::int16_t>(ParaValue);
    else if constexpr (F == f_c)
        ParaCell.mCompressed = static_cast<std::uint16_t>(
            (ParaCell.mCompressed & InstructionCodeClearMask) | (value << 11));
    else if constexpr (F == f_m)
        ParaCell.mCompressed = static_cast<std::uint16_t>(
            (ParaCell.mCompressed & InstructionModifierClearMask) | (value << 6));
    else if constexpr (F == f_y)
        ParaCell.mCompressed = static_cast<std::uint16_t>(
            (ParaCell.mCompressed & InstructionAddressingAClearMask) | (value << 3));
    else
        ParaCell.mCompressed = static_cast<std::uint16_t>(
            (ParaCell.mCompressed & InstructionAddressingBClearMask) | value);
}

// An instruction register: a copy of a cell, its fields widened to ints so that
// it lives in general registers. A six-byte record gets packed into a vector
// register, or spilled as a whole and read back wider than it was written, which
// defeats store forwarding and stalls the step.
struct TRegister {
    int mValueA;
    int mValueB;
    unsigned mCompressed;

    bool operator==(const TRegister&) const = default;
};

// Room for a copy of a cell, left uninitialised: the step fills it only when
// operand evaluation changes the core, and zeroing it on every step costs stores.
union TCellCopy {
    TCellCopy() {}
    Tinstruction mCell;
};

QUORVANE_INLINE TRegister LoadRegister(const Tinstruction& ParaCell) {
    return {ParaCell.mValueA, ParaCell.mValueB, ParaCell.mCompressed};
}

// The instruction register of a step, every field in a general register. Loaded
// as LoadRegister does, the two numbers travel through a vector register, which
// puts a shuffle between the fetch and the B pointer.
QUORVANE_INLINE TRegister FetchRegister(const Tinstruction& ParaCell) {
    TRegister fetched = LoadRegister(ParaCell);
    asm("" : "+r"(fetched.mValueA), "+r"(fetched.mValueB), "+r"(fetched.mCompressed));
    return fetched;
}

QUORVANE_INLINE void StoreRegister(Tinstruction& ParaCell, const TRegister& ParaRegister) {
    ParaCell.mValueA = static_cast<std::int16_t>(ParaRegister.mValueA);
    ParaCell.mValueB = static_cast<std::int16_t>(ParaRegister.mValueB);
    ParaCell.mCompressed = static_cast<std::uint16_t>(ParaRegister.mCompressed);
}

// Any integer reduced into the field's domain.
template <TField F> QUORVANE_INLINE int ReduceInto(int ParaValue, int ParaCoreSize) {
    if constexpr (IsNumberField<F>)
        return WarpAroundModulus(ParaValue, ParaCoreSize);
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

constexpr TFieldPairs PairsOf(int ParaModifier) {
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

constexpr bool IsStandardModifier(int ParaModifier) {
    return ParaModifier <= im_i;
}

// LDP and STP move one field; .F, .X and .I act as .B for them.
constexpr int SingleFieldModifier(int ParaModifier) {
    return (ParaModifier == im_f || ParaModifier == im_x || ParaModifier == im_i) ? int{im_b}
                                                                                  : ParaModifier;
}

// ------------------------------------------------------------------ one operation

// Where a process goes on after its instruction: nowhere (it dies), PC + 1,
// PC + 2, the A pointer, or PC + 1 and then the A pointer.
enum TContinuation { ct_die, ct_continue, ct_skip, ct_jump, ct_split };

// Writes the visualizer's marks of one warrior's step.
struct TMarker {
    TSimulatorCoreVisualizerCellOwner* mOwnerOfCell;
    TSimulatorCoreVisualizerCellOperationType* mTypeOfCell;
    TSimulatorCoreVisualizerCellOwner mOwner;

    [[gnu::always_inline]] void
    operator()(int ParaCell, TSimulatorCoreVisualizerCellOperationType ParaType) const {
        mOwnerOfCell[ParaCell] = mOwner;
        mTypeOfCell[ParaCell] = ParaType;
    }
};

// Takes the marks of a step and forgets them.
struct TNoMarks {
    void operator()(int, TSimulatorCoreVisualizerCellOperationType) const {}
};

// Stores the step's audio sample in the warrior's signal.
struct TSampleStore {
    double* mSample;

    [[gnu::always_inline]] void operator()(double ParaValue) const { *mSample = ParaValue; }
};

// Takes the step's audio sample and forgets it; the sample's table look-up, its
// only cost, then goes too.
struct TNoSample {
    void operator()(double) const {}
};

// What a step reports besides its effect on the core and the queue: the picture's
// marks and the warrior's audio sample, or, for runs that nobody watches or hears,
// nothing. The operations are written once and report through these; a run without
// reports compiles their calls to nothing.
template <bool Reporting> struct TReport {
    using TMark = TMarker;
    using TSample = TSampleStore;
};
template <> struct TReport<false> {
    using TMark = TNoMarks;
    using TSample = TNoSample;
};

// What operand evaluation hands the operation, and where the operation writes.
template <bool Reporting> struct TOperationStep {
    using TMark = typename TReport<Reporting>::TMark;

    Tinstruction* mCore;
    int mCoreSize;
    // The tables and sizes that only some operations read, through one pointer so
    // that they take no register across the dispatch. Its sample table holds
    // sample(v) for every v a rule can pass (0..2 * CoreSize - 1), worked out once
    // per core size with the exact formula: a division per step is too slow.
    const TSimulator::TStepContext* mContext;
    const TPSpaceAccess* mPSpace;
    [[no_unique_address]] typename TReport<Reporting>::TSample mSample;
    int mPC;
    int mX; // A pointer
    int mW; // B pointer
    // Where the A and B registers are read from once the operation is known: the
    // cells themselves when operand evaluation changed nothing, copies otherwise.
    const Tinstruction* mACell;
    const Tinstruction* mBCell;
    TRegister mA; // A register, loaded by the operation that needs it
    TRegister mB; // B register, likewise
    TContinuation mContinuation = ct_die;
    [[no_unique_address]] TMark mMark;

    [[gnu::always_inline]] Tinstruction& Target() const { return mCore[mW]; }

    [[gnu::always_inline]] double Sample(int ParaValue) const {
        return mContext->mSampleOfValue[ParaValue];
    }
    [[gnu::always_inline]] void SetSample(double ParaValue) const { mSample(ParaValue); }

    [[gnu::always_inline]] int Next() const { return WarpAroundIncrement(mPC, mCoreSize); }
    // PC + 2, reduced by CoreSize (twice only in a one-cell core).
    [[gnu::always_inline]] int AfterNext() const {
        int address = mPC + 2;
        if (address >= mCoreSize)
            address -= mCoreSize;
        if (address >= mCoreSize)
            address -= mCoreSize;
        return address;
    }
    // The operations only name their continuation; the step queues it once after
    // the dispatch, so the queue code is not repeated in every case.
    [[gnu::always_inline]] void Continue() { mContinuation = ct_continue; }
    [[gnu::always_inline]] void Skip() { mContinuation = ct_skip; }
    [[gnu::always_inline]] void Jump() { mContinuation = ct_jump; }
    [[gnu::always_inline]] void Split() { mContinuation = ct_split; }
};

// The sample of MOV.I, ((opcode + 1) / 18 - 0.5) * 2, for every 5-bit opcode.
const std::array<double, 32> SampleOfCode = [] {
    std::array<double, 32> samples{};
    for (std::size_t code = 0; code < samples.size(); ++code)
        samples[code] = ((static_cast<double>(code) + 1.0) / 18.0 - 0.5) * 2.0;
    return samples;
}();

template <int Modifier, typename TStep>
QUORVANE_INLINE void StandardArithmeticSample(const TStep& ParaStep) {
    const Tinstruction& target = ParaStep.Target();
    if constexpr (Modifier == im_a || Modifier == im_ba)
        ParaStep.SetSample(ParaStep.Sample(target.mValueA));
    else if constexpr (Modifier == im_b || Modifier == im_ab)
        ParaStep.SetSample(ParaStep.Sample(target.mValueB));
    else if constexpr (Modifier == im_f || Modifier == im_i)
        ParaStep.SetSample(ParaStep.Sample(target.mValueA & target.mValueB));
    else if constexpr (Modifier == im_x)
        ParaStep.SetSample(ParaStep.Sample(target.mValueA ^ target.mValueB));
}

// MOV of one pair: the target field takes the source field, reduced into its domain.
template <TField S, TField D, typename TStep> QUORVANE_INLINE void MoveField(TStep& ParaStep) {
    const int value = GetField<S>(ParaStep.mA);
    if constexpr (IsNumberField<S> && IsNumberField<D>)
        PutField<D>(ParaStep.Target(), value);
    else
        PutField<D>(ParaStep.Target(), ReduceInto<D>(value, ParaStep.mCoreSize));
}

template <int Modifier, typename TStep> QUORVANE_INLINE void Mov(TStep& ParaStep) {
    if constexpr (Modifier == im_i) {
        StoreRegister(ParaStep.Target(), ParaStep.mA);
        ParaStep.SetSample(SampleOfCode[ParaStep.mA.mCompressed >> 11]);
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
template <TArithmetic Operation, TField S, TField D, typename TStep>
QUORVANE_INLINE void ArithmeticField(TStep& ParaStep) {
    const int source = GetField<S>(ParaStep.mA);
    const int target = GetField<D>(ParaStep.mB);
    const int coreSize = ParaStep.mCoreSize;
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
    } else {
        result = ReduceInto<D>(source * target, coreSize);
    }
    PutField<D>(ParaStep.Target(), result);
}

template <TArithmetic Operation, int Modifier, typename TStep>
QUORVANE_INLINE void Arithmetic(TStep& ParaStep) {
    constexpr TFieldPairs pairs = PairsOf(Modifier);
    ArithmeticField<Operation, pairs.mSource1, pairs.mTarget1>(ParaStep);
    if constexpr (pairs.mCount == 2)
        ArithmeticField<Operation, pairs.mSource2, pairs.mTarget2>(ParaStep);
    StandardArithmeticSample<Modifier>(ParaStep);
    ParaStep.Continue();
}

// DIV or MOD of one pair; false (nothing written) when the divisor is 0.
template <bool Remainder, TField S, TField D, typename TStep>
QUORVANE_INLINE bool DivideField(TStep& ParaStep) {
    const int divisor = GetField<S>(ParaStep.mA);
    if (divisor == 0)
        return false;
    const int dividend = GetField<D>(ParaStep.mB);
    const int result =
        Remainder ? WarpAroundRemainder(dividend, divisor) : WarpAroundQuotient(dividend, divisor);
    PutField<D>(ParaStep.Target(), ReduceInto<D>(result, ParaStep.mCoreSize));
    return true;
}

template <bool Remainder, int Modifier, typename TStep>
QUORVANE_INLINE void Divide(TStep& ParaStep) {
    constexpr TFieldPairs pairs = PairsOf(Modifier);
    const bool first = DivideField<Remainder, pairs.mSource1, pairs.mTarget1>(ParaStep);
    bool second = true;
    if constexpr (pairs.mCount == 2)
        second = DivideField<Remainder, pairs.mSource2, pairs.mTarget2>(ParaStep);
    const Tinstruction& target = ParaStep.Target();
    if constexpr (pairs.mCount == 1 && IsStandardModifier(Modifier)) {
        ParaStep.SetSample(first ? ParaStep.Sample(GetField<pairs.mTarget1>(target)) : 0.0);
    } else if constexpr (pairs.mCount == 2) {
        const bool crosswise = Modifier == im_x;
        const int both =
            crosswise ? (target.mValueA ^ target.mValueB) : (target.mValueA & target.mValueB);
        double sample = 0.0;
        if (first && second)
            sample = ParaStep.Sample(both);
        else if (!(Remainder && crosswise)) // MOD.X sounds only when both pairs ran
            sample = first    ? ParaStep.Sample(GetField<pairs.mTarget1>(target))
                     : second ? ParaStep.Sample(GetField<pairs.mTarget2>(target))
                              : 0.0;
        ParaStep.SetSample(sample);
    }
    if (first && second)
        ParaStep.Continue();
}

// The fields JMZ, JMN and DJN test: the modifier's target letter, or both
// numbers for .F, .X and .I.
template <int Modifier>
constexpr bool TestsBothNumbers = Modifier == im_f || Modifier == im_x || Modifier == im_i;
template <int Modifier> constexpr TField TestedField = PairsOf(Modifier).mTarget1;
template <int Modifier>
constexpr bool TestsNumbers = TestsBothNumbers<Modifier> || IsNumberField<TestedField<Modifier>>;

template <bool JumpIfZero, int Modifier, typename TStep>
QUORVANE_INLINE void JumpIf(TStep& ParaStep) {
    bool jump;
    if constexpr (TestsBothNumbers<Modifier>) {
        const bool bothZero = ParaStep.mB.mValueA == 0 && ParaStep.mB.mValueB == 0;
        jump = JumpIfZero ? bothZero : !bothZero;
    } else {
        const bool zero = GetField<TestedField<Modifier>>(ParaStep.mB) == 0;
        jump = JumpIfZero ? zero : !zero;
    }
    if constexpr (TestsNumbers<Modifier>)
        ParaStep.SetSample(jump ? ParaStep.Sample(ParaStep.mX) : 0.0);
    if (jump)
        ParaStep.Jump();
    else
        ParaStep.Continue();
}

// The field decremented with its domain's wrap (0 becomes the largest value).
template <TField F, typename TCell>
QUORVANE_INLINE int Decremented(const TCell& ParaCell, int ParaCoreSize) {
    const int value = GetField<F>(ParaCell);
    if constexpr (IsNumberField<F>)
        return WarpAroundDecrement(value, ParaCoreSize);
    else
        return ReduceInto<F>(value - 1, ParaCoreSize);
}

template <TField F>
QUORVANE_INLINE void DecrementInPlace(Tinstruction& ParaCell, int ParaCoreSize) {
    PutField<F>(ParaCell, Decremented<F>(ParaCell, ParaCoreSize));
}

template <int Modifier, typename TStep> QUORVANE_INLINE void Djn(TStep& ParaStep) {
    Tinstruction& target = ParaStep.Target();
    const int coreSize = ParaStep.mCoreSize;
    bool jump;
    if constexpr (TestsBothNumbers<Modifier>) {
        DecrementInPlace<f_a>(target, coreSize);
        DecrementInPlace<f_b>(target, coreSize);
        ParaStep.SetSample(ParaStep.Sample(target.mValueA & target.mValueB));
        jump = Decremented<f_a>(ParaStep.mB, coreSize) != 0 ||
               Decremented<f_b>(ParaStep.mB, coreSize) != 0;
    } else {
        constexpr TField field = TestedField<Modifier>;
        DecrementInPlace<field>(target, coreSize);
        if constexpr (IsNumberField<field>)
            ParaStep.SetSample(ParaStep.Sample(GetField<field>(target)));
        jump = Decremented<field>(ParaStep.mB, coreSize) != 0;
    }
    if (jump) {
        if constexpr (TestsNumbers<Modifier>)
            ParaStep.SetSample(ParaStep.Sample(ParaStep.mX));
        ParaStep.Jump();
    } else {
        ParaStep.Continue();
    }
}

template <typename TStep> QUORVANE_INLINE void Spl(TStep& ParaStep) {
    ParaStep.SetSample(ParaStep.Sample(ParaStep.mX | ParaStep.Next()));
    ParaStep.Split();
}

enum TComparison { cmp_slt, cmp_seq, cmp_sne };

template <TComparison Comparison, TField S, TField D, typename TStep>
QUORVANE_INLINE bool ComparePair(const TStep& ParaStep) {
    const int source = GetField<S>(ParaStep.mA);
    const int target = GetField<D>(ParaStep.mB);
    return Comparison == cmp_slt ? source < target : source == target;
}

template <TComparison Comparison, int Modifier, typename TStep>
QUORVANE_INLINE void Compare(TStep& ParaStep) {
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
    if constexpr (IsStandardModifier(Modifier))
        ParaStep.SetSample(condition ? ParaStep.Sample(ParaStep.AfterNext()) : 0.0);
    if (condition)
        ParaStep.Skip();
    else
        ParaStep.Continue();
}

template <int Modifier, typename TStep> QUORVANE_INLINE void Ldp(TStep& ParaStep) {
    constexpr TFieldPairs pairs = PairsOf(SingleFieldModifier(Modifier));
    *ParaStep.mContext->mPSpaceRead = true;
    const int index =
        WarpAroundModulus(GetField<pairs.mSource1>(ParaStep.mA), ParaStep.mContext->mPSpaceSize);
    // A stored value is always a number of this core or a code, so the reduction
    // changes nothing in practice; it keeps the core's numbers in range even for
    // a core smaller than the largest code.
    const int value = ReduceInto<pairs.mTarget1>(
        ParaStep.mPSpace->For(index)[static_cast<std::size_t>(index)], ParaStep.mCoreSize);
    PutField<pairs.mTarget1>(ParaStep.Target(), value);
    if constexpr (IsStandardModifier(Modifier))
        ParaStep.SetSample(ParaStep.Sample(GetField<pairs.mTarget1>(ParaStep.Target())));
    ParaStep.Continue();
}

template <int Modifier, typename TStep> QUORVANE_INLINE void Stp(TStep& ParaStep) {
    constexpr TFieldPairs pairs = PairsOf(SingleFieldModifier(Modifier));
    const int value = GetField<pairs.mSource1>(ParaStep.mA);
    const int index =
        WarpAroundModulus(GetField<pairs.mTarget1>(ParaStep.mB), ParaStep.mContext->mPSpaceSize);
    ParaStep.mPSpace->For(index)[static_cast<std::size_t>(index)] =
        static_cast<std::int16_t>(value);
    if constexpr (IsStandardModifier(Modifier))
        ParaStep.SetSample(ParaStep.Sample(value));
    ParaStep.Continue();
}

template <int Code, int Modifier, typename TStep> QUORVANE_INLINE void Perform(TStep& ParaStep) {
    if constexpr (Code == ic_dat) {
        ParaStep.SetSample(0.0);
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
        ParaStep.SetSample(ParaStep.Sample(ParaStep.mX));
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
        ParaStep.SetSample(0.0);
        ParaStep.Continue();
    } else if constexpr (Code == ic_ldp) {
        Ldp<Modifier>(ParaStep);
    } else {
        Stp<Modifier>(ParaStep);
    }
}

// The marks an operation leaves before it runs, by opcode alone (X the A pointer,
// W the B pointer); written whatever the operation's outcome.
template <typename TMark>
QUORVANE_INLINE void MarkOperation(unsigned ParaCode, int ParaX, int ParaW, const TMark& ParaMark) {
    switch (ParaCode) {
    case ic_mov:
    case ic_add:
    case ic_sub:
    case ic_mul:
    case ic_div:
    case ic_mod:
    case ic_ldp:
        ParaMark(ParaW, scv_cot_written);
        break;
    case ic_jmz:
    case ic_jmn:
        ParaMark(ParaW, scv_cot_read);
        break;
    case ic_djn:
        ParaMark(ParaW, scv_cot_decrement);
        break;
    case ic_slt:
    case ic_seq:
    case ic_sne:
        ParaMark(ParaX, scv_cot_read);
        ParaMark(ParaW, scv_cot_read);
        break;
    case ic_stp:
        ParaMark(ParaX, scv_cot_read);
        break;
    default: // DAT, JMP, SPL, NOP and the illegal codes 18..31
        break;
    }
}

// The operation of one 10-bit key (opcode << 5 | modifier), its marks first. Keys
// with an opcode of 18..31 or a modifier of 27..31 are no-operations that continue
// without a sample; a key with an illegal modifier still marks by its opcode.
template <unsigned Key, typename TStep> QUORVANE_INLINE void PerformKey(TStep& ParaStep) {
    constexpr unsigned code = Key >> 5;
    constexpr unsigned modifier = Key & 31u;
    // Loaded here, before any write of the operation, so that no register is
    // held across the dispatch and only the fields an operation reads are loaded.
    ParaStep.mA = LoadRegister(*ParaStep.mACell);
    ParaStep.mB = LoadRegister(*ParaStep.mBCell);
    MarkOperation(code, ParaStep.mX, ParaStep.mW, ParaStep.mMark);
    if constexpr (code < InstructionCodeTotal && modifier < InstructionModifierTotal)
        Perform<code, modifier>(ParaStep);
    else
        ParaStep.Continue();
}

// The dispatch: one switch over every key, each case its key's operation. Written
// out by the preprocessor, since a switch cannot be generated from a template;
// a table of functions instead would cost a call and a step kept in memory.
#define QUORVANE_CASE(key)                                                                         \
    case key:                                                                                      \
        PerformKey<key>(ParaStep);                                                                 \
        return;
#define QUORVANE_CASES_4(key)                                                                      \
    QUORVANE_CASE(key) QUORVANE_CASE(key + 1) QUORVANE_CASE(key + 2) QUORVANE_CASE(key + 3)
#define QUORVANE_CASES_16(key)                                                                     \
    QUORVANE_CASES_4(key)                                                                          \
    QUORVANE_CASES_4(key + 4) QUORVANE_CASES_4(key + 8) QUORVANE_CASES_4(key + 12)
#define QUORVANE_CASES_64(key)                                                                     \
    QUORVANE_CASES_16(key)                                                                         \
    QUORVANE_CASES_16(key + 16) QUORVANE_CASES_16(key + 32) QUORVANE_CASES_16(key + 48)
#define QUORVANE_CASES_256(key)                                                                    \
    QUORVANE_CASES_64(key)                                                                         \
    QUORVANE_CASES_64(key + 64) QUORVANE_CASES_64(key + 128) QUORVANE_CASES_64(key + 192)

template <typename TStep> QUORVANE_INLINE void PerformOperation(unsigned ParaKey, TStep& ParaStep) {
    switch (ParaKey & 1023u) {
        QUORVANE_CASES_256(0)
        QUORVANE_CASES_256(256)
        QUORVANE_CASES_256(512)
        QUORVANE_CASES_256(768)
    default:
        __builtin_unreachable();
    }
}

#undef QUORVANE_CASES_256
#undef QUORVANE_CASES_64
#undef QUORVANE_CASES_16
#undef QUORVANE_CASES_4
#undef QUORVANE_CASE

} // namespace

// ------------------------------------------------------------------ the step

namespace {

enum TOperand { op_a, op_b };

// Evaluates one operand into its pointer and a copy of the cell it designates,
// with the side effects of the pre- and post-changing modes and their marks, in
// the order that later reads depend on. An immediate A operand copies the
// instruction register; an immediate B operand copies the cell at PC as the A
// operand left it, so that `MOD.B >0, #78` divides the B-number the A operand
// has just raised.
template <TOperand Operand, typename TMark>
QUORVANE_INLINE void EvaluateOperand(Tinstruction* ParaCore, int ParaCoreSize, int ParaPC,
                                     const TRegister& ParaInstruction, unsigned ParaMode,
                                     int ParaNumber, int& ParaPointer, Tinstruction& ParaCopy,
                                     const TMark& ParaMark) {
    const int cell = WarpAroundSum(ParaPC, ParaNumber, ParaCoreSize);
    Tinstruction& pointerCell = ParaCore[cell];
    switch (ParaMode & 7u) {
    case ia_immediate:
        ParaPointer = ParaPC;
        if constexpr (Operand == op_a)
            StoreRegister(ParaCopy, ParaInstruction);
        else
            ParaCopy = ParaCore[ParaPC];
        return;
    case ia_direct:
        ParaPointer = cell;
        ParaCopy = pointerCell;
        return;
    case ia_b_indirect:
        ParaPointer = WarpAroundSum(cell, pointerCell.mValueB, ParaCoreSize);
        ParaCopy = ParaCore[ParaPointer];
        return;
    case ia_b_predecrement: {
        const int field = pointerCell.mValueB;
        ParaPointer = WarpAroundDecrement(WarpAroundSum(cell, field, ParaCoreSize), ParaCoreSize);
        pointerCell.mValueB = WarpAroundDecrement(field, ParaCoreSize);
        ParaMark(cell, scv_cot_decrement);
        ParaCopy = ParaCore[ParaPointer];
        return;
    }
    case ia_b_postincrement: {
        const int field = pointerCell.mValueB;
        ParaPointer = WarpAroundSum(cell, field, ParaCoreSize);
        ParaCopy = ParaCore[ParaPointer];
        pointerCell.mValueB = WarpAroundIncrement(field, ParaCoreSize);
        ParaMark(cell, scv_cot_increment);
        return;
    }
    case ia_a_indirect:
        ParaPointer = WarpAroundSum(cell, pointerCell.mValueA, ParaCoreSize);
        ParaCopy = ParaCore[ParaPointer];
        return;
    case ia_a_predecrement: {
        const int field = pointerCell.mValueA;
        ParaPointer = WarpAroundDecrement(WarpAroundSum(cell, field, ParaCoreSize), ParaCoreSize);
        pointerCell.mValueA = WarpAroundDecrement(field, ParaCoreSize);
        ParaMark(cell, scv_cot_decrement);
        ParaCopy = ParaCore[ParaPointer];
        return;
    }
    case ia_a_postincrement: {
        const int field = pointerCell.mValueA;
        ParaPointer = WarpAroundSum(cell, field, ParaCoreSize);
        ParaCopy = ParaCore[ParaPointer];
        pointerCell.mValueA = WarpAroundIncrement(field, ParaCoreSize);
        ParaMark(cell, scv_cot_increment);
        return;
    }
    default: // the 3-bit mode has no other value; saying so spares a range test
        __builtin_unreachable();
    }
}

// The modes that change no cell: immediate, direct and the two plain indirections.
constexpr bool ChangesNoCell(unsigned ParaMode) {
    return ParaMode == ia_immediate || ParaMode == ia_direct || ParaMode == ia_b_indirect ||
           ParaMode == ia_a_indirect;
}

// Bit (A mode * 8 + B mode) is set when neither mode changes a cell; the low six
// bits of an instruction's code word are exactly that index.
constexpr std::uint64_t UnchangingModePairs = [] {
    std::uint64_t pairs = 0;
    for (unsigned modeA = 0; modeA < 8; ++modeA)
        for (unsigned modeB = 0; modeB < 8; ++modeB)
            if (ChangesNoCell(modeA) && ChangesNoCell(modeB))
                pairs |= std::uint64_t{1} << (modeA * 8 + modeB);
    return pairs;
}();

QUORVANE_INLINE bool OperandsChangeNoCell(unsigned ParaCompressed) {
    return (UnchangingModePairs >> (ParaCompressed & 63u)) & 1u;
}

// The pointer of an operand whose mode changes no cell. Nothing then changes the
// core between the fetch and the operation, so the registers are the cells the
// pointers designate, and no copy is taken.
QUORVANE_INLINE int UnchangingOperandPointer(const Tinstruction* ParaCore, int ParaCoreSize,
                                             int ParaPC, unsigned ParaMode, int ParaNumber) {
    const int cell = WarpAroundSum(ParaPC, ParaNumber, ParaCoreSize);
    // Tests rather than a jump table: the two plain modes cost a compare each.
    if (ParaMode == ia_direct)
        return cell;
    if (ParaMode == ia_immediate)
        return ParaPC;
    const Tinstruction& pointerCell = ParaCore[cell];
    const int field = ParaMode == ia_b_indirect ? pointerCell.mValueB : pointerCell.mValueA;
    return WarpAroundSum(cell, field, ParaCoreSize);
}

// Both operands of an instruction whose mode pair is known at compile time, with
// the effects and the order of the gated step's evaluation: operands that change
// no cell hand the operation the cells themselves, the others copies.
template <unsigned ModePair, typename TStep, typename TMark>
QUORVANE_INLINE void EvaluateOperandsOf(Tinstruction* ParaCore, int ParaCoreSize, int ParaPC,
                                        const TRegister& ParaInstruction, TStep& ParaStep,
                                        Tinstruction& ParaCopyA, Tinstruction& ParaCopyB,
                                        const TMark& ParaMark) {
    constexpr unsigned modeA = ModePair >> 3;
    constexpr unsigned modeB = ModePair & 7u;
    if constexpr (ChangesNoCell(modeA) && ChangesNoCell(modeB)) {
        ParaStep.mX = UnchangingOperandPointer(ParaCore, ParaCoreSize, ParaPC, modeA,
                                               ParaInstruction.mValueA);
        ParaStep.mW = UnchangingOperandPointer(ParaCore, ParaCoreSize, ParaPC, modeB,
                                               ParaInstruction.mValueB);
        ParaStep.mACell = ParaCore + ParaStep.mX;
        ParaStep.mBCell = ParaCore + ParaStep.mW;
    } else {
        EvaluateOperand<op_a>(ParaCore, ParaCoreSize, ParaPC, ParaInstruction, modeA,
                              ParaInstruction.mValueA, ParaStep.mX, ParaCopyA, ParaMark);
        EvaluateOperand<op_b>(ParaCore, ParaCoreSize, ParaPC, ParaInstruction, modeB,
                              ParaInstruction.mValueB, ParaStep.mW, ParaCopyB, ParaMark);
        ParaStep.mACell = &ParaCopyA;
        ParaStep.mBCell = &ParaCopyB;
    }
}

// The ungated step's operands: one jump on the six mode bits, after which no
// branch tests a mode. A mix of modes mispredicts a test per mode far more often
// than one jump.
#define QUORVANE_MODE_CASE(pair)                                                                   \
    case pair:                                                                                     \
        EvaluateOperandsOf<pair>(ParaCore, ParaCoreSize, ParaPC, ParaInstruction, ParaStep,        \
                                 ParaCopyA, ParaCopyB, ParaMark);                                  \
        return;
#define QUORVANE_MODE_CASES_4(pair)                                                                \
    QUORVANE_MODE_CASE(pair)                                                                       \
    QUORVANE_MODE_CASE(pair + 1) QUORVANE_MODE_CASE(pair + 2) QUORVANE_MODE_CASE(pair + 3)
#define QUORVANE_MODE_CASES_16(pair)                                                               \
    QUORVANE_MODE_CASES_4(pair)                                                                    \
    QUORVANE_MODE_CASES_4(pair + 4) QUORVANE_MODE_CASES_4(pair + 8) QUORVANE_MODE_CASES_4(pair + 12)

template <typename TStep, typename TMark>
QUORVANE_INLINE void EvaluateOperands(Tinstruction* ParaCore, int ParaCoreSize, int ParaPC,
                                      const TRegister& ParaInstruction, TStep& ParaStep,
                                      Tinstruction& ParaCopyA, Tinstruction& ParaCopyB,
                                      const TMark& ParaMark) {
    switch (ParaInstruction.mCompressed & 63u) {
        QUORVANE_MODE_CASES_16(0)
        QUORVANE_MODE_CASES_16(16)
        QUORVANE_MODE_CASES_16(32)
        QUORVANE_MODE_CASES_16(48)
    default:
        __builtin_unreachable();
    }
}

#undef QUORVANE_MODE_CASES_16
#undef QUORVANE_MODE_CASES_4
#undef QUORVANE_MODE_CASE

// The marks of a warrior's step, or none.
template <bool Reporting>
QUORVANE_INLINE typename TReport<Reporting>::TMark
MarkerOf(const TSimulator::TStepContext& ParaContext, std::int32_t ParaWarriorIndex) {
    if constexpr (Reporting)
        return {ParaContext.mMarkOwner, ParaContext.mMarkType,
                TSimulatorCoreVisualizerCellOwner{static_cast<std::uint8_t>(ParaWarriorIndex)}};
    else
        return {};
}

// Stores an address at the tail; the caller keeps the count.
QUORVANE_INLINE void StoreAtTail(TSimulatorProcessQueue& ParaQueue, int ParaAddress) {
    ParaQueue.mQueue[static_cast<std::size_t>(ParaQueue.mTail)] =
        static_cast<std::int16_t>(ParaAddress);
    ParaQueue.mTail = ParaQueue.NextIndex(ParaQueue.mTail);
}

// The queue's own EnQueue, on its fields and inlined: the step's continuation is
// the hottest call of the whole simulator.
QUORVANE_INLINE void AddProcess(TSimulatorProcessQueue& ParaQueue, int ParaAddress) {
    if (ParaQueue.mProcesses >= ParaQueue.mMaxProcesses)
        return;
    StoreAtTail(ParaQueue, ParaAddress);
    ++ParaQueue.mProcesses;
}

// Takes the head's address and, in its stead, queues the usual continuation, PC + 1,
// so that a step that continues has nothing left to queue after its operation;
// false when the queue is empty. The count stays: the entry just stored holds the
// taken process's place until the step settles where it really goes on. Only a
// step that no reader can interrupt may leave the queue so.
QUORVANE_INLINE bool TakeProcessAndQueueNext(TSimulatorProcessQueue& ParaQueue, int ParaCoreSize,
                                             std::int16_t& ParaAddress) {
    if (ParaQueue.mProcesses <= 0)
        return false;
    ParaAddress = ParaQueue.mQueue[static_cast<std::size_t>(ParaQueue.mHead)];
    ParaQueue.mHead = ParaQueue.NextIndex(ParaQueue.mHead);
    StoreAtTail(ParaQueue, WarpAroundIncrement(ParaAddress, ParaCoreSize));
    return true;
}

QUORVANE_INLINE std::int32_t LastStoredIndex(const TSimulatorProcessQueue& ParaQueue) {
    return (ParaQueue.mTail == 0 ? ParaQueue.mMaxProcesses : ParaQueue.mTail) - 1;
}

QUORVANE_INLINE void ReplaceLastStored(TSimulatorProcessQueue& ParaQueue, int ParaAddress) {
    ParaQueue.mQueue[static_cast<std::size_t>(LastStoredIndex(ParaQueue))] =
        static_cast<std::int16_t>(ParaAddress);
}

// The same object, but the optimizer no longer knows what its fields held before:
// it reads them afresh instead of keeping them in registers across the dispatch,
// which costs the step more in spilled registers than the reads do.
template <typename T> QUORVANE_INLINE T& ReadAfresh(T& ParaObject) {
    T* object = &ParaObject;
    asm("" : "+r"(object));
    return *object;
}

// Settles where a process taken with TakeProcessAndQueueNext goes on: PC + 1 is
// queued already; any other continuation replaces it, withdraws it, or adds the
// second process of a split (dropped when the queue is full, as ever).
template <typename TStep>
QUORVANE_INLINE void SettleContinuation(TSimulatorProcessQueue& ParaQueue, const TStep& ParaStep) {
    TSimulatorProcessQueue& queue = ReadAfresh(ParaQueue);
    switch (ParaStep.mContinuation) {
    case ct_die:
        queue.mTail = LastStoredIndex(queue);
        --queue.mProcesses;
        break;
    case ct_continue:
        break;
    case ct_skip:
        ReplaceLastStored(queue, ParaStep.AfterNext());
        break;
    case ct_jump:
        ReplaceLastStored(queue, ParaStep.mX);
        break;
    case ct_split:
        AddProcess(queue, ParaStep.mX);
        break;
    }
}

// Queues the continuation of a process taken with DeQueue.
template <typename TStep>
QUORVANE_INLINE void QueueContinuation(TSimulatorProcessQueue& ParaQueue, const TStep& ParaStep) {
    switch (ParaStep.mContinuation) {
    case ct_die:
        break;
    case ct_continue:
        AddProcess(ParaQueue, ParaStep.Next());
        break;
    case ct_skip:
        AddProcess(ParaQueue, ParaStep.AfterNext());
        break;
    case ct_jump:
        AddProcess(ParaQueue, ParaStep.mX);
        break;
    case ct_split:
        AddProcess(ParaQueue, ParaStep.Next());
        AddProcess(ParaQueue, ParaStep.mX);
        break;
    }
}

} // namespace

// A step on a P-space of its own: nothing is shared with another warrior.
void TSimulator::ExecuteInstruction(TSimulatorProcessQueue& ParaQueue, TPSpaceArray& ParaPSpace,
                                    double& ParaAudioSample) {
    const bool lockWasHeld = mWorkerHoldsLock;
    AcquireWorkerLock();
    ExecuteGatedStep(StepContext(), mCurrentWarriorIndex, ParaQueue,
                     TPSpaceAccess{&ParaPSpace, nullptr}, ParaAudioSample);
    if (!lockWasHeld)
        ReleaseWorkerLock();
}

// Called with the worker lock held; returns with it held. Each action passes the
// action gate first; a stop noticed there abandons the step (the process already
// taken off the queue stays lost, the earlier actions' effects stay). Whether the
// action throttle meters is read once per step: a change takes effect at the next.
template <bool Gated, bool Reporting>
void TSimulator::ExecuteStep(const TStepContext& ParaContext, std::int32_t ParaWarriorIndex,
                             TSimulatorProcessQueue& ParaQueue, const TPSpaceAccess& ParaPSpace,
                             double& ParaAudioSample) {
    // A gated step may let a reader in before its operation, so it leaves the queue
    // as it is between steps; an ungated one settles the continuation afterwards.
    std::int16_t programCounter = 0;
    if (!(Gated ? ParaQueue.DeQueue(programCounter)
                : TakeProcessAndQueueNext(ParaQueue, ParaContext.mCoreSize, programCounter)))
        return;
    // The unmetered loop counts its steps a cycle at a time.
    if constexpr (Gated)
        ++mInstructionsExecuted;
    Tinstruction* const core = ParaContext.mCore;
    const int coreSize = ParaContext.mCoreSize;
    const auto mark = MarkerOf<Reporting>(ParaContext, ParaWarriorIndex);

    const int pc = programCounter;
    const TRegister instruction = FetchRegister(core[pc]);
    if constexpr (Gated)
        BeginWatchedStep(ParaWarriorIndex, pc);
    mark(pc, scv_cot_executed);
    TOperationStep<Reporting> step;
    step.mCore = core;
    step.mCoreSize = coreSize;
    step.mPC = pc;
    const unsigned modeA = (instruction.mCompressed >> 3) & 7u;
    const unsigned modeB = instruction.mCompressed & 7u;

    // Operands that change no cell are evaluated together, with no gate between
    // them: their order cannot show, and a disabled throttle's gates would all
    // pass at once. Readers may still take the lock before the step. Past the
    // ungated step's branch, every branch is the gated step's.
    const bool metered = Gated && mActionThrottle.IsEnabled();
    TCellCopy copyA;
    TCellCopy copyB;
    if constexpr (!Gated) {
        EvaluateOperands(core, coreSize, pc, instruction, step, copyA.mCell, copyB.mCell, mark);
    } else if (!metered && OperandsChangeNoCell(instruction.mCompressed)) {
        HandOverLockIfWanted();
        step.mX = UnchangingOperandPointer(core, coreSize, pc, modeA, instruction.mValueA);
        step.mW = UnchangingOperandPointer(core, coreSize, pc, modeB, instruction.mValueB);
        step.mACell = core + step.mX;
        step.mBCell = core + step.mW;
    } else {
        const auto passActionGate = [this, metered] {
            if (metered)
                return WaitAtEnabledGate(mActionThrottle);
            HandOverLockIfWanted();
            return true;
        };
        const auto useAction = [this, metered] {
            if (metered)
                UseEnabledUnit(mActionThrottle);
        };

        if (!passActionGate())
            return;
        EvaluateOperand<op_a>(core, coreSize, pc, instruction, modeA, instruction.mValueA, step.mX,
                              copyA.mCell, mark);
        mStepUnderWay.mPointerA = step.mX;
        mStepUnderWay.mNextAction = sa_addressing_b;
        useAction();

        if (!passActionGate())
            return;
        EvaluateOperand<op_b>(core, coreSize, pc, instruction, modeB, instruction.mValueB, step.mW,
                              copyB.mCell, mark);
        mStepUnderWay.mPointerB = step.mW;
        mStepUnderWay.mNextAction = sa_operation;
        useAction();

        if (!passActionGate())
            return;
        useAction();
        step.mACell = &copyA.mCell;
        step.mBCell = &copyB.mCell;
    }

    step.mContext = &ParaContext;
    step.mPSpace = &ParaPSpace;
    if constexpr (Reporting)
        step.mSample = {&ParaAudioSample};
    step.mMark = mark;
    if constexpr (Gated) {
        mStepUnderWay.mPointerA = step.mX;
        mStepUnderWay.mPointerB = step.mW;
        mStepUnderWay.mNextAction = sa_operation;
    }
    PerformOperation(instruction.mCompressed >> 6, step);
    if constexpr (Gated) {
        QueueContinuation(ParaQueue, step);
        EndWatchedStep();
    } else {
        SettleContinuation(ParaQueue, step);
    }
}

// The gated step, compiled once: every caller but the unmetered loop shares it,
// since each inlined copy of the step carries the whole 1024-way dispatch.
bool TSimulator::ExecuteGatedStep(const TStepContext& ParaContext, std::int32_t ParaWarriorIndex,
                                  TSimulatorProcessQueue& ParaQueue,
                                  const TPSpaceAccess& ParaPSpace, double& ParaAudioSample) {
    mWatchedStepCompleted = false;
    ExecuteStep<true, true>(ParaContext, ParaWarriorIndex, ParaQueue, ParaPSpace, ParaAudioSample);
    return mWatchedStepCompleted && mBreakpointCount.load(std::memory_order_relaxed) > 0 &&
           CheckBreakpoints(mLastWatchedStep);
}

// ------------------------------------------------------------------ the debugger's view

void TSimulator::BeginWatchedStep(std::int32_t ParaWarriorIndex, std::int32_t ParaProgramCounter) {
    const Tinstruction& fetched = mCore[static_cast<std::size_t>(ParaProgramCounter)];
    mStepUnderWay = {ParaWarriorIndex, ParaProgramCounter, fetched, sa_addressing_a, -1, -1, true};
}

// The history holds executed instructions only: a step enters it once complete,
// with the instruction as it was fetched.
void TSimulator::EndWatchedStep() {
    mLastWatchedStep = mStepUnderWay;
    mStepUnderWay.mProgramCounter = -1;
    mWatchedStepCompleted = true;
    mHistory[mHistoryNext] = {mLastWatchedStep.mWarrior, mLastWatchedStep.mProgramCounter,
                              mLastWatchedStep.mInstruction,
                              mCycle.load(std::memory_order_relaxed)};
    mHistoryNext = (mHistoryNext + 1) % HistoryLength;
    mHistoryCount = std::min(mHistoryCount + 1, HistoryLength);
    ++mHistorySerial;
}

namespace {

// Hands the marks a step leaves to a watcher instead of the picture.
template <typename TWatch> struct TWatchingMarker {
    TWatch& mWatch;
    void operator()(int ParaCell, TSimulatorCoreVisualizerCellOperationType ParaType) const {
        mWatch(ParaCell, ParaType);
    }
};

} // namespace

// A step hits a breakpoint on the cell it executed, or on a cell its marks call
// written, incremented or decremented: the same cells the picture shows it changing.
bool TSimulator::CheckBreakpoints(const TStepPreview& ParaStep) {
    const auto coreSize = static_cast<int>(mCore.size());
    if (mBreakpoints.size() != mCore.size())
        return false;
    const int pc = ParaStep.mProgramCounter;
    if (mBreakpoints[static_cast<std::size_t>(pc)] & bk_executed) {
        RecordBreakpointHit(pc, bk_executed, ParaStep);
        return true;
    }
    int writtenCell = -1;
    auto watch = [this, &writtenCell](int ParaCell,
                                      TSimulatorCoreVisualizerCellOperationType ParaType) {
        const bool changes = ParaType == scv_cot_written || ParaType == scv_cot_increment ||
                             ParaType == scv_cot_decrement;
        if (changes && writtenCell < 0 &&
            (mBreakpoints[static_cast<std::size_t>(ParaCell)] & bk_written))
            writtenCell = ParaCell;
    };
    const TWatchingMarker<decltype(watch)> marker{watch};
    const Tinstruction& instruction = ParaStep.mInstruction;
    // Operand evaluation marks the cell its mode increments or decrements.
    for (const auto& [mode, number] : {std::pair{instruction.AddressingA(), instruction.mValueA},
                                       std::pair{instruction.AddressingB(), instruction.mValueB}})
        if (!ChangesNoCell(static_cast<unsigned>(mode)))
            marker(WarpAroundSum(pc, number, coreSize), scv_cot_increment);
    MarkOperation(static_cast<unsigned>(instruction.Code()), ParaStep.mPointerA, ParaStep.mPointerB,
                  marker);
    if (writtenCell < 0)
        return false;
    RecordBreakpointHit(writtenCell, bk_written, ParaStep);
    return true;
}

void TSimulator::RecordBreakpointHit(std::int32_t ParaCell, TBreakpointKind ParaKind,
                                     const TStepPreview& ParaStep) {
    mLastBreakpointHit = {ParaCell, ParaKind, ParaStep.mWarrior, ParaStep.mProgramCounter,
                          mCycle.load(std::memory_order_relaxed)};
    {
        // Cleared here rather than when the worker begins to hold, so that a
        // continue that comes in between is not lost.
        std::lock_guard<std::mutex> lock(mBreakMutex);
        mBreakReleased = false;
    }
    mBreakpointHits.fetch_add(1);
}

void TSimulator::PreviewPointers(TStepPreview& ParaStep) {
    Tinstruction* const core = mCore.data();
    const auto coreSize = static_cast<int>(mCore.size());
    const int pc = ParaStep.mProgramCounter;
    const TRegister instruction = LoadRegister(ParaStep.mInstruction);
    // Evaluation may change the cell each operand points through; both are put back,
    // the later change first, once the pointers are known.
    struct TSavedCell {
        int mCell;
        Tinstruction mContents;
    };
    std::array<TSavedCell, 2> saved{};
    std::size_t savedCount = 0;
    const auto save = [&](unsigned ParaMode, int ParaNumber) {
        if (!ChangesNoCell(ParaMode)) {
            const int cell = WarpAroundSum(pc, ParaNumber, coreSize);
            saved[savedCount++] = {cell, core[cell]};
        }
    };
    const unsigned modeA = (instruction.mCompressed >> 3) & 7u;
    const unsigned modeB = instruction.mCompressed & 7u;
    TCellCopy copy;
    const TNoMarks noMarks;
    if (ParaStep.mNextAction <= sa_addressing_a) {
        save(modeA, instruction.mValueA);
        EvaluateOperand<op_a>(core, coreSize, pc, instruction, modeA, instruction.mValueA,
                              ParaStep.mPointerA, copy.mCell, noMarks);
    }
    if (ParaStep.mNextAction <= sa_addressing_b) {
        save(modeB, instruction.mValueB);
        EvaluateOperand<op_b>(core, coreSize, pc, instruction, modeB, instruction.mValueB,
                              ParaStep.mPointerB, copy.mCell, noMarks);
    }
    while (savedCount > 0) {
        --savedCount;
        core[saved[savedCount].mCell] = saved[savedCount].mContents;
    }
}

// ------------------------------------------------------------------ the cycle

// The usual turns of one cycle, one per warrior, for a cycle that its own gate
// meters while nothing below it does: every lower gate would pass at once, so the
// turns follow each other with no test between them but the stop test and the
// hand-over of the lock to a waiting reader. A stop cuts the cycle short, as it
// does in the metered cycle. The caller publishes the instruction pointers.
void TSimulator::ExecuteUnmeteredTurns(const TStepContext& ParaContext, std::int32_t ParaCycle) {
    const auto cycle = static_cast<std::size_t>(ParaCycle);
    for (std::int32_t i = 0; i < mWarriorCount; ++i) {
        if (StopRequested())
            return;
        TSimulatorWarrior& warrior = *mWarrior[static_cast<std::size_t>(i)];
        mNextWarriorIndex = i;
        if (ExecuteGatedStep(ParaContext, i, warrior.ProcessQueue(), warrior.PSpaceAccess(),
                             warrior.AudioSignal()[cycle])) {
            mNextWarriorIndex = i + 1;
            PublishInstructionPointers(ParaContext.mInstructionPointer);
            HoldAtBreakpoint();
        }
    }
    mNextWarriorIndex = 0;
}

// Whole cycles while nothing below the round meters, each one as the round loop
// would run it: the cycle published, the stop test, the cycle gate (answered from
// its flag), the turns, the count of survivors. Whether a cycle is metered is
// decided at its start; a throttle enabled meanwhile takes hold from the next
// cycle on. A reader is let in between two cycles. A stop is noticed before every
// turn: one between the turns of a cycle cuts the cycle short, and the round then
// ends as the metered loop ends it (normally if that cycle decided it, stopped
// otherwise). The turns of a cycle look at the stop flag alone, one relaxed load
// each; the attention counter is read once a cycle.
//
// One flat loop over the turns, the cycle's bookkeeping done when the turns wrap
// round: a loop over cycles around a loop over warriors made the compiler shuffle
// the whole step's state between registers and memory twice a cycle.
TSimulator::TCyclesResult TSimulator::ExecuteUnmeteredCycles(std::int32_t& ParaCycle) {
    return mReporting ? RunUnmeteredCycles<true>(ParaCycle) : RunUnmeteredCycles<false>(ParaCycle);
}

template <bool Reporting>
TSimulator::TCyclesResult TSimulator::RunUnmeteredCycles(std::int32_t& ParaCycle) {
    const TStepContext context = StepContext();
    const std::int32_t maxCycles = mLimits.mMaxCycles;
    const std::int32_t warriorCount = mWarriorCount;
    TSimulatorWarrior* const* const warriors = mWarrior.data();
    TCyclesResult result = cr_round_over;
    const std::int32_t firstCycle = ParaCycle;
    std::int32_t cycle = firstCycle;
    mNextWarriorIndex = 0;
    // Its steps are not recorded: the history would show a gap as consecutive steps.
    if (cycle < maxCycles && mHistoryCount > 0)
        ClearHistory();
    // Kept up to date turn by turn: a warrior's queue changes only in its own turn,
    // and an empty queue never fills again. Readers see the count only while they
    // hold the lock, so it is published when the loop lets the lock go or ends.
    std::int32_t alive = CountWarriorsAlive();
    const std::int32_t aliveThatEndsTheRound = AliveThatEndsTheRound(warriorCount);
    // Seen as changed at first, so that the first cycle looks at every flag.
    std::uint32_t attentionSeen = mAttention.load(std::memory_order_acquire) - 1;
    // Every warrior alive when a cycle begins takes exactly one step in it, unless a
    // stop cuts the cycle short: counted so, the steps need no count of their own.
    std::int64_t instructions = 0;
    // Publishes the cycle about to run; false when the loop must end before it.
    const auto beginCycle = [&] {
        mCycle.store(cycle, std::memory_order_relaxed);
        if (mAttention.load(std::memory_order_acquire) != attentionSeen) [[unlikely]] {
            // A reader may take the lock here: it sees the figures so far.
            mWarriorsAlive = alive;
            mInstructionsExecuted += std::exchange(instructions, 0);
            if (!AttendToChanges(attentionSeen, result, context.mInstructionPointer))
                return false;
        }
        instructions += alive;
        return true;
    };
    if (cycle < maxCycles && beginCycle()) {
        std::int32_t turn = 0; // the warrior whose turn comes next in this cycle
        for (;;) {
            TSimulatorWarrior& warrior = *warriors[turn];
            TSimulatorProcessQueue& queue = warrior.ProcessQueue();
            const bool hadProcesses = queue.mProcesses > 0;
            if constexpr (Reporting) {
                ExecuteStep<false, true>(context, turn, queue, warrior.PSpaceAccess(),
                                         warrior.AudioSignal()[static_cast<std::size_t>(cycle)]);
            } else {
                double unheard;
                ExecuteStep<false, false>(context, turn, queue, warrior.PSpaceAccess(), unheard);
            }
            if (hadProcesses && queue.mProcesses == 0)
                --alive;
            if (++turn < warriorCount) {
                if (!StopRequested()) [[likely]]
                    continue;
                break; // a stop cuts the cycle short; settled below
            }
            turn = 0;
            ++cycle; // the cycle is complete
            if (alive <= aliveThatEndsTheRound || cycle >= maxCycles || !beginCycle())
                break;
        }
        // Out of the loop, so that the turns carry no state for it: a cycle cut short
        // counts as run, and unless it decided the round the loop ends stopped.
        if (turn != 0) {
            // The warriors whose turns the stop cut off took no step: their queues
            // are still as the cycle found them.
            for (std::int32_t rest = turn; rest < warriorCount; ++rest)
                instructions -= warriors[rest]->ProcessQueue().mProcesses > 0 ? 1 : 0;
            ++cycle;
            if (alive > aliveThatEndsTheRound && cycle < maxCycles) {
                mCycle.store(cycle, std::memory_order_relaxed);
                result = cr_stopped;
            }
        }
    }
    mStatistics.mCycles += cycle - firstCycle;
    mInstructionsExecuted += instructions;
    mWarriorsAlive = alive;
    ParaCycle = cycle;
    PublishInstructionPointers(context.mInstructionPointer);
    return result;
}

// Deals with what moved the attention counter, between two unmetered cycles:
// false, with the reason in ParaResult, when the loop must end; true once a
// waiting reader has had the lock.
bool TSimulator::AttendToChanges(std::uint32_t& ParaSeen, TCyclesResult& ParaResult,
                                 std::int16_t* ParaInstructionPointers) {
    ParaSeen = mAttention.load(std::memory_order_acquire);
    if (StopRequested()) {
        ParaResult = cr_stopped;
        return false;
    }
    if (!CycleLoopIsUnmetered()) {
        ParaResult = cr_metered;
        return false;
    }
    if (mLockRequests.load(std::memory_order_relaxed) != 0) {
        PublishInstructionPointers(ParaInstructionPointers);
        HandOverLock();
        // A reader still waiting (one that came meanwhile or was not the first)
        // keeps the loop looking at the next cycle.
        if (mLockRequests.load(std::memory_order_relaxed) != 0)
            --ParaSeen;
    }
    return true;
}

// Readers see the pointers only while they hold the lock, so the unmetered loop
// publishes them just before it lets the lock go, and when it ends.
void TSimulator::PublishInstructionPointers(std::int16_t* ParaInstructionPointers) {
    for (std::int32_t i = 0; i < mWarriorCount; ++i)
        ParaInstructionPointers[i] =
            mWarrior[static_cast<std::size_t>(i)]->ProcessQueue().GetHead();
}

// One cycle: every working warrior takes its turns, one per pass; with parallel
// execution a warrior has as many turns as it had processes when the cycle began.
void TSimulator::ExecuteCycle(std::int32_t ParaCycle) {
    if (CycleIsUnmetered()) {
        const TStepContext context = StepContext();
        ExecuteUnmeteredTurns(context, ParaCycle);
        PublishInstructionPointers(context.mInstructionPointer);
        return;
    }
    ResetThrottle(mWarriorThrottle);
    const TStepContext context = StepContext();
    const std::int32_t warriorCount = mWarriorCount;
    TSimulatorWarrior* const* const warriors = mWarrior.data();
    std::int32_t passes = 1;
    const bool parallel = mParallelExecution.load(std::memory_order_relaxed);
    for (std::int32_t i = 0; i < warriorCount; ++i) {
        TSimulatorWarrior& warrior = *warriors[i];
        const std::int32_t turns = parallel ? warrior.ProcessQueue().Processes() : 1;
        warrior.SetParallelExecutionCount(turns);
        passes = std::max(passes, turns);
    }
    const auto cycle = static_cast<std::size_t>(ParaCycle);
    for (std::int32_t pass = 0; pass < passes; ++pass) {
        mNextWarriorIndex = 0;
        if (!PassGate(mProcessThrottle))
            return;
        for (std::int32_t i = 0; i < warriorCount; ++i) {
            TSimulatorWarrior& warrior = *warriors[i];
            const std::int32_t turnsLeft = warrior.ParallelExecutionCount();
            if (turnsLeft <= 0)
                continue;
            TSimulatorProcessQueue& queue = warrior.ProcessQueue();
            // A warrior without processes would take a turn that does nothing; one
            // stepped by hand must show a step, so its gate is not passed at all.
            if (queue.Processes() <= 0) {
                warrior.SetParallelExecutionCount(0);
                continue;
            }
            if (StopRequested())
                return;
            mNextWarriorIndex = i;
            if (!PassGate(mWarriorThrottle))
                return;
            mCurrentWarrior = &warrior;
            mCurrentWarriorIndex = i;
            double& audioSample = warrior.AudioSignal()[cycle];
            const bool hit =
                ExecuteGatedStep(context, i, queue, warrior.PSpaceAccess(), audioSample);
            mNextWarriorIndex = i + 1;
            context.mInstructionPointer[i] = queue.GetHead();
            warrior.SetParallelExecutionCount(turnsLeft - 1);
            // The unit is the step's, taken before holding: a grant that ends the hold
            // is for the steps after it.
            UseUnit(mWarriorThrottle);
            if (hit)
                HoldAtBreakpoint();
        }
        UseUnit(mProcessThrottle);
    }
    mNextWarriorIndex = 0;
    // A grant of the rest of the cycle's passes ends with the cycle.
    if (mProcessThrottle.IsEnabled()) {
        ReleaseWorkerLock();
        mProcessThrottle.EndOpenGrant();
        AcquireWorkerLock();
    }
}
