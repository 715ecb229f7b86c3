#include "simulation/executor_steps.h"

#include <algorithm>
#include <array>
#include <utility>

namespace executor {
namespace {

// The stand-in for every illegal opcode (18..31) or modifier (27..31).
constexpr unsigned IllegalCode = 31;

// Whether each pair of modes gets a step of its own. That is what makes the fast loop
// fast, but it is some sixteen thousand functions: a sanitizer or debug build would
// spend the better part of an hour and over 10 GB compiling them, so there every
// opcode and modifier gets one step that evaluates its modes as it runs. Both kinds
// are made from the same helpers and give the same results.
#ifdef QUORVANE_ONE_STEP_FOR_ALL_MODES
constexpr bool StepPerModePair = false;
#else
constexpr bool StepPerModePair = true;
#endif

// A step of one opcode, modifier and pair of modes (A mode * 8 + B mode). The
// operation reads a cell in place of its register when nothing can change that cell
// between the operand's evaluation and the operation: the A register needs a copy
// when its own mode increments after copying or the B operand changes any cell, the
// B register when its mode increments after copying.
template <unsigned Code, unsigned Modifier, unsigned Modes, bool Reporting>
bool Step(const TStepContext& ParaContext, const TStepWarrior& ParaWarrior, TAddress ParaPC) {
    constexpr unsigned modeA = InstructionAddressingAOf(Modes);
    constexpr unsigned modeB = InstructionAddressingBOf(Modes);
    constexpr bool copyA = IsPostIncrement(modeA) || ChangesACell(modeB);
    constexpr bool copyB = IsPostIncrement(modeB);
    Tinstruction* const core = ParaContext.mCore;
    const TAddress coreSize = ParaContext.mCoreSize;
    const Tinstruction instruction = core[ParaPC];
    const TReport<Reporting> report(ParaContext, ParaWarrior);
    report.Mark(ParaPC, scv_cot_executed);
    Tinstruction registerA;
    Tinstruction registerB;
    const TAddress x = EvaluateOperand<op_a, modeA, copyA>(core, coreSize, ParaPC, instruction,
                                                           instruction.mValueA, registerA, report);
    const TAddress w = EvaluateOperand<op_b, modeB, copyB>(core, coreSize, ParaPC, instruction,
                                                           instruction.mValueB, registerB, report);
    return Operate<Code, Modifier>(ParaContext, ParaWarrior, report, ParaPC, x, w,
                                   copyA ? registerA : core[x], copyB ? registerB : core[w]);
}

// A step of one opcode and modifier whatever its modes.
template <unsigned Code, unsigned Modifier, bool Reporting>
bool StepOfAnyModes(const TStepContext& ParaContext, const TStepWarrior& ParaWarrior,
                    TAddress ParaPC) {
    Tinstruction* const core = ParaContext.mCore;
    const TAddress coreSize = ParaContext.mCoreSize;
    const Tinstruction instruction = core[ParaPC];
    const TReport<Reporting> report(ParaContext, ParaWarrior);
    report.Mark(ParaPC, scv_cot_executed);
    Tinstruction registerA;
    Tinstruction registerB;
    const TAddress x =
        EvaluateOperandOfMode<op_a>(instruction.AddressingA(), core, coreSize, ParaPC, instruction,
                                    instruction.mValueA, registerA, report);
    const TAddress w =
        EvaluateOperandOfMode<op_b>(instruction.AddressingB(), core, coreSize, ParaPC, instruction,
                                    instruction.mValueB, registerB, report);
    return Operate<Code, Modifier>(ParaContext, ParaWarrior, report, ParaPC, x, w, registerA,
                                   registerB);
}

// Fills the 64 steps of one opcode and modifier, legal or not, into their place in
// the table of every packed word. The standard modifiers (and what behaves like them)
// get a step per pair of modes. The table is filled by code rather than copied from
// constant tables of steps: a program made position-independent would have every
// entry of those relocated as it starts, which took longer than a short battle.
template <unsigned Code, unsigned Modifier, bool Reporting>
void FillModeSteps(std::array<TStepHandler, 65536>& ParaTable) {
    constexpr bool legal = IsLegal(Code, Modifier);
    constexpr unsigned code = Code < InstructionCodeTotal ? Code : IllegalCode;
    constexpr unsigned modifier = legal ? SameOperationModifier(Code, Modifier) : IllegalCode;
    TStepHandler* const steps = ParaTable.data() + CompressInstruction(Code, Modifier, 0, 0);
    if constexpr (StepPerModePair && IsLegal(code, modifier) && IsStandardModifier(modifier)) {
        [steps]<std::size_t... Modes>(std::index_sequence<Modes...>) {
            ((steps[Modes] = &Step<code, modifier, Modes, Reporting>), ...);
        }
        (std::make_index_sequence<64>{});
    } else {
        std::fill_n(steps, 64, &StepOfAnyModes<code, modifier, Reporting>);
    }
}

template <bool Reporting> void FillStepTable(std::array<TStepHandler, 65536>& ParaTable) {
    []<std::size_t... Keys>(std::array<TStepHandler, 65536> & ParaSteps,
                            std::index_sequence<Keys...>) {
        (FillModeSteps<Keys / 32, Keys % 32, Reporting>(ParaSteps), ...);
    }
    (ParaTable, std::make_index_sequence<1024>{});
}

// Built on first use: a run needs only one of the two tables.
template <bool Reporting> const TStepHandler* StepTable() {
    static std::array<TStepHandler, 65536> table;
    static const bool built = (FillStepTable<Reporting>(table), true);
    static_cast<void>(built);
    return table.data();
}

// The gated step's operation of one opcode and modifier.
template <unsigned Code, unsigned Modifier>
void GatedOperation(const TStepContext& ParaContext, const TStepWarrior& ParaWarrior,
                    const TGatedOperands& ParaOperands) {
    const TReport<true> report(ParaContext, ParaWarrior);
    Operate<Code, Modifier>(ParaContext, ParaWarrior, report, ParaOperands.mPC, ParaOperands.mX,
                            ParaOperands.mW, ParaOperands.mA, ParaOperands.mB);
}

template <unsigned Key> constexpr TOperationHandler GatedOperationOf() {
    constexpr unsigned code = Key / 32;
    constexpr unsigned modifier = Key % 32;
    if constexpr (!IsLegal(code, modifier))
        return &GatedOperation < code < InstructionCodeTotal ? code : IllegalCode, IllegalCode > ;
    else
        return &GatedOperation<code, SameOperationModifier(code, modifier)>;
}

constexpr std::array<TOperationHandler, 1024> GatedOperations =
    []<std::size_t... Keys>(std::index_sequence<Keys...>) {
    return std::array<TOperationHandler, 1024>{GatedOperationOf<Keys>()...};
}
(std::make_index_sequence<1024>{});

} // namespace
} // namespace executor

const TStepHandler* StepHandlers(bool ParaReporting) {
    return ParaReporting ? executor::StepTable<true>() : executor::StepTable<false>();
}

const TOperationHandler* OperationHandlers() {
    return executor::GatedOperations.data();
}
