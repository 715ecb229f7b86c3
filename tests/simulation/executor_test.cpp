// One executor step at a time: set up a few cells, run the process at PC, then
// compare the cells, the queue, the P-space, the audio sample and the marks.

#include "simulator_test_support.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using namespace simulator_test;

namespace {

constexpr int PC = 100;
constexpr double Untouched = 123.0; // the audio slot's value before the step

struct TCellAt {
    int mCell;
    Tinstruction mValue;
};

struct TMarkAt {
    int mCell;
    TSimulatorCoreVisualizerCellOperationType mType;
};

struct TExecutorCase {
    const char* mName;
    std::vector<TCellAt> mCells; // the cell at PC included
    std::vector<TCellAt> mExpectedCells;
    std::vector<int> mExpectedQueue;
    std::optional<double> mExpectedSample; // nullopt: the slot keeps its value
    std::vector<std::pair<int, int>> mPSpaceBefore = {};
    std::vector<std::pair<int, int>> mPSpaceAfter = {};
    std::vector<TMarkAt> mExpectedMarks = {};
    int mPC = PC;
};

// A failing case names itself, instead of printing its bytes.
void PrintTo(const TExecutorCase& ParaCase, std::ostream* ParaStream) {
    *ParaStream << ParaCase.mName;
}

// An instruction at PC whose A operand is $1 (X = PC + 1) and B operand $2 (W = PC + 2).
Tinstruction Op(TInstructionCode ParaCode, TInstructionModifier ParaModifier) {
    return Cell(ParaCode, ParaModifier, ia_direct, 1, ia_direct, 2);
}

// ... and one with A operand $5, so that a jump (to PC + 5) is told from a continue.
Tinstruction JumpOp(TInstructionCode ParaCode, TInstructionModifier ParaModifier) {
    return Cell(ParaCode, ParaModifier, ia_direct, 5, ia_direct, 2);
}

Tinstruction WithCode(Tinstruction ParaCell, unsigned ParaCode) {
    ParaCell.SetCode(ParaCode);
    return ParaCell;
}

// A simulator and one process queue, to run single steps on.
class ExecutorRig {
protected:
    ExecutorRig() {
        mQueue.SetMaxProcesses(8);
        mPSpace.assign(500, 0);
        mRig.mSimulator->SetCurrentWarriorIndex(1);
    }

    void Put(int ParaCell, const Tinstruction& ParaValue) {
        mRig.mSimulator->SetCoreInstruction(ParaCell, ParaValue);
    }
    Tinstruction At(int ParaCell) const { return mRig.mSimulator->GetCoreInstruction(ParaCell); }

    void Step(int ParaPC) {
        mQueue.EnQueue(static_cast<std::uint16_t>(ParaPC));
        mRig.mSimulator->ExecuteInstruction(mQueue, mPSpace, mSample);
    }

    std::vector<int> Drain() {
        std::vector<int> addresses;
        std::uint16_t address = 0;
        while (mQueue.DeQueue(address))
            addresses.push_back(address);
        return addresses;
    }

    TSimulatorRig mRig;
    TSimulatorProcessQueue mQueue;
    TPSpaceArray mPSpace;
    double mSample = Untouched;
};

// Every case runs twice: with the action throttle disabled, when the step takes
// operands that change no cell straight from the core, and with it metering, when
// each operand passes its own gate and the registers are copies.
enum TActionMetering : bool { am_off, am_on };

class ExecutorTest : public ExecutorRig,
                     public testing::TestWithParam<std::tuple<TExecutorCase, TActionMetering>> {
protected:
    ExecutorTest() {
        if (std::get<1>(GetParam()) == am_on)
            MeterWithoutWaiting(mRig.mSimulator->ActionThrottle());
    }
};

// The case's name, and whether the actions were metered.
std::string
CaseName(const testing::TestParamInfo<std::tuple<TExecutorCase, TActionMetering>>& ParaInfo) {
    return std::string(std::get<0>(ParaInfo.param).mName) +
           (std::get<1>(ParaInfo.param) == am_on ? "_ActionsMetered" : "");
}

#define QUORVANE_EXECUTOR_CASES(Name, Cases)                                                       \
    INSTANTIATE_TEST_SUITE_P(                                                                      \
        Name, ExecutorTest,                                                                        \
        testing::Combine(testing::ValuesIn(Cases), testing::Values(am_off, am_on)), CaseName)

TEST_P(ExecutorTest, OneStep) {
    const TExecutorCase& c = std::get<0>(GetParam());
    for (const TCellAt& cell : c.mCells)
        Put(cell.mCell, cell.mValue);
    for (auto [index, value] : c.mPSpaceBefore)
        mPSpace[static_cast<std::size_t>(index)] = static_cast<std::uint16_t>(value);

    Step(c.mPC);

    for (const TCellAt& cell : c.mExpectedCells) {
        const Tinstruction actual = At(cell.mCell);
        EXPECT_EQ(actual.mValueA, cell.mValue.mValueA) << "A-number of cell " << cell.mCell;
        EXPECT_EQ(actual.mValueB, cell.mValue.mValueB) << "B-number of cell " << cell.mCell;
        EXPECT_EQ(actual.mCompressed, cell.mValue.mCompressed) << "codes of cell " << cell.mCell;
    }
    EXPECT_EQ(Drain(), c.mExpectedQueue);
    EXPECT_DOUBLE_EQ(mSample, c.mExpectedSample.value_or(Untouched));
    for (auto [index, value] : c.mPSpaceAfter)
        EXPECT_EQ(mPSpace[static_cast<std::size_t>(index)], value) << "P-space cell " << index;
    for (const TMarkAt& mark : c.mExpectedMarks) {
        EXPECT_EQ(mRig.mVisualizer.CellOperationType(mark.mCell), mark.mType)
            << "mark of cell " << mark.mCell;
        EXPECT_EQ(mRig.mVisualizer.CellWarriorIndex(mark.mCell), 1) << "owner of " << mark.mCell;
    }
}

const TExecutorCase ArithmeticCases[] = {
    {"AddAWraps",
     {{PC, Op(ic_add, im_a)}, {101, Data(7999, 0)}, {102, Data(2, 0)}},
     {{102, Data(1, 0)}},
     {101},
     Sample(1)},
    {"AddBA",
     {{PC, Op(ic_add, im_ba)}, {101, Data(0, 5)}, {102, Data(10, 0)}},
     {{102, Data(15, 0)}},
     {101},
     Sample(15)},
    {"SubABWraps",
     {{PC, Op(ic_sub, im_ab)}, {101, Data(5, 0)}, {102, Data(0, 3)}},
     {{102, Data(0, 7998)}},
     {101},
     Sample(7998)},
    {"MulFSoundsAnd",
     {{PC, Op(ic_mul, im_f)}, {101, Data(3, 7000)}, {102, Data(4000, 2)}},
     {{102, Data(4000, 6000)}},
     {101},
     Sample(4000 & 6000)},
    {"AddXSoundsXor",
     {{PC, Op(ic_add, im_x)}, {101, Data(1, 2)}, {102, Data(10, 20)}},
     {{102, Data(12, 21)}},
     {101},
     Sample(12 ^ 21)},
    {"AddIActsAsF",
     {{PC, Op(ic_add, im_i)}, {101, Data(1, 2)}, {102, Data(10, 20)}},
     {{102, Data(11, 22)}},
     {101},
     Sample(11 & 22)},
    {"MovACNumberIntoOpcode",
     {{PC, Op(ic_mov, im_ac)}, {101, Data(20, 0)}, {102, Data(7, 8)}},
     {{102, Cell(ic_add, im_f, ia_direct, 7, ia_direct, 8)}},
     {101},
     std::nullopt},
    {"SubCWrapsOpcode",
     {{PC, Op(ic_sub, im_c)},
      {101, WithCode(Data(0, 0), ic_div)},
      {102, WithCode(Data(1, 2), ic_sub)}},
     {{102, WithCode(Data(1, 2), ic_ldp)}},
     {101},
     std::nullopt},
    {"MovYBModeIntoNumber",
     {{PC, Op(ic_mov, im_yb)},
      {101, Cell(ic_dat, im_f, ia_b_indirect, 0, ia_direct, 0)},
      {102, Data(0, 0)}},
     {{102, Data(0, 2)}},
     {101},
     std::nullopt},
    {"MulAZNumberIntoModeWraps",
     {{PC, Op(ic_mul, im_az)},
      {101, Data(3, 0)},
      {102, Cell(ic_dat, im_f, ia_direct, 0, ia_b_predecrement, 0)}},
     {{102, Data(0, 0)}}, // 3 * mode 3 = 9, reduced to mode 1 ("$")
     {101},
     std::nullopt},
    {"MovICopiesTheWholeCell",
     {{PC, Op(ic_mov, im_i)}, {101, Cell(ic_add, im_ab, ia_immediate, 5, ia_b_indirect, 6)}},
     {{102, Cell(ic_add, im_ab, ia_immediate, 5, ia_b_indirect, 6)}},
     {101},
     ((2.0 + 1.0) / 18.0 - 0.5) * 2.0},
    {"ImmediateAOperandIsTheInstructionItself",
     {{PC, Cell(ic_mov, im_ab, ia_immediate, 7, ia_direct, 2)}},
     {{102, Data(0, 7)}},
     {101},
     Sample(7)},
};
QUORVANE_EXECUTOR_CASES(Arithmetic, ArithmeticCases);

const TExecutorCase DivisionCases[] = {
    {"DivFDividesWhatItCanThenDies",
     {{PC, Op(ic_div, im_f)}, {101, Data(0, 4)}, {102, Data(9, 9)}},
     {{102, Data(9, 2)}},
     {},
     Sample(2)},
    {"DivXDividesWhatItCanThenDies",
     {{PC, Op(ic_div, im_x)}, {101, Data(0, 4)}, {102, Data(9, 9)}},
     {{102, Data(2, 9)}},
     {},
     Sample(2)},
    {"ModXSoundsOnlyWhenBothPairsRan",
     {{PC, Op(ic_mod, im_x)}, {101, Data(0, 4)}, {102, Data(9, 9)}},
     {{102, Data(1, 9)}},
     {},
     0.0},
    {"ModFBothPairs",
     {{PC, Op(ic_mod, im_f)}, {101, Data(4, 5)}, {102, Data(9, 7)}},
     {{102, Data(1, 2)}},
     {101},
     Sample(1 & 2)},
    {"DivAByZeroWritesNothing",
     {{PC, Op(ic_div, im_a)}, {101, Data(0, 4)}, {102, Data(9, 9)}},
     {{102, Data(9, 9)}},
     {},
     0.0,
     {},
     {},
     {{102, scv_cot_written}}},
    {"DivBA",
     {{PC, Op(ic_div, im_ba)}, {101, Data(0, 4)}, {102, Data(9, 9)}},
     {{102, Data(2, 9)}},
     {101},
     Sample(2)},
    {"DivCAExtendedHasNoSample",
     {{PC, Op(ic_div, im_ca)}, {101, WithCode(Data(0, 0), ic_mul)}, {102, Data(9, 9)}},
     {{102, Data(2, 9)}},
     {101},
     std::nullopt},
    {"DivCAByDatDiesWithoutSample",
     {{PC, Op(ic_div, im_ca)}, {101, Data(0, 0)}, {102, Data(9, 9)}},
     {{102, Data(9, 9)}},
     {},
     std::nullopt},
};
QUORVANE_EXECUTOR_CASES(Division, DivisionCases);

const TExecutorCase ControlCases[] = {
    {"DatDies", {{PC, Data(0, 0)}}, {}, {}, 0.0},
    {"NopContinues", {{PC, Op(ic_nop, im_f)}}, {}, {101}, 0.0},
    {"IllegalModifierIsANoOperation",
     {{PC,
       [] {
           Tinstruction c;
           c.xSet(ic_mov, 30, 1, 1, 1, 2);
           return c;
       }()},
      {101, Data(5, 5)}},
     {{102, Data(0, 0)}},
     {101},
     std::nullopt},
    {"IllegalOpcodeIsANoOperation",
     {{PC,
       [] {
           Tinstruction c;
           c.xSet(20, im_f, 1, 1, 1, 2);
           return c;
       }()}},
     {},
     {101},
     std::nullopt,
     {},
     {},
     {{PC, scv_cot_executed}}},
    {"JmpFromTheLastCellWraps",
     {{7999, Cell(ic_jmp, im_b, ia_direct, 1, ia_direct, 0)}},
     {},
     {0},
     Sample(0),
     {},
     {},
     {},
     7999},
    {"SplQueuesNextThenTarget", {{PC, JumpOp(ic_spl, im_b)}}, {}, {101, 105}, Sample(105 | 101)},
    {"JmzFJumpsWhenBothAreZero",
     {{PC, JumpOp(ic_jmz, im_f)}, {102, Data(0, 0)}},
     {},
     {105},
     Sample(105),
     {},
     {},
     {{102, scv_cot_read}}},
    {"JmzFFallsThroughWhenEitherIsNot",
     {{PC, JumpOp(ic_jmz, im_f)}, {102, Data(0, 1)}},
     {},
     {101},
     0.0},
    {"JmnFJumpsWhenEitherIsNotZero",
     {{PC, JumpOp(ic_jmn, im_f)}, {102, Data(0, 1)}},
     {},
     {105},
     Sample(105)},
    {"JmnAFallsThroughOnZero", {{PC, JumpOp(ic_jmn, im_a)}, {102, Data(0, 1)}}, {}, {101}, 0.0},
    {"JmzCTestsTheOpcodeWithoutSample",
     {{PC, JumpOp(ic_jmz, im_c)}, {102, Data(3, 3)}},
     {},
     {105},
     std::nullopt},
    {"DjnBFallsThroughFromOne",
     {{PC, JumpOp(ic_djn, im_b)}, {102, Data(0, 1)}},
     {{102, Data(0, 0)}},
     {101},
     Sample(0),
     {},
     {},
     {{102, scv_cot_decrement}}},
    {"DjnBJumpsFromZero",
     {{PC, JumpOp(ic_djn, im_b)}, {102, Data(0, 0)}},
     {{102, Data(0, 7999)}},
     {105},
     Sample(105)},
    {"DjnFDecrementsBoth",
     {{PC, JumpOp(ic_djn, im_f)}, {102, Data(1, 1)}},
     {{102, Data(0, 0)}},
     {101},
     Sample(0)},
    {"DjnCWrapsDatToStpAndJumps",
     {{PC, JumpOp(ic_djn, im_c)}, {102, Data(3, 4)}},
     {{102, WithCode(Data(3, 4), ic_stp)}},
     {105},
     std::nullopt},
    {"SeqIFalseWhenOnlyTheBModeDiffers",
     {{PC, Op(ic_seq, im_i)},
      {101, Data(3, 4)},
      {102, Cell(ic_dat, im_f, ia_direct, 3, ia_immediate, 4)}},
     {},
     {101},
     0.0,
     {},
     {},
     {{101, scv_cot_read}, {102, scv_cot_read}}},
    {"SneISkipsWhenOnlyTheBModeDiffers",
     {{PC, Op(ic_sne, im_i)},
      {101, Data(3, 4)},
      {102, Cell(ic_dat, im_f, ia_direct, 3, ia_immediate, 4)}},
     {},
     {102},
     Sample(102)},
    {"SeqASkipsFromTheLastCellsWrapping",
     {{7999, Cell(ic_seq, im_a, ia_direct, 1, ia_direct, 2)}, {0, Data(6, 0)}, {1, Data(6, 1)}},
     {},
     {1},
     Sample(1),
     {},
     {},
     {},
     7999},
    {"SltFNeedsEveryPair",
     {{PC, Op(ic_slt, im_f)}, {101, Data(3, 9)}, {102, Data(4, 9)}},
     {},
     {101},
     0.0},
    {"SltCExtendedHasNoSample",
     {{PC, Op(ic_slt, im_c)}, {101, Data(0, 0)}, {102, WithCode(Data(0, 0), ic_mov)}},
     {},
     {102},
     std::nullopt},
    {"LdpAReadsTheCellModuloPSpaceSize",
     {{PC, Op(ic_ldp, im_a)}, {101, Data(501, 0)}},
     {{102, Data(42, 0)}},
     {101},
     Sample(42),
     {{1, 42}}},
    {"LdpFActsAsB",
     {{PC, Op(ic_ldp, im_f)}, {101, Data(0, 2)}},
     {{102, Data(0, 9)}},
     {101},
     Sample(9),
     {{2, 9}}},
    {"StpABStoresIntoTheCellModuloPSpaceSize",
     {{PC, Op(ic_stp, im_ab)}, {101, Data(77, 0)}, {102, Data(0, 503)}},
     {},
     {101},
     Sample(77),
     {},
     {{3, 77}},
     {{101, scv_cot_read}}},
};
QUORVANE_EXECUTOR_CASES(Control, ControlCases);

// Addressing: the cells JMP reaches through each mode, and the side effects.
const TExecutorCase AddressingCases[] = {
    {"BIndirect",
     {{PC, Cell(ic_jmp, im_b, ia_b_indirect, 5, ia_direct, 0)}, {105, Data(0, 3)}},
     {},
     {108},
     Sample(108)},
    {"BPredecrementFromZeroPointsBeforeTheCell",
     {{PC, Cell(ic_jmp, im_b, ia_b_predecrement, 5, ia_direct, 0)}, {105, Data(0, 0)}},
     {{105, Data(0, 7999)}},
     {104},
     Sample(104),
     {},
     {},
     {{105, scv_cot_decrement}}},
    {"AIndirect",
     {{PC, Cell(ic_jmp, im_b, ia_a_indirect, 5, ia_direct, 0)}, {105, Data(3, 0)}},
     {},
     {108},
     Sample(108)},
    {"APredecrement",
     {{PC, Cell(ic_jmp, im_b, ia_a_predecrement, 5, ia_direct, 0)}, {105, Data(2, 0)}},
     {{105, Data(1, 0)}},
     {106},
     Sample(106),
     {},
     {},
     {{105, scv_cot_decrement}}},
    {"APostincrement",
     {{PC, Cell(ic_jmp, im_b, ia_a_postincrement, 5, ia_direct, 0)}, {105, Data(2, 0)}},
     {{105, Data(3, 0)}},
     {107},
     Sample(107),
     {},
     {},
     {{105, scv_cot_increment}}},
    // ">" through a pointer cell whose B-number is 0 designates that cell: the A
    // register keeps the number before the increment.
    {"BPostincrementOnItsOwnCellCopiesTheOldValue",
     {{PC, Cell(ic_mov, im_b, ia_b_postincrement, 5, ia_direct, 10)},
      {105, Data(0, 0)},
      {110, Data(0, 33)}},
     {{105, Data(0, 1)}, {110, Data(0, 0)}},
     {101},
     Sample(0),
     {},
     {},
     {{105, scv_cot_increment}, {110, scv_cot_written}, {PC, scv_cot_executed}}},
    // Both operands ">" through cell 105: B sees the number A already raised.
    {"TwoPostincrementsThroughOneCell",
     {{PC, Cell(ic_mov, im_i, ia_b_postincrement, 5, ia_b_postincrement, 5)},
      {105, Data(0, 2)},
      {107, Data(11, 12)},
      {108, Data(0, 0)}},
     {{105, Data(0, 4)}, {107, Data(11, 12)}, {108, Data(11, 12)}},
     {101},
     ((0.0 + 1.0) / 18.0 - 0.5) * 2.0},
    // B evaluates the B-number of the instruction register, not of the core cell
    // that the A operand just changed.
    {"BOperandUsesTheFetchedInstruction",
     {{PC, Cell(ic_mov, im_ab, ia_b_predecrement, 0, ia_direct, 1)}, {101, Data(0, 55)}},
     {{PC, Cell(ic_mov, im_ab, ia_b_predecrement, 0, ia_direct, 0)}, {101, Data(0, 0)}},
     {101},
     Sample(0),
     {},
     {},
     {{PC, scv_cot_decrement}, {101, scv_cot_written}}},
    // SEQ of a cell with itself marks it read once, after the executed mark of PC.
    {"SeqOfOneCellMarksItRead",
     {{PC, Cell(ic_seq, im_a, ia_direct, 0, ia_direct, 0)}},
     {},
     {102},
     Sample(102),
     {},
     {},
     {{PC, scv_cot_read}}},
};
QUORVANE_EXECUTOR_CASES(Addressing, AddressingCases);

// An immediate B operand designates the executing cell as the A operand left it:
// the B register holds a field that the A operand raised through a pointer landing
// on PC, while the instruction register still holds the fetched value.
const TExecutorCase ImmediateBCases[] = {
    // >0 raises PC's own B-number from 78 to 79 and reads cell 178; MOD.B then
    // divides 79, not 78, by that cell's 5.
    {"ModBDividesTheBNumberTheAOperandRaised",
     {{PC, Cell(ic_mod, im_b, ia_b_postincrement, 0, ia_immediate, 78)}, {178, Data(0, 5)}},
     {{PC, Cell(ic_mod, im_b, ia_b_postincrement, 0, ia_immediate, 79 % 5)}},
     {101},
     Sample(79 % 5),
     {},
     {},
     {{PC, scv_cot_written}}},
    // }0 designates PC itself: the A register keeps A-number 0, the B register sees
    // the raised 1, so 0 < 1 skips.
    {"SltAComparesWithTheANumberTheAOperandRaised",
     {{PC, Cell(ic_slt, im_a, ia_a_postincrement, 0, ia_immediate, 0)}},
     {{PC, Cell(ic_slt, im_a, ia_a_postincrement, 1, ia_immediate, 0)}},
     {102},
     Sample(102)},
};
QUORVANE_EXECUTOR_CASES(ImmediateB, ImmediateBCases);

// Both operands on one cell: the operation works on the registers as they were
// before it wrote anything.
const TExecutorCase SharedCellCases[] = {
    {"MovXSwapsTheNumbersOfOneCell",
     {{PC, Cell(ic_mov, im_x, ia_direct, 1, ia_direct, 1)}, {101, Data(3, 7)}},
     {{101, Data(7, 3)}},
     {101},
     Sample(7 ^ 3)},
    {"SubXOfOneCellUsesTheOldNumbers",
     {{PC, Cell(ic_sub, im_x, ia_direct, 1, ia_direct, 1)}, {101, Data(3, 10)}},
     {{101, Data(7993, 7)}},
     {101},
     Sample(7993 ^ 7)},
    // B designates the instruction itself (@1 through a cell holding -1); DJN
    // tests the B register, the value before its own decrement.
    {"DjnTestsTheNumberBeforeDecrementingItsOwnCell",
     {{PC, Cell(ic_djn, im_b, ia_direct, 5, ia_b_indirect, 1)}, {101, Data(0, 7999)}},
     {{PC, Cell(ic_djn, im_b, ia_direct, 5, ia_b_indirect, 0)}},
     {101},
     Sample(0)},
};
QUORVANE_EXECUTOR_CASES(SharedCell, SharedCellCases);

class ExecutorQueueTest : public ExecutorRig, public testing::Test {};

TEST_F(ExecutorQueueTest, SplitWithOneFreePlaceKeepsTheContinuationAndLosesTheNewProcess) {
    mQueue.SetMaxProcesses(2);
    Put(PC, JumpOp(ic_spl, im_b));
    mQueue.EnQueue(PC);
    mQueue.EnQueue(7); // another process: once PC is taken, one place is left
    mRig.mSimulator->ExecuteInstruction(mQueue, mPSpace, mSample);
    EXPECT_EQ(Drain(), (std::vector<int>{7, 101}));
    EXPECT_DOUBLE_EQ(mSample, Sample(105 | 101));
}

TEST_F(ExecutorQueueTest, EmptyQueueDoesNothing) {
    Put(PC, Data(0, 0));
    mRig.mSimulator->ExecuteInstruction(mQueue, mPSpace, mSample);
    EXPECT_EQ(mSample, Untouched);
    EXPECT_EQ(mRig.mVisualizer.CellOperationType(PC), scv_cot_none);
}

} // namespace
