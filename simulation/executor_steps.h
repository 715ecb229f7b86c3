#pragma once

// The executor's steps, as tables of functions made from the helpers of
// executor_operations.h.
//
// The unmetered loop takes the process at the head of the warrior's queue, looks the
// packed word of the cell it executes up in a table of 65536 steps, and calls the one
// it finds: one jump per instruction, to a step made for that opcode, modifier and
// pair of modes, which evaluates both operands, performs the operation and says where
// the process goes on, or that it ends. Modifiers that behave alike for an opcode
// share one step; the twenty extended modifiers, rare in practice, get one step per
// opcode and modifier that evaluates the modes it finds.
//
// The gated step evaluates the operands one action at a time itself and then calls
// the operation of the instruction's opcode and modifier from a table of 1024.

#include "simulation/executor_operations.h"

#include <cstdint>

// One step of the process at ParaPC, already taken from the warrior's queue; true when
// it ended the warrior's last process.
using TStepHandler = bool (*)(const TStepContext& ParaContext, const TStepWarrior& ParaWarrior,
                              TAddress ParaPC);

// The steps by packed word, with marks and samples or without.
const TStepHandler* StepHandlers(bool ParaReporting);

// What the gated step hands its operation: the program counter, the A and B pointers
// and copies of the cells they designated when evaluated.
struct TGatedOperands {
    TAddress mPC;
    TAddress mX;
    TAddress mW;
    Tinstruction mA;
    Tinstruction mB;
};

using TOperationHandler = void (*)(const TStepContext& ParaContext, const TStepWarrior& ParaWarrior,
                                   const TGatedOperands& ParaOperands);

// The operations by dispatch key (opcode * 32 + modifier), with marks and samples.
const TOperationHandler* OperationHandlers();
