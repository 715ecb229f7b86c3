#pragma once

// The results file of an optimisation: what the run is (its warrior, ranges,
// opponents, settings and seed), then one line per battle fought, appended as each
// ends. A run interrupted (Ctrl-C, a crash, a machine lost) continues from it
// without fighting again what the file holds; a file of another run is refused.
//
//   quorvane-battle optimisation results 1
//   run KEY VALUE...          (what the run is, one line per fact)
//   seed SEED
//   result CANDIDATE OPPONENT FIRSTROUND ROUNDS POINTS WINS TIES PSPACEREAD

#include "battle/optimizer_search.h"

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

// FNV-1a over ParaBytes, as 16 hexadecimal digits: the fingerprint of a file or a
// warrior in the run's description.
std::string Fingerprint(std::string_view ParaBytes);

class TOptimizerResultsFile {
public:
    TOptimizerResultsFile() = default;
    TOptimizerResultsFile(const TOptimizerResultsFile&) = delete;
    TOptimizerResultsFile& operator=(const TOptimizerResultsFile&) = delete;
    ~TOptimizerResultsFile();

    // Opens ParaFile for the run ParaRun describes (one fact per entry, no line
    // breaks). A file that does not exist (or is empty) is started with the run and
    // ParaSeed. One that holds the same run gives its results to ParaRecord and its
    // seed to ParaSeed; ParaGivenSeed, when set, must be that seed. False, with the
    // reason, when the file holds another run or cannot be read or written. A last
    // line cut short (the run was killed while writing it) is dropped. The file is
    // locked for the object's life: a second run on it is refused, since the lines
    // of two writers would tear each other. A result line whose tallies cannot come
    // from its rounds, or that names a candidate beyond the ParaCandidates of the
    // grid or an opponent beyond the ParaOpponents of the sets, is refused with its
    // line number: such a file was not written by this run.
    bool Open(const std::string& ParaFile, const std::vector<std::string>& ParaRun,
              std::uint64_t ParaCandidates, std::size_t ParaOpponents,
              std::optional<std::uint64_t> ParaGivenSeed, std::uint64_t& ParaSeed,
              TOptimizerRecord& ParaRecord, std::string& ParaError);

    // Appends one result and flushes it. False once a write has failed.
    bool Append(const TOptimizerWorkKey& ParaKey, const TOptimizerWorkResult& ParaResult);

    const std::string& File() const { return mFile; }

private:
    std::string mFile;
    std::ofstream mStream;
    int mLock = -1; // a descriptor of the file, holding its lock

    // Takes the lock on ParaFile (creating it empty when it does not exist); false,
    // with the reason, when another run holds it or the file cannot be opened.
    bool LockFile(const std::string& ParaFile, std::string& ParaError);
};
