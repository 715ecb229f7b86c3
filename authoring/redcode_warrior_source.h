#pragma once

// A binary warrior file written back as Redcode: its name, author, PIN, start and
// instructions, one a line, so that the list can take a warrior it has only in
// binary form, show it in an editor and compile it as any other source. Numbers stay
// as the file holds them; the core folds them in as it folds every warrior's.

#include <string>

class TRedcodeWarrior;

std::string RedcodeSourceOfWarrior(const TRedcodeWarrior& ParaWarrior);

// Reads ParaFileName as a binary warrior file: true only when the whole file is one
// warrior (nothing left over but a PIN), so that a text or any other file is not taken
// for one.
bool LoadWholeWarriorFile(const std::string& ParaFileName, TRedcodeWarrior& ParaWarrior);
