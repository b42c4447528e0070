/*
 * Checks the command line at two levels. Parse hands argument lists to the parser inside the test
 * process and looks at the errors and bad values it collects; RunBinary starts the built program
 * through the shell and looks at its exit status and stderr. Bad values and charts that cannot be
 * played end with status 2, a picture that could not be written with 1.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "app/CommandLine.h"
#include "engine/files/Files.h"

namespace {

// The program name is inserted before any pointer is taken, since inserting moves the strings. The
// pointers lead into args, which lives as long as this call.
CommandLine Parse(std::vector<std::string> args) {
    args.insert(args.begin(), "tempotrail");
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    return CommandLine::Parse(static_cast<int>(argv.size()), argv.data());
}

// Besides plain range errors, the table holds values that a careless check lets through:
// 99999999999 does not fit a 32-bit int, whose largest value is 2147483647, and nan compares false
// with both ends of a range.
TEST(CommandLine, NumbersOutsideWhatTheGameCanDoAreRefusedNamingTheRange) {
    struct Case {
        std::vector<std::string> args;
        const char* says; // empty: accepted
    } cases[] = {
        {{"--songs", "0"}, "--songs wants a whole number of songs from 1 to 10000, not \"0\""},
        {{"--songs", "-5"}, "--songs wants a whole number of songs from 1 to 10000"},
        {{"--songs", "abc"}, "not \"abc\""},
        {{"--songs", "99999999999"}, "--songs wants"},
        {{"--songs", "36"}, ""},
        {{"--width", "0"}, "--width wants a width in pixels from 64 to 4096"},
        {{"--height", "0"}, "--height wants a height in pixels from 64 to 4096"},
        {{"--width", "540", "--height", "960"}, ""},
        {{"--frames", "0"}, "--frames wants"},
        {{"--level", "x", "--bpm", "0"}, "--bpm wants a tempo in BPM from 20 to 1000, not \"0\""},
        {{"--level", "x", "--bpm", "-90"}, "--bpm wants a tempo in BPM from 20 to 1000"},
        {{"simulate", "--chart", "x", "--bpm", "1e30"}, "--bpm wants"},
        {{"simulate", "--chart", "x", "--bpm", "nan"}, "--bpm wants"},
        {{"simulate", "--chart", "x", "--bpm", "150"}, ""},
    };
    // Each row needs at least two arguments, since the second labels a failure. A value out of
    // range goes to badValues and leaves errors empty.
    for (const Case& c : cases) {
        CommandLine cl = Parse(c.args);
        EXPECT_TRUE(cl.errors.empty());
        if (!*c.says) {
            EXPECT_TRUE(cl.badValues.empty()) << c.args[1] << " " << (cl.badValues.empty() ? "" : cl.badValues[0]);
            continue;
        }
        // An ASSERT, because the next line reads the first entry. Exactly one entry also means
        // that one bad option brings one complaint.
        ASSERT_EQ(cl.badValues.size(), 1u) << c.args[1];
        EXPECT_NE(cl.badValues[0].find(c.says), std::string::npos) << cl.badValues[0];
    }
}

// Scratch files of this test process: other test runs on the machine share the temporary folder.
std::string Scratch(const std::string& name) {
    return testing::TempDir() + "/tt_cli_" + std::to_string(::getpid()) + "_" + name;
}

// Status -1 means there was no normal exit; it matches none of the statuses the tests expect.
struct ProcessRun {
    int status = -1;
    std::string err;
};

// The binary with these arguments (and environment), its exit status and stderr.
ProcessRun RunBinary(const std::string& args, const std::string& env = "") {
    const std::string errPath = Scratch("err.txt");
    // The environment goes in front as shell assignments. The shell splits args at spaces, so one
    // string can hold several options, and an argument with a space in it would need quotes.
    const std::string cmd = env + " " + TT_TEMPOTRAIL_BIN + " " + args + " >/dev/null 2>" + errPath;
    ProcessRun r;
    // std::system gives a wait status, not the exit code, so it has to be unpacked before it can
    // be compared with 0, 1 or 2.
    const int raw = std::system(cmd.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.err = engine::ReadFile(errPath).value_or("");
    std::filesystem::remove(errPath);
    return r;
}

TEST(CommandLine, TheBinaryRefusesBadValuesAndUnplayableChartsWithOneLineAndStatusTwo) {
    const std::string empty = Scratch("empty.txt");
    const std::string straight = std::string(TT_FIXTURES_DIR) + "/level/straight.txt";
    // The chart file must really exist, so that the refusal is about its missing notes and not
    // about a missing file.
    ASSERT_TRUE(engine::WriteFileAtomic(empty, ""));
    struct Case {
        std::string args;
        const char* says;
    } cases[] = {
        {"--headless --songs 0", "tempotrail: --songs wants"},
        {"--headless --width 0", "tempotrail: --width wants"},
        {"--headless --level " + empty + " --bpm 90", ": no notes"},
        {"--headless --level " + std::string(TT_FIXTURES_DIR) + "/level/bad_cell.txt --bpm 90",
         "line 3, column 2 (StartTime): cell \"soon\" is not a number"},
        {"--headless --level " + straight + " --bpm -90", "--bpm wants"},
    };
    for (const Case& c : cases) {
        ProcessRun r = RunBinary(c.args);
        EXPECT_EQ(r.status, 2) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << "\n" << r.err;
        // Counting line ends holds the program to a single line of complaint: a second message
        // would make it 2.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.args << "\n" << r.err;
    }
    std::filesystem::remove(empty);
}

TEST(CommandLine, AScreenshotThatCannotBeMadeIsAFailure) {
    const std::string png = Scratch("shot.png");
    // A picture left by an earlier run would make the last check fail for the wrong reason.
    std::filesystem::remove(png);
    // SDL takes its video driver from this variable. No driver has that name, so there is no video
    // to draw the picture with.
    ProcessRun r = RunBinary("--level " + std::string(TT_FIXTURES_DIR) + "/level/straight.txt --bpm 120 --screenshot " +
                          png + " --frames 2",
                      "SDL_VIDEODRIVER=nosuch");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(png + " was not written"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(png));
}

TEST(CommandLine, AnOffscreenScreenshotWritesItsPictureAndExitsClean) {
    // Under the sanitizers this is the leak check of an offscreen run through the GL driver.
    const std::string png = Scratch("clean.png");
    // Removed first, so that a file found afterwards can only come from this run.
    std::filesystem::remove(png);
    ProcessRun r = RunBinary("--level " + std::string(TT_FIXTURES_DIR) + "/level/straight.txt --bpm 120 --screenshot " +
                                 png + " --frames 3");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(png));
    std::filesystem::remove(png);
}

} // namespace
