/*
 * Keeps a per-run results file so that an interrupted optimisation can resume. Open locks the
 * file, then either starts it with a heading, the run's facts and its seed, or reads an existing
 * file. When reading, it checks that the file belongs to the same run and loads its result lines
 * into a record. After Open, Append adds one flushed line per battle through the same stream. The
 * descriptor holding the lock stays open until the object is destroyed. Fingerprint produces the
 * hashes used in the run's facts.
 */
#include "battle/optimizer_results_file.h"

#include "core/blocking_file.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sstream>
#include <sys/file.h>
#include <system_error>
#include <unistd.h>

namespace {

// The heading must match the first line exactly, trailing number included; any other first line is
// refused.
const std::string FileHeading = "quorvane-battle optimisation results 1";

bool ParseResultLine(const std::string& ParaLine, TOptimizerWorkKey& ParaKey,
                     TOptimizerWorkResult& ParaResult) {
    std::istringstream fields(ParaLine);
    std::string word;
    int pspace = 0;
    // Reading stops at the first field that fails and leaves the stream failed, which the return
    // checks. For example, "result 3 0 40 20 35 10 5 1" reads as candidate 3 against opponent 0:
    // first round 40, 20 rounds, 35 points, 10 wins, 5 ties, and P-space read.
    fields >> word >> ParaKey.mCandidate >> ParaKey.mOpponent >> ParaKey.mFirstRound >>
        ParaKey.mRounds >> ParaResult.mTally.mPoints >> ParaResult.mTally.mWins >>
        ParaResult.mTally.mTies >> pspace;
    ParaResult.mPSpaceRead = pspace != 0;
    std::string rest;
    // The extra read must fail, so any trailing field refuses the line.
    return word == "result" && fields && !(fields >> rest) && ParaKey.mFirstRound >= 0 &&
           ParaKey.mRounds > 0 && (pspace == 0 || pspace == 1);
}

// Whether a battle of ParaRounds rounds can have given these tallies: none negative,
// no more wins and ties than rounds, at most 3 points a round (the most any scoring
// gives one warrior of two).
bool TalliesFitTheRounds(const TOptimizerWorkKey& ParaKey, const TOptimizerWorkResult& ParaResult) {
    const TBattleTally& tally = ParaResult.mTally;
    const std::int64_t rounds = ParaKey.mRounds;
    // Wins and ties are summed as 64-bit values. For example, 20 rounds allow at most 20 wins and
    // ties together and at most 60 points.
    return tally.mPoints >= 0 && tally.mWins >= 0 && tally.mTies >= 0 &&
           std::int64_t{tally.mWins} + tally.mTies <= rounds && tally.mPoints <= 3 * rounds;
}

bool ParseSeed(const std::string& ParaText, std::uint64_t& ParaSeed) {
    // from_chars takes only digits here: no sign, space or trailing text. "12x" and an empty
    // string are refused, and so is a value too large for 64 bits.
    const auto [end, error] =
        std::from_chars(ParaText.data(), ParaText.data() + ParaText.size(), ParaSeed);
    return !ParaText.empty() && error == std::errc() && end == ParaText.data() + ParaText.size();
}

// The first fact of ParaExpected that ParaFound lacks, or the first extra one.
std::string FirstDifference(const std::vector<std::string>& ParaFound,
                            const std::vector<std::string>& ParaExpected) {
    // Found {a, b} against expected {a, c} reports it has "b", this run "c". Found {a} against {a,
    // b} reports it lacks "b". Found {a, b, c} against {a, b} reports it has "c". Equal lists give
    // an empty string.
    for (std::size_t i = 0; i < std::max(ParaFound.size(), ParaExpected.size()); ++i) {
        if (i >= ParaFound.size())
            return "it lacks \"" + ParaExpected[i] + "\"";
        if (i >= ParaExpected.size() || ParaFound[i] != ParaExpected[i])
            return "it has \"" + ParaFound[i] + "\"" +
                   (i < ParaExpected.size() ? ", this run \"" + ParaExpected[i] + "\"" : "");
    }
    return {};
}

} // namespace

std::string Fingerprint(std::string_view ParaBytes) {
    std::uint64_t hash = 0xCBF29CE484222325u;
    // Each byte is xored in before the multiply, which is the FNV-1a order. Bytes are taken as
    // unsigned, so chars above 127 hash the same whether char is signed or not.
    for (const char byte : ParaBytes) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 0x100000001B3u;
    }
    char text[17];
    // Sixteen hex digits plus the terminator fill the 17-char buffer exactly.
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

TOptimizerResultsFile::~TOptimizerResultsFile() {
    // Closing the descriptor releases the flock, which lets another run open the file.
    if (mLock >= 0)
        close(mLock);
}

bool TOptimizerResultsFile::LockFile(const std::string& ParaFile, std::string& ParaError) {
    // Because of O_CREAT the file always exists after this call, so Open tells a new file from an
    // old one by its size, not by whether it exists.
    mLock = open(ParaFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (mLock < 0) {
        ParaError = ParaFile + ": cannot open the file: " + std::strerror(errno);
        return false;
    }
    // LOCK_NB makes a second run fail at once instead of waiting, and EWOULDBLOCK tells a held
    // lock apart from other errors. On failure the descriptor is closed and mLock reset, so the
    // destructor does not close it again.
    if (flock(mLock, LOCK_EX | LOCK_NB) != 0) {
        ParaError = errno == EWOULDBLOCK
                        ? ParaFile + ": another run is writing its results there; two runs "
                                     "would tear each other's lines"
                        : ParaFile + ": cannot lock the file: " + std::strerror(errno);
        close(mLock);
        mLock = -1;
        return false;
    }
    return true;
}

bool TOptimizerResultsFile::Open(const std::string& ParaFile,
                                 const std::vector<std::string>& ParaRun,
                                 std::uint64_t ParaCandidates, std::size_t ParaOpponents,
                                 std::optional<std::uint64_t> ParaGivenSeed,
                                 std::uint64_t& ParaSeed, TOptimizerRecord& ParaRecord,
                                 std::string& ParaError) {
    mFile = ParaFile;
    // Checked before LockFile, so such a file is never opened.
    if (NamesABlockingFile(ParaFile)) {
        ParaError = BlockingFileText(ParaFile);
        return false;
    }
    if (!LockFile(ParaFile, ParaError))
        return false;
    std::error_code error;
    // An empty file, such as the one LockFile has just created, is started afresh.
    const bool exists = std::filesystem::exists(ParaFile, error) &&
                        std::filesystem::file_size(ParaFile, error) > 0 && !error;
    if (exists) {
        std::ifstream in(ParaFile, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof()) {
            ParaError = ParaFile + ": cannot read the file";
            return false;
        }
        // A last line without its line break was cut short: it is dropped, and so is
        // its start in the file.
        const std::size_t whole = text.rfind('\n') + 1; // 0 when there is none
        // For example, a file ending in "result 4 1 0 2" with no final line break keeps only the
        // lines before that one. whole is used again later to truncate the file at the same point.
        text.resize(whole);
        std::istringstream lines(text);
        std::string line;
        std::getline(lines, line);
        if (line != FileHeading) {
            ParaError = ParaFile + ": not a results file of quorvane-battle --optimize";
            return false;
        }
        std::vector<std::string> run;
        std::optional<std::uint64_t> seed;
        int number = 1;
        while (std::getline(lines, line)) {
            ++number;
            TOptimizerWorkKey key;
            TOptimizerWorkResult result;
            // Run lines are accepted only before the seed and before any result. Exactly one seed
            // is accepted, and results only after it. Anything else, such as a second seed or a
            // run line after a result, is refused as not a line of a results file.
            if (line.rfind("run ", 0) == 0 && ParaRecord.empty() && !seed) {
                run.push_back(line.substr(4));
            } else if (std::uint64_t value = 0;
                       line.rfind("seed ", 0) == 0 && !seed && ParseSeed(line.substr(5), value)) {
                seed = value;
            } else if (seed && ParseResultLine(line, key, result)) {
                const std::string where = ParaFile + ":" + std::to_string(number) + ": ";
                if (key.mCandidate >= ParaCandidates) {
                    ParaError = where + "candidate " + std::to_string(key.mCandidate) +
                                " does not exist (the ranges make " +
                                std::to_string(ParaCandidates) + ")";
                    return false;
                }
                if (key.mOpponent >= ParaOpponents) {
                    ParaError = where + "opponent " + std::to_string(key.mOpponent) +
                                " does not exist (the sets hold " + std::to_string(ParaOpponents) +
                                ")";
                    return false;
                }
                if (!TalliesFitTheRounds(key, result)) {
                    ParaError = ParaFile + ":" + std::to_string(number) +
                                ": points, wins and ties that " + std::to_string(key.mRounds) +
                                (key.mRounds == 1 ? " round" : " rounds") + " cannot give";
                    return false;
                }
                // A key read twice keeps its later line.
                ParaRecord[key] = result;
            } else {
                ParaError =
                    ParaFile + ":" + std::to_string(number) + ": not a line of a results file";
                return false;
            }
        }
        // Run facts are compared only after the whole file is read, so a malformed line is
        // reported before a mismatched run.
        if (run != ParaRun || !seed) {
            ParaError = ParaFile + " holds the results of another run: " +
                        (seed ? FirstDifference(run, ParaRun) : "it has no seed");
            return false;
        }
        // Without --seed, any stored seed is taken; with it, the stored seed must match. Either
        // way ParaSeed becomes the stored seed.
        if (ParaGivenSeed && *ParaGivenSeed != *seed) {
            ParaError = ParaFile + " holds a run with --seed " + std::to_string(*seed) + ", not " +
                        std::to_string(*ParaGivenSeed);
            return false;
        }
        ParaSeed = *seed;
        // Truncating to whole drops the cut-short last line from the file as well, so the next
        // appended result starts on a fresh line.
        std::filesystem::resize_file(ParaFile, whole, error);
        if (error) {
            ParaError = ParaFile + ": cannot write the file: " + error.message();
            return false;
        }
        mStream.open(ParaFile, std::ios::binary | std::ios::app);
    } else {
        // A new file gets the heading, one "run " line per fact and the caller's ParaSeed. These
        // are flushed at once, so an interruption before the first result still leaves a complete
        // run description.
        mStream.open(ParaFile, std::ios::binary | std::ios::trunc);
        mStream << FileHeading << '\n';
        for (const std::string& fact : ParaRun)
            mStream << "run " << fact << '\n';
        mStream << "seed " << ParaSeed << '\n' << std::flush;
    }
    // Covers both branches: a failed open or heading write leaves the stream failed.
    if (!mStream) {
        ParaError = ParaFile + ": cannot write the file";
        return false;
    }
    return true;
}

bool TOptimizerResultsFile::Append(const TOptimizerWorkKey& ParaKey,
                                   const TOptimizerWorkResult& ParaResult) {
    if (!mStream)
        return false;
    // Each line is flushed as it is written, so a killed run loses at most the line in progress,
    // which Open then drops. The field order must match what ParseResultLine reads.
    mStream << "result " << ParaKey.mCandidate << ' ' << ParaKey.mOpponent << ' '
            << ParaKey.mFirstRound << ' ' << ParaKey.mRounds << ' ' << ParaResult.mTally.mPoints
            << ' ' << ParaResult.mTally.mWins << ' ' << ParaResult.mTally.mTies << ' '
            << (ParaResult.mPSpaceRead ? 1 : 0) << '\n'
            << std::flush;
    // A failed stream stays failed, so every later Append returns false.
    return static_cast<bool>(mStream);
}
