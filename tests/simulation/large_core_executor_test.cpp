// Steps in the cores of more than 32768 cells, where a cell's numbers use all sixteen
// bits: sums that cross 65535, differences below 0, products beyond 32 bits, and
// addresses above 32767 in the process queue, the P-space and the comparisons.

#include "simulator_test_support.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

using namespace simulator_test;

namespace {

struct TCellAt {
    int mCell;
    Tinstruction mValue;
};

struct TLargeCoreCase {
    const char* mName;
    int mCoreSize;
    int mPC;
    std::vector<TCellAt> mCells; // the cell at PC included
    std::vector<TCellAt> mExpectedCells;
    std::vector<int> mExpectedQueue;
    std::vector<std::pair<int, int>> mPSpaceAfter = {};
};

void PrintTo(const TLargeCoreCase& ParaCase, std::ostream* ParaStream) {
    *ParaStream << ParaCase.mName;
}

Tinstruction At(TInstructionCode ParaCode, TInstructionModifier ParaModifier,
                TInstructionAddressing ParaModeA, int ParaA, TInstructionAddressing ParaModeB,
                int ParaB, int ParaCoreSize) {
    return Cell(ParaCode, ParaModifier, ParaModeA, ParaA, ParaModeB, ParaB, ParaCoreSize);
}

Tinstruction Numbers(int ParaA, int ParaB, int ParaCoreSize) {
    return Cell(ic_dat, im_f, ia_direct, ParaA, ia_direct, ParaB, ParaCoreSize);
}

constexpr int Large = 55440;
constexpr int Largest = 65535;

// The instruction at PC has A operand $1 and B operand $2 unless it says otherwise.
Tinstruction Op(TInstructionCode ParaCode, TInstructionModifier ParaModifier, int ParaCoreSize) {
    return At(ParaCode, ParaModifier, ia_direct, 1, ia_direct, 2, ParaCoreSize);
}

const TLargeCoreCase Cases[] = {
    {"AddCrosses65535",
     Large,
     100,
     {{100, Op(ic_add, im_ab, Large)},
      {101, Numbers(55439, 0, Large)},
      {102, Numbers(0, 55439, Large)}},
     {{102, Numbers(0, 55438, Large)}},
     {101}},
    {"AddAtTheLargestCore",
     Largest,
     100,
     {{100, Op(ic_add, im_f, Largest)},
      {101, Numbers(65534, 1, Largest)},
      {102, Numbers(65534, 65534, Largest)}},
     {{102, Numbers(65533, 0, Largest)}},
     {101}},
    {"SubBelowZero",
     Largest,
     100,
     {{100, Op(ic_sub, im_b, Largest)},
      {101, Numbers(0, 65534, Largest)},
      {102, Numbers(0, 0, Largest)}},
     {{102, Numbers(0, 1, Largest)}},
     {101}},
    {"MulBeyond32Bits",
     Largest,
     100,
     {{100, Op(ic_mul, im_x, Largest)},
      {101, Numbers(65534, 40000, Largest)},
      {102, Numbers(65534, 65534, Largest)}},
     {{102, Numbers(40000 * 65534LL % Largest, 1, Largest)}},
     {101}},
    {"MulAtTheLargeCore",
     Large,
     100,
     {{100, Op(ic_mul, im_b, Large)},
      {101, Numbers(0, 55439, Large)},
      {102, Numbers(0, 55439, Large)}},
     {{102, Numbers(0, 1, Large)}},
     {101}},
    {"DivAndModOfLargeNumbers",
     Large,
     100,
     {{100, Op(ic_div, im_f, Large)},
      {101, Numbers(2, 40000, Large)},
      {102, Numbers(55439, 50000, Large)}},
     {{102, Numbers(27719, 1, Large)}},
     {101}},
    {"ModOfLargeNumbers",
     Large,
     100,
     {{100, Op(ic_mod, im_ab, Large)},
      {101, Numbers(40000, 0, Large)},
      {102, Numbers(0, 50000, Large)}},
     {{102, Numbers(0, 10000, Large)}},
     {101}},
    {"SltComparesUnsigned",
     Large,
     100,
     {{100, Op(ic_slt, im_ab, Large)},
      {101, Numbers(40000, 0, Large)},
      {102, Numbers(0, 50000, Large)}},
     {},
     {102}},
    {"SltAtTheTopOfTheCore",
     Largest,
     100,
     {{100, Op(ic_slt, im_a, Largest)},
      {101, Numbers(65534, 0, Largest)},
      {102, Numbers(1, 0, Largest)}},
     {},
     {101}},
    {"JumpFromTheLastCellWrapsToTheFirst",
     Largest,
     65534,
     {{65534, At(ic_jmp, im_b, ia_direct, 1, ia_direct, 0, Largest)}},
     {},
     {0}},
    {"JumpBeyond32767",
     Large,
     40000,
     {{40000, At(ic_jmp, im_b, ia_direct, 10000, ia_direct, 0, Large)}},
     {},
     {50000}},
    {"JumpAcrossTheEnd",
     Large,
     40000,
     {{40000, At(ic_jmp, im_b, ia_direct, 30000, ia_direct, 0, Large)}},
     {},
     {14560}},
    {"SplitQueuesTwoHighAddresses",
     Large,
     55439,
     {{55439, At(ic_spl, im_b, ia_direct, 55000, ia_direct, 0, Large)}},
     {},
     {0, 54999}},
    {"IndirectThroughAHighNumber",
     Large,
     100,
     {{100, At(ic_jmp, im_b, ia_b_indirect, 1, ia_direct, 0, Large)},
      {101, Numbers(0, 55000, Large)}},
     {},
     {(101 + 55000) % Large}},
    {"PredecrementOfZero",
     Largest,
     100,
     {{100, At(ic_jmp, im_b, ia_b_predecrement, 1, ia_direct, 0, Largest)},
      {101, Numbers(0, 0, Largest)}},
     {{101, Numbers(0, 65534, Largest)}},
     {100}},
    {"PostincrementOfTheLastNumber",
     Largest,
     100,
     {{100, At(ic_jmp, im_b, ia_a_postincrement, 1, ia_direct, 0, Largest)},
      {101, Numbers(65534, 0, Largest)}},
     {{101, Numbers(0, 0, Largest)}},
     {100}},
    {"DjnFromZeroJumps",
     Large,
     100,
     {{100, At(ic_djn, im_b, ia_direct, 5, ia_direct, 1, Large)}, {101, Numbers(0, 0, Large)}},
     {{101, Numbers(0, 55439, Large)}},
     {105}},
    {"StpAndLdpKeepLargeValues",
     Large,
     100,
     {{100, At(ic_stp, im_ab, ia_immediate, 50000, ia_immediate, 7, Large)}},
     {},
     {101},
     {{7, 50000}}},
};

class LargeCore : public testing::TestWithParam<TLargeCoreCase> {};

TEST_P(LargeCore, OneStep) {
    const TLargeCoreCase& c = GetParam();
    TSimulatorRig rig(c.mCoreSize);
    TSimulatorProcessQueue queue;
    queue.SetMaxProcesses(8);
    TPSpaceArray pspace(static_cast<std::size_t>(c.mCoreSize / 16), 0);
    double sample = 0.0;
    rig.mSimulator->SetCurrentWarriorIndex(1);
    for (const TCellAt& cell : c.mCells)
        rig.mSimulator->SetCoreInstruction(cell.mCell, cell.mValue);

    queue.EnQueue(static_cast<std::uint16_t>(c.mPC));
    rig.mSimulator->ExecuteInstruction(queue, pspace, sample);

    for (const TCellAt& cell : c.mExpectedCells) {
        const Tinstruction actual = rig.mSimulator->GetCoreInstruction(cell.mCell);
        EXPECT_EQ(actual.mValueA, cell.mValue.mValueA) << "A-number of cell " << cell.mCell;
        EXPECT_EQ(actual.mValueB, cell.mValue.mValueB) << "B-number of cell " << cell.mCell;
    }
    std::vector<int> addresses;
    for (std::uint16_t address = 0; queue.DeQueue(address);)
        addresses.push_back(address);
    EXPECT_EQ(addresses, c.mExpectedQueue);
    for (auto [index, value] : c.mPSpaceAfter)
        EXPECT_EQ(pspace[static_cast<std::size_t>(index)], value) << "P-space cell " << index;
}

INSTANTIATE_TEST_SUITE_P(Steps, LargeCore, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<TLargeCoreCase>& ParaInfo) {
                             return std::string(ParaInfo.param.mName);
                         });

// The warriors' own loop, without reports, on a large core: an imp keeps stepping
// through the addresses above 32767, and a battle of two imps ties.
TEST(LargeCoreBattle, ImpsWalkTheWholeCore) {
    TSimulatorRig rig(Large);
    rig.mSettings.SetMaxRounds(1);
    rig.mSettings.SetMaxCycles(2 * Large);
    TSimulatorWarrior& first =
        rig.AddWarrior({At(ic_mov, im_i, ia_direct, 0, ia_direct, 1, Large)});
    TSimulatorWarrior& second =
        rig.AddWarrior({At(ic_mov, im_i, ia_direct, 0, ia_direct, 1, Large)});
    rig.Run();
    EXPECT_EQ(first.Ties(), 1);
    EXPECT_EQ(second.Ties(), 1);
    EXPECT_EQ(rig.mSimulator->SeriesStatistics().mCycles, 2 * Large);
}

} // namespace
