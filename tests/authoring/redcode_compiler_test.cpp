// The assembler driver with real processes: stand-in assemblers written as small
// shell scripts for the awkward cases, and the real tollwick95 when it is built.

#include "authoring/unit_TRedcodeExternalCompiler_version_001.h"
#include "authoring/unit_execute_command_line_version_001.h"
#include "core/unit_TByteStream_version_001.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#ifndef QUORVANE_TOLLWICK95_PATH
#define QUORVANE_TOLLWICK95_PATH ""
#endif

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::Not;

std::string ReadFile(const fs::path& ParaFile) {
    std::ifstream in(ParaFile, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& ParaFile, const std::string& ParaText) {
    std::ofstream(ParaFile, std::ios::binary) << ParaText;
}

fs::perms PermissionsOf(const fs::path& ParaPath) {
    return fs::status(ParaPath).permissions();
}

// The bytes of a warrior file, for stand-ins that hand them back as their result.
std::string WarriorFile(const std::string& ParaName, std::int32_t ParaFirstValueB) {
    TRedcodeWarrior warrior;
    warrior.SetName(ParaName);
    warrior.SetAuthor("tester");
    warrior.SetInstructionStart(1);
    warrior.SetSize(2);
    *warrior.GetInstructionPointer(0) = {1, 6, 1, 1, 0, ParaFirstValueB};
    *warrior.GetInstructionPointer(1) = {11, 1, 1, 2, 7999, 3};
    TMemoryStream stream;
    EXPECT_TRUE(warrior.SaveToStream(stream));
    return {stream.Bytes().begin(), stream.Bytes().end()};
}

// Stand-ins receive: SOURCE -W LISTING -A BINARY, as the real assembler does.
const char* const kCopyingAssembler = R"(#!/bin/sh
# Treats the source as an already assembled warrior.
[ "$2" = -W ] && [ "$4" = -A ] || exit 2
echo "listing of $1" > "$3"
cat "$1" > "$5"
echo "warning: nothing to say" >&2
)";

// Says how many bytes of source it was handed.
const char* const kErrorOnlyAssembler = R"sh(#!/bin/sh
echo "$1:1: error: unknown opcode ($(wc -c < "$1") bytes)" >&2
exit 1
)sh";

// True once ParaCondition holds; false when it still does not after about ten seconds.
bool Eventually(const std::function<bool()>& ParaCondition) {
    for (int i = 0; i < 2000; ++i) {
        if (ParaCondition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// A process that has ended: gone, or a zombie that nobody has reaped yet.
bool ProcessEnded(const std::string& ParaPid) {
    const std::string stat = ReadFile("/proc/" + ParaPid + "/stat");
    const std::size_t state = stat.rfind(')');
    return stat.empty() || (state != std::string::npos && stat.substr(state + 2, 1) == "Z");
}

// Runs ParaBody in a child process and hands back what it returned; for tests that
// change who the process is or what it sees of the file system. The child reports in
// text because nothing of the test framework may run there.
std::string RunInChild(const std::function<std::string()>& ParaBody) {
    int ends[2];
    if (::pipe(ends) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        const std::string report = ParaBody();
        const ssize_t written = ::write(ends[1], report.data(), report.size());
        ::_exit(written == static_cast<ssize_t>(report.size()) ? 0 : 1);
    }
    ::close(ends[1]);
    std::string report;
    char buffer[4096];
    ssize_t count = 0;
    while ((count = ::read(ends[0], buffer, sizeof buffer)) > 0)
        report.append(buffer, static_cast<std::size_t>(count));
    ::close(ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return report;
}

// Drops the rights that let root write into read-only folders: the tests of unwritable
// folders must see what an ordinary user sees.
bool BecomeOrdinaryUser() {
    constexpr uid_t Nobody = 65534;
    return ::geteuid() != 0 || (::setgid(Nobody) == 0 && ::setuid(Nobody) == 0);
}

// Each test works in its own folder, which holds the stand-ins and the working folder.
class RedcodeCompilerTest : public testing::Test {
protected:
    void SetUp() override {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        mRoot = fs::path(testing::TempDir()) /
                ("redcode_compiler_" + std::to_string(::getpid()) + "_" + info->name());
        fs::remove_all(mRoot);
        fs::create_directories(mRoot);
    }
    void TearDown() override { fs::remove_all(mRoot); }

    std::string StandIn(const std::string& ParaName, const std::string& ParaScript) {
        const fs::path path = mRoot / ParaName;
        WriteFile(path, ParaScript);
        fs::permissions(path, fs::perms::owner_all);
        return path.string();
    }

    fs::path WorkingFolder(const std::string& ParaName = "work") const { return mRoot / ParaName; }

    fs::path mRoot;
};

TEST_F(RedcodeCompilerTest, StandInResultsAreReadBack) {
    TRedcodeCompiler compiler(WorkingFolder(), StandIn("copy.sh", kCopyingAssembler));
    compiler.SetInputText(WarriorFile("First", 1));
    ASSERT_TRUE(compiler.Compile()) << compiler.FailureText();
    EXPECT_TRUE(compiler.ProducedWarrior());
    EXPECT_EQ(compiler.Warrior().Name(), "First");
    EXPECT_EQ(compiler.Warrior().InstructionStart(), 1);
    ASSERT_EQ(compiler.Warrior().Size(), 2);
    EXPECT_EQ(compiler.Warrior().GetInstructionPointer(1)->mValueA, 7999);
    EXPECT_EQ(compiler.OutputText(), "listing of " + compiler.InputFilename() + "\n");
    EXPECT_EQ(compiler.ErrorText(), "warning: nothing to say\n");
    EXPECT_TRUE(compiler.FailureText().empty());
    EXPECT_FALSE(compiler.Cancelled());

    // A second compilation loads into the same warrior.
    compiler.SetInputText(WarriorFile("Second", 5));
    ASSERT_TRUE(compiler.Compile()) << compiler.FailureText();
    EXPECT_EQ(compiler.Warrior().Name(), "Second");
    EXPECT_EQ(compiler.Warrior().GetInstructionPointer(0)->mValueB, 5);
}

// The assembler runs in a fresh folder of the compile's own, private to the user, that
// holds what the driver just wrote and nothing else; it is gone afterwards.
TEST_F(RedcodeCompilerTest, EachCompileWorksInAFreshPrivateFolderAndRemovesIt) {
    const fs::path log = mRoot / "seen";
    const std::string lookingAssembler = "#!/bin/sh\n"
                                         "{ pwd; stat -c '%a' .; ls -A; cat Compile.sh; } >> '" +
                                         log.string() + "'\n" + kCopyingAssembler;
    const fs::path folder = WorkingFolder("a/b/work");
    TRedcodeCompiler compiler(folder, StandIn("look.sh", lookingAssembler));
    compiler.SetInputText(WarriorFile("Imp", 1));
    for (int compile = 0; compile < 2; ++compile)
        ASSERT_TRUE(compiler.Compile()) << compiler.FailureText();

    EXPECT_EQ(PermissionsOf(folder), fs::perms::owner_all);
    EXPECT_TRUE(fs::is_empty(folder)) << "every compile's folder is removed";
    std::ifstream seen(log);
    std::string firstFolder;
    for (int compile = 0; compile < 2; ++compile) {
        std::string where;
        std::string mode;
        std::string entries[2];
        std::string script;
        std::getline(seen, where);
        std::getline(seen, mode);
        std::getline(seen, entries[0]);
        std::getline(seen, entries[1]);
        std::getline(seen, script);
        EXPECT_EQ(fs::path(where).parent_path(), folder);
        EXPECT_NE(where, firstFolder) << "a new folder for every compile";
        firstFolder = where;
        EXPECT_EQ(mode, "700");
        EXPECT_EQ(entries[0], "Compile.sh");
        EXPECT_EQ(entries[1], "InputText.red");
        EXPECT_EQ(script + "\n", compiler.CommandLine());
    }
}

TEST_F(RedcodeCompilerTest, ExistingOpenFolderIsMadePrivate) {
    fs::create_directories(WorkingFolder());
    fs::permissions(WorkingFolder(), fs::perms::all);
    TRedcodeCompiler compiler(WorkingFolder(), StandIn("error.sh", kErrorOnlyAssembler));
    ASSERT_TRUE(compiler.Compile()) << compiler.FailureText();
    EXPECT_EQ(PermissionsOf(WorkingFolder()), fs::perms::owner_all);
}

// A source that does not assemble: the stale results of an earlier run must not be
// mistaken for this one's, and the warrior stays as it was. An empty source is still
// handed to the assembler.
TEST_F(RedcodeCompilerTest, ErrorOnlyAssemblerGivesMessagesAndKeepsTheWarrior) {
    TRedcodeCompiler compiler(WorkingFolder(), StandIn("copy.sh", kCopyingAssembler));
    compiler.SetInputText(WarriorFile("Kept", 1));
    ASSERT_TRUE(compiler.Compile()) << compiler.FailureText();

    TRedcodeCompiler failing(WorkingFolder(), StandIn("error.sh", kErrorOnlyAssembler));
    failing.SetInputText("");
    ASSERT_TRUE(failing.Compile()) << failing.FailureText();
    EXPECT_FALSE(failing.ProducedWarrior());
    EXPECT_EQ(failing.OutputText(), "");
    EXPECT_EQ(failing.ErrorText(),
              failing.InputFilename() + ":1: error: unknown opcode (0 bytes)\n");
    EXPECT_EQ(failing.Warrior().Name(), "unknown");
    EXPECT_EQ(failing.Warrior().Size(), 0);
}

// A failed compile changes none of the results: a damaged binary file leaves the
// warrior, the listing and the messages of the compile before.
TEST_F(RedcodeCompilerTest, BinaryCutShortFailsAndKeepsTheOldWarrior) {
    TRedcodeCompiler compiler(WorkingFolder(), StandIn("copy.sh", kCopyingAssembler));
    compiler.SetInputText(WarriorFile("Whole", 1));
    ASSERT_TRUE(compiler.Compile()) << compiler.FailureText();
    const std::vector<TRedcodeInstruction> before = compiler.Warrior().Instructions();

    const std::string damaged = WarriorFile("Damaged", 9);
    for (const std::size_t cut : {std::size_t{1}, damaged.size() - 1}) {
        compiler.SetInputText(damaged.substr(0, cut));
        EXPECT_FALSE(compiler.Compile()) << "cut to " << cut;
        EXPECT_THAT(compiler.FailureText(), HasSubstr("damaged"));
        EXPECT_FALSE(compiler.ProducedWarrior());
        EXPECT_EQ(compiler.Warrior().Name(), "Whole");
        EXPECT_EQ(compiler.Warrior().Instructions(), before);
        EXPECT_EQ(compiler.OutputText(), "listing of " + compiler.InputFilename() + "\n");
        EXPECT_EQ(compiler.ErrorText(), "warning: nothing to say\n");
    }
}

// An assembler that is not there, or only a name to look up on the search path, is a
// failed compile that says so; nothing else is run in its place.
TEST_F(RedcodeCompilerTest, MissingAssemblerFailsWithTheReason) {
    const struct {
        std::string mAssembler;
        const char* mReason;
    } cases[] = {
        {(mRoot / "absent" / "tollwick95").string(), "is not an executable file"},
        {"tollwick95", "is not an absolute path"},
        {"./tollwick95", "is not an absolute path"},
        {"", "was found neither beside the program nor in"},
    };
    for (const auto& c : cases) {
        TRedcodeCompiler compiler(WorkingFolder(), c.mAssembler);
        compiler.SetInputText("MOV 0, 1\n");
        EXPECT_FALSE(compiler.Compile()) << c.mAssembler;
        EXPECT_THAT(compiler.FailureText(), HasSubstr(c.mReason)) << c.mAssembler;
        EXPECT_FALSE(compiler.ProducedWarrior());
    }
}

// What the assembler's exit says is believed: an end by a signal, an exit code with
// no message, or results written in part after a failure are failed compiles; the
// messages come through however many there are.
TEST_F(RedcodeCompilerTest, AnAssemblerThatFailsIsAFailedCompile) {
    const struct {
        const char* mWhat;
        const char* mScript;
        const char* mReason;
    } cases[] = {
        {"crashes", "#!/bin/sh\nkill -SEGV $$\n", "ended by signal 11"},
        {"fails silently", "#!/bin/sh\nexit 3\n", "exit code 3 without a message"},
        {"writes in part",
         "#!/bin/sh\necho partial > \"$3\"\necho \"$5: error: cannot write\" >&2\nexit 1\n",
         "could not write its results"},
    };
    for (const auto& c : cases) {
        TRedcodeCompiler compiler(WorkingFolder(), StandIn("failing.sh", c.mScript));
        compiler.SetOutputText("old listing");
        EXPECT_FALSE(compiler.Compile()) << c.mWhat;
        EXPECT_THAT(compiler.FailureText(), HasSubstr(c.mReason)) << c.mWhat;
        EXPECT_EQ(compiler.OutputText(), "old listing") << c.mWhat;
    }
}

// More messages than a pipe holds must not stall the assembler while it writes them.
TEST_F(RedcodeCompilerTest, ManyMessagesAllArrive) {
    const std::string chatty = std::string("#!/bin/sh\n") +
                               "i=0; while [ $i -lt 4000 ]; do echo \"warning: line $i of "
                               "a long story\" >&2; i=$((i+1)); done\n" +
                               (kCopyingAssembler + 10); // without its first line
    TRedcodeCompiler compiler(WorkingFolder(), StandIn("chatty.sh", chatty));
    compiler.SetInputText(WarriorFile("Chatty", 1));
    ASSERT_TRUE(compiler.Compile()) << compiler.FailureText();
    EXPECT_EQ(compiler.Warrior().Name(), "Chatty");
    EXPECT_THAT(compiler.ErrorText(), HasSubstr("warning: line 3999 of a long story\n"));
}

// An assembler that does not end is stopped at the time limit, and whatever it
// started with it; so is one whose compile is cancelled.
TEST_F(RedcodeCompilerTest, TimeLimitAndCancelStopTheAssemblerAndItsChildren) {
    const std::string hanging = "#!/bin/sh\necho $$ > '" + (mRoot / "assembler.pid").string() +
                                "'\nsleep 60 &\necho $! > '" + (mRoot / "sleeper.pid").string() +
                                "'\nwait\n";
    for (const bool cancel : {false, true}) {
        fs::remove(mRoot / "assembler.pid");
        fs::remove(mRoot / "sleeper.pid");
        TRedcodeCompiler compiler(WorkingFolder(), StandIn("hang.sh", hanging));
        compiler.SetTimeLimit(std::chrono::milliseconds(cancel ? 60000 : 300));
        std::atomic<bool> cancelled{false};
        bool compiled = true;
        std::thread compiling([&] { compiled = compiler.Compile(&cancelled); });
        ASSERT_TRUE(Eventually([&] { return !ReadFile(mRoot / "sleeper.pid").empty(); }));
        if (cancel)
            cancelled = true;
        compiling.join();

        EXPECT_FALSE(compiled);
        EXPECT_EQ(compiler.Cancelled(), cancel);
        EXPECT_THAT(compiler.FailureText(),
                    HasSubstr(cancel ? "cancelled" : "did not finish within 300 ms"));
        for (const char* process : {"assembler.pid", "sleeper.pid"}) {
            std::string pid = ReadFile(mRoot / process);
            pid.pop_back(); // the line break
            EXPECT_TRUE(Eventually([&] { return ProcessEnded(pid); })) << process;
        }
        EXPECT_TRUE(fs::is_empty(WorkingFolder()));
    }
}

TEST_F(RedcodeCompilerTest, UnusableWorkingFolderFailsAndKeepsTheTexts) {
    WriteFile(mRoot / "plain-file", "x");
    fs::create_directories(mRoot / "elsewhere");
    fs::create_directory_symlink(mRoot / "elsewhere", mRoot / "link");
    const struct {
        const char* mWhat;
        fs::path mFolder;
        const char* mReason;
    } cases[] = {
        {"below a file", mRoot / "plain-file" / "work", "cannot create"},
        {"is a file", mRoot / "plain-file", "not a folder"},
        {"is a link", mRoot / "link", "not a folder"},
    };
    for (const auto& c : cases) {
        TRedcodeCompiler compiler(c.mFolder, StandIn("copy.sh", kCopyingAssembler));
        compiler.SetOutputText("old listing");
        EXPECT_FALSE(compiler.Compile()) << c.mWhat;
        EXPECT_THAT(compiler.FailureText(), HasSubstr(c.mReason)) << c.mWhat;
        EXPECT_EQ(compiler.OutputText(), "old listing") << c.mWhat;
    }
    EXPECT_TRUE(fs::is_empty(mRoot / "elsewhere"));
}

// Quotes, `$`, backquotes and blanks in the folder name are only characters: the
// assembler gets the right paths and nothing in the name runs.
TEST_F(RedcodeCompilerTest, HostileFolderNameChangesNothingThatRuns) {
    const fs::path marker = mRoot / "ran";
    const std::string hostile = "it's \"odd\" $(touch ran) `touch ran` $HOME ; touch ran '";
    const fs::path folder = mRoot / hostile;
    const fs::path previous = fs::current_path();
    fs::current_path(mRoot); // where an injected "touch ran" would leave its mark
    TRedcodeCompiler compiler(folder, StandIn("copy.sh", kCopyingAssembler));
    compiler.SetInputText(WarriorFile("Quoted", 1));
    const bool compiled = compiler.Compile();
    fs::current_path(previous);

    ASSERT_TRUE(compiled) << compiler.FailureText();
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_EQ(compiler.Warrior().Name(), "Quoted");
    EXPECT_EQ(compiler.OutputText(), "listing of InputText.red\n");
    EXPECT_EQ(fs::path(compiler.WorkingFolder()), folder);
}

// Every setting of the battle reaches the assembler's command line.
TEST_F(RedcodeCompilerTest, ScriptRunsTheAssemblerForTheBattleSettings) {
    TRedcodeCompiler compiler(mRoot / "w", "/opt/tools/tollwick95");
    const std::string files =
        "exec '/opt/tools/tollwick95' 'InputText.red' -W 'OutputText.red' -A 'OutputBinary.bin'";
    EXPECT_EQ(compiler.CommandLine(),
              files + " -s 8000 -p 8000 -c 80000 -l 100 -d 100 -r 100 -w 2\n");
    TAssemblerSettings settings;
    settings.mCoreSize = 5544;
    settings.mMaxProcesses = 64;
    settings.mMaxCycles = 5000;
    settings.mMaxLength = 20;
    settings.mMinDistance = 30;
    settings.mPSpaceSize = 77;
    settings.mRounds = 7;
    settings.mWarriors = 3;
    settings.mIcws88 = true;
    compiler.SetAssemblerSettings(settings);
    EXPECT_EQ(compiler.CommandLine(),
              files + " -s 5544 -p 64 -c 5000 -l 20 -d 30 -r 7 -w 3 -S 77 -8\n");
}

// Settings the assembler would refuse are refused before it runs, with the reason.
TEST_F(RedcodeCompilerTest, SettingsTheAssemblerCannotUseFail) {
    TRedcodeCompiler compiler(WorkingFolder(), StandIn("copy.sh", kCopyingAssembler));
    TAssemblerSettings settings;
    settings.mRounds = 0;
    compiler.SetAssemblerSettings(settings);
    compiler.SetInputText(WarriorFile("Imp", 1));
    EXPECT_FALSE(compiler.Compile());
    EXPECT_THAT(compiler.FailureText(), HasSubstr("battle settings cannot assemble"));
}

// Whatever someone planted in the working folder while it was open to others (links
// to the user's files, a script, a warrior) is neither written through, nor run, nor
// taken for the compile's result.
TEST_F(RedcodeCompilerTest, PlantedEntriesAreNeitherFollowedNorRunNorRead) {
    const fs::path folder = WorkingFolder();
    fs::create_directories(folder);
    const fs::path secret = mRoot / "private-file";
    WriteFile(secret, "the user's own data");
    const fs::path marker = mRoot / "planted-script-ran";
    for (const char* name : {"InputText.red", "OutputText.red", "ErrorText.txt", "Compile.lock"})
        fs::create_symlink(secret, folder / name);
    WriteFile(folder / "Compile.sh", "touch '" + marker.string() + "'\n");
    WriteFile(folder / "OutputBinary.bin", WarriorFile("Planted", 1));
    fs::permissions(folder, fs::perms::all);

    TRedcodeCompiler compiler(folder, StandIn("copy.sh", kCopyingAssembler));
    compiler.SetInputText(WarriorFile("Genuine", 1));
    ASSERT_TRUE(compiler.Compile()) << compiler.FailureText();
    EXPECT_EQ(compiler.Warrior().Name(), "Genuine");
    EXPECT_EQ(ReadFile(secret), "the user's own data");
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_EQ(PermissionsOf(folder), fs::perms::owner_all);

    // A source that does not assemble is not given the planted warrior either.
    TRedcodeCompiler failing(folder, StandIn("error.sh", kErrorOnlyAssembler));
    ASSERT_TRUE(failing.Compile()) << failing.FailureText();
    EXPECT_FALSE(failing.ProducedWarrior());
    EXPECT_EQ(failing.Warrior().Name(), "unknown");
}

// A folder the user cannot write to is a failed compile with the system's reason,
// never the previous compile's warrior reported as new.
TEST_F(RedcodeCompilerTest, UnwritableFolderFailsWithTheReason) {
    const std::string report = RunInChild([] {
        if (!BecomeOrdinaryUser())
            return std::string("cannot become an ordinary user");
        char base[] = "/tmp/quorvane-readonly-XXXXXX";
        if (::mkdtemp(base) == nullptr)
            return std::string("no scratch folder");
        const fs::path root = base;
        const fs::path copying = root / "copy.sh";
        const fs::path refusing = root / "error.sh";
        WriteFile(copying, kCopyingAssembler);
        WriteFile(refusing, kErrorOnlyAssembler);
        for (const fs::path& assembler : {copying, refusing})
            fs::permissions(assembler, fs::perms::owner_all);
        TRedcodeCompiler compiler(root / "work", copying.string());
        compiler.SetInputText(WarriorFile("Earlier", 1));
        std::string result = compiler.Compile() ? "first ok;" : "first failed;";
        // Now a source that does not assemble, in a folder that cannot be written.
        fs::permissions(root / "work", fs::perms::owner_read | fs::perms::owner_exec);
        compiler.SetAssemblerPath(refusing.string());
        result += compiler.Compile() ? "second compiled;" : "second failed;";
        result += compiler.ProducedWarrior() ? "new warrior;" : "no new warrior;";
        result += compiler.FailureText();
        fs::permissions(root / "work", fs::perms::owner_all);
        fs::remove_all(root);
        return result;
    });
    EXPECT_THAT(report, HasSubstr("first ok;second failed;no new warrior;"));
    EXPECT_THAT(report, HasSubstr(std::strerror(EACCES)));
}

// A full disk, and a read-only one, in a small file system of the test's own: each is
// a failed compile that names the real reason, whether the driver's own files or the
// assembler's results could not be written, and whether the assembler noticed or not.
TEST_F(RedcodeCompilerTest, FullOrReadOnlyDiskFailsWithTheReason) {
    const fs::path disk = mRoot / "disk";
    fs::create_directories(disk);
    const std::string careful = StandIn("careful.sh", R"(#!/bin/sh
echo "listing of $1" > "$3" || exit 1
cat "$1" > "$5" || exit 1
)");
    const std::string careless = StandIn("careless.sh", kCopyingAssembler);
    const std::string source = WarriorFile("Big", 1) + std::string(3000, ' ');
    const std::string report = RunInChild([&] {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=256k") != 0)
            return std::string("SKIP: no file system of our own: ") + std::strerror(errno);
        TRedcodeCompiler compiler(disk / "work", careful);
        compiler.SetInputText(source);
        const auto attempt = [&](const std::string& ParaCase, const std::string& ParaAssembler) {
            compiler.SetAssemblerPath(ParaAssembler);
            return ParaCase + (compiler.Compile() ? ": ok|" : ": " + compiler.FailureText() + "|");
        };
        std::string result = attempt("empty disk", careful);
        // Full: not even the source fits.
        const fs::path filler = disk / "filler";
        {
            std::ofstream fill(filler, std::ios::binary);
            const std::string block(4096, 'x');
            while (fill.write(block.data(), block.size()))
                ;
        }
        result += attempt("full", careful);
        // Room for the source and the script (a page each), none for the results.
        fs::resize_file(filler, fs::file_size(filler) / 4096 * 4096 - 2 * 4096);
        result += attempt("nearly full, careful", careful);
        result += attempt("nearly full, careless", careless);
        fs::remove(filler);
        ::mount(nullptr, disk.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr);
        result += attempt("read-only", careful);
        return result;
    });
    if (report.rfind("SKIP", 0) == 0)
        GTEST_SKIP() << report;
    const std::string noSpace = std::strerror(ENOSPC);
    EXPECT_THAT(report, HasSubstr("empty disk: ok|"));
    EXPECT_THAT(report, testing::ContainsRegex("full: cannot write .*InputText.red.*: " + noSpace));
    EXPECT_THAT(report, testing::ContainsRegex("careful: tollwick95 could not write its "
                                               "results[^|]*: " +
                                               noSpace));
    EXPECT_THAT(report, testing::ContainsRegex("careless: [^|]*OutputBinary.bin[^|]*: " + noSpace));
    EXPECT_THAT(report, testing::ContainsRegex("read-only: cannot create a folder for the "
                                               "compile[^|]*: " +
                                               std::string(std::strerror(EROFS))));
}

TEST(RedcodeCompilerQuoting, QuotedWordsReachTheProgramUnchanged) {
    const std::string texts[] = {"",          "plain",      "it's",  "''",    "a b\tc",
                                 "$HOME",     "`id`",       "$(id)", "\"x\"", "back\\sl",
                                 "new\nline", "; rm -rf x", "*",     "-n",    "\xE9\xFF bytes"};
    const fs::path out =
        fs::path(testing::TempDir()) / ("quoting_" + std::to_string(::getpid()) + ".txt");
    for (const std::string& text : texts) {
        const std::string script =
            "printf '%s' " + TRedcodeCompiler::QuoteForShell(text) + " > '" + out.string() + "'";
        ASSERT_TRUE(ExecuteCommandLine({"/bin/sh", "-c", script})) << text;
        EXPECT_EQ(ReadFile(out), text);
    }
    fs::remove(out);
}

TEST(ExecuteCommandLine, RunsWaitsAndPassesArgumentsUnparsed) {
    int exitCode = -1;
    ASSERT_TRUE(ExecuteCommandLine({"/bin/sh", "-c", "exit 7"}, &exitCode));
    EXPECT_EQ(exitCode, 7);
    ASSERT_TRUE(ExecuteCommandLine(
        {"/bin/sh", "-c", "[ \"$1\" = '$(x) `y` \"z\"' ]", "sh", "$(x) `y` \"z\""}, &exitCode));
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(ExecuteCommandLine({"/bin/sh", "-c", "kill -9 $$"}, &exitCode));
    EXPECT_EQ(exitCode, 128 + 9);
    // Standard input is empty rather than the caller's terminal.
    ASSERT_TRUE(ExecuteCommandLine({"/bin/sh", "-c", "read line; [ $? -ne 0 ]"}, &exitCode));
    EXPECT_EQ(exitCode, 0);
}

TEST(ExecuteCommandLine, ProgramThatCannotStartFails) {
    EXPECT_FALSE(ExecuteCommandLine({}));
    EXPECT_FALSE(ExecuteCommandLine({""}));
    EXPECT_FALSE(ExecuteCommandLine({"/nonexistent/program"}));
    EXPECT_FALSE(ExecuteCommandLine({"sh", "-c", "true"})) << "bare names are not searched";
    EXPECT_FALSE(ExecuteCommandLine({"/etc/hostname"})) << "not executable";
}

// Restores an environment variable when the test ends.
class TScopedVariable {
public:
    TScopedVariable(const char* ParaName, const char* ParaValue) : mName(ParaName) {
        if (const char* old = std::getenv(ParaName))
            mOld = old;
        if (ParaValue != nullptr)
            ::setenv(ParaName, ParaValue, 1);
        else
            ::unsetenv(ParaName);
    }
    TScopedVariable(const TScopedVariable&) = delete;
    TScopedVariable& operator=(const TScopedVariable&) = delete;
    ~TScopedVariable() {
        if (mOld)
            ::setenv(mName, mOld->c_str(), 1);
        else
            ::unsetenv(mName);
    }

private:
    const char* mName;
    std::optional<std::string> mOld;
};

// The assembler comes from beside the program or from the installation, never from the
// search path or the current folder, where anyone may have put another.
TEST(RedcodeCompilerDefaults, AssemblerIsFoundOnlyBesideTheProgramOrInstalled) {
    const fs::path root =
        fs::path(testing::TempDir()) / ("program_folder_" + std::to_string(::getpid()));
    const fs::path program = root / "bin";
    const fs::path elsewhere = root / "elsewhere";
    fs::create_directories(program);
    fs::create_directories(elsewhere);
    for (const fs::path& folder : {elsewhere, root}) {
        WriteFile(folder / "tollwick95", "#!/bin/sh\n");
        fs::permissions(folder / "tollwick95", fs::perms::owner_all);
    }
    const fs::path installed = TRedcodeCompiler::InstalledProgramFolder() / "tollwick95";
    const std::string fallback = ::access(installed.c_str(), X_OK) == 0 ? installed.string() : "";
    const fs::path previous = fs::current_path();
    fs::current_path(root);
    const TScopedVariable path("PATH", (":" + elsewhere.string()).c_str());
    EXPECT_EQ(TRedcodeCompiler::FindAssembler(program), fallback);
    WriteFile(program / "tollwick95", "#!/bin/sh\n");
    EXPECT_EQ(TRedcodeCompiler::FindAssembler(program), fallback) << "not executable";
    fs::permissions(program / "tollwick95", fs::perms::owner_all);
    EXPECT_EQ(TRedcodeCompiler::FindAssembler(program), (program / "tollwick95").string());
    EXPECT_EQ(TRedcodeCompiler::FindAssembler("relative/bin"), fallback);
    fs::current_path(previous);
    fs::remove_all(root);
}

TEST(RedcodeCompilerDefaults, WorkingFolderFollowsTheXdgCacheRules) {
    const TScopedVariable home("HOME", "/home/someone");
    const struct {
        const char* mCacheHome;
        const char* mExpected;
    } cases[] = {
        {"/var/cache/me", "/var/cache/me/quorvane/assembler"},
        {nullptr, "/home/someone/.cache/quorvane/assembler"},
        {"", "/home/someone/.cache/quorvane/assembler"},
        {"relative/cache", "/home/someone/.cache/quorvane/assembler"},
    };
    for (const auto& c : cases) {
        const TScopedVariable cache("XDG_CACHE_HOME", c.mCacheHome);
        EXPECT_EQ(TRedcodeCompiler::DefaultWorkingFolder(), fs::path(c.mExpected))
            << (c.mCacheHome ? c.mCacheHome : "(unset)");
    }
}

// The real assembler, when this build has it.
class RealAssemblerTest : public RedcodeCompilerTest {
protected:
    void SetUp() override {
        RedcodeCompilerTest::SetUp();
        mAssembler = QUORVANE_TOLLWICK95_PATH;
        if (mAssembler.empty() || ::access(mAssembler.c_str(), X_OK) != 0)
            GTEST_SKIP() << "tollwick95 is not built";
    }
    std::string mAssembler;
};

TEST_F(RealAssemblerTest, AssemblesAnImpAndReportsABadSource) {
    TRedcodeCompiler compiler(WorkingFolder(), mAssembler);
    compiler.SetInputText(";redcode\n;name Imp\n;author me\nimp MOV 0, 1\nEND imp\n");
    ASSERT_TRUE(compiler.Compile()) << compiler.FailureText();
    EXPECT_THAT(compiler.ErrorText(), Not(HasSubstr("error")));
    EXPECT_FALSE(compiler.OutputText().empty());
    EXPECT_EQ(compiler.Warrior().Name(), "Imp");
    EXPECT_EQ(compiler.Warrior().Author(), "me");
    EXPECT_EQ(compiler.Warrior().InstructionStart(), 0);
    ASSERT_EQ(compiler.Warrior().Size(), 1);
    EXPECT_EQ(*compiler.Warrior().GetInstructionPointer(0),
              (TRedcodeInstruction{1, 6, 1, 1, 0, 1}));

    compiler.SetInputText("NOTANOPCODE 1, 2\n");
    ASSERT_TRUE(compiler.Compile()) << compiler.FailureText();
    EXPECT_THAT(compiler.ErrorText(), HasSubstr("error"));
    EXPECT_EQ(compiler.Warrior().Name(), "Imp") << "the last good warrior stays";
}

// Each battle setting reaches the assembler: a source that asserts the new value
// assembles only for it, and the Dwarf's jump folds into the core it will run in.
TEST_F(RealAssemblerTest, EverySettingReachesTheAssembler) {
    const struct {
        const char* mAssertion;
        std::function<void(TAssemblerSettings&)> mChange;
    } cases[] = {
        {"CORESIZE == 5544", [](TAssemblerSettings& s) { s.mCoreSize = 5544; }},
        {"MAXPROCESSES == 64", [](TAssemblerSettings& s) { s.mMaxProcesses = 64; }},
        {"MAXCYCLES == 5000", [](TAssemblerSettings& s) { s.mMaxCycles = 5000; }},
        {"MAXLENGTH == 20", [](TAssemblerSettings& s) { s.mMaxLength = 20; }},
        {"MINDISTANCE == 30", [](TAssemblerSettings& s) { s.mMinDistance = 30; }},
        {"PSPACESIZE == 77", [](TAssemblerSettings& s) { s.mPSpaceSize = 77; }},
        {"PSPACESIZE == 50", [](TAssemblerSettings& s) { s.mCoreSize = 800; }},
        {"ROUNDS == 7", [](TAssemblerSettings& s) { s.mRounds = 7; }},
        {"WARRIORS == 3", [](TAssemblerSettings& s) { s.mWarriors = 3; }},
    };
    for (const auto& c : cases) {
        TRedcodeCompiler compiler(WorkingFolder(), mAssembler);
        compiler.SetInputText(std::string(";redcode\n;name Asserting\n;assert ") + c.mAssertion +
                              "\nDAT 0, 0\nEND\n");
        ASSERT_TRUE(compiler.Compile()) << compiler.FailureText();
        EXPECT_FALSE(compiler.ProducedWarrior()) << c.mAssertion << " holds by default";
        TAssemblerSettings settings;
        c.mChange(settings);
        compiler.SetAssemblerSettings(settings);
        ASSERT_TRUE(compiler.Compile()) << compiler.FailureText();
        EXPECT_TRUE(compiler.ProducedWarrior()) << c.mAssertion << ": " << compiler.ErrorText();
    }

    TRedcodeCompiler dwarf(WorkingFolder(), mAssembler);
    dwarf.SetInputText(ReadFile(fs::path(QUORVANE_SOURCE_DIR) / "warriors" / "dwarf.red"));
    TAssemblerSettings core5544;
    core5544.mCoreSize = 5544;
    dwarf.SetAssemblerSettings(core5544);
    ASSERT_TRUE(dwarf.Compile()) << dwarf.FailureText();
    ASSERT_EQ(dwarf.Warrior().Size(), 4);
    EXPECT_EQ(dwarf.Warrior().GetInstructionPointer(2)->mValueA, 5544 - 2); // JMP.A start
}

// Two programs of one user share the working folder; compiling at the same time, each
// must still read back its own warrior, never the other's.
TEST_F(RealAssemblerTest, CompilersSharingTheFolderReadTheirOwnWarriors) {
    auto compileRepeatedly = [this](const std::string& ParaName, int& ParaWrong) {
        TRedcodeCompiler compiler(WorkingFolder(), mAssembler);
        compiler.SetInputText(";redcode\n;name " + ParaName +
                              "\n;assert 1\nimp MOV 0, 1\nEND imp\n");
        for (int round = 0; round < 40; ++round) {
            if (!compiler.Compile() || !compiler.ProducedWarrior() ||
                compiler.Warrior().Name() != ParaName)
                ++ParaWrong;
        }
    };
    int wrongFirst = 0;
    int wrongSecond = 0;
    std::thread first(compileRepeatedly, "First", std::ref(wrongFirst));
    std::thread second(compileRepeatedly, "Second", std::ref(wrongSecond));
    first.join();
    second.join();
    EXPECT_EQ(wrongFirst, 0);
    EXPECT_EQ(wrongSecond, 0);
}

} // namespace
