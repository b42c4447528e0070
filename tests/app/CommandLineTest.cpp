/*
 * Checks the command line from both ends: the parser is called in this process, and the built
 * binary is run through the shell, with its exit status and stderr compared to what a user should
 * see. Status 2 stands for a refused value or run file, 1 for a screenshot that was not written
 * and 0 for success. Tests that need files make them in the temporary folder and take them away
 * again, so a file found there afterwards is evidence of what the binary did.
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

CommandLine Parse(std::vector<std::string> args) {
    // The program name takes index 0, as in a real argv, so a case's own first argument lands at
    // index 1.
    args.insert(args.begin(), "tempotrail");
    std::vector<char*> argv;
    // By reference, because argv points into the strings of args. A copy would be gone before
    // Parse reads it, and args must not grow after this loop.
    for (auto& a : args)
        argv.push_back(a.data());
    return CommandLine::Parse(static_cast<int>(argv.size()), argv.data());
}

TEST(CommandLine, NumbersOutsideWhatTheGameCanDoAreRefusedNamingTheRange) {
    // Failure messages print args[1], so a case needs at least two arguments.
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
    for (const Case& c : cases) {
        CommandLine cl = Parse(c.args);
        // A value out of range is not a parse error. The option itself was understood, so errors
        // stays empty for refused cases too and the complaint goes to badValues.
        EXPECT_TRUE(cl.errors.empty());
        if (!*c.says) {
            EXPECT_TRUE(cl.badValues.empty()) << c.args[1] << " " << (cl.badValues.empty() ? "" : cl.badValues[0]);
            continue;
        }
        // An ASSERT, since the next line reads badValues[0], which does not exist when nothing was
        // refused.
        ASSERT_EQ(cl.badValues.size(), 1u) << c.args[1];
        EXPECT_NE(cl.badValues[0].find(c.says), std::string::npos) << cl.badValues[0];
    }
}

// Scratch files of this test process: other test runs on the machine share the temporary folder.
std::string Scratch(const std::string& name) {
    return testing::TempDir() + "/tt_cli_" + std::to_string(::getpid()) + "_" + name;
}

struct ProcessRun {
    // Stays apart from the statuses the tests expect (0, 1 and 2), so a run that did not exit
    // normally cannot pass for one that did.
    int status = -1;
    std::string err;
};

// The binary with these arguments (and environment), its exit status and stderr.
ProcessRun RunBinary(const std::string& args, const std::string& env = "") {
    const std::string errPath = Scratch("err.txt");
    // The shell splits args at spaces and takes env as a NAME=value prefix, which holds for this
    // one process and leaves the test's own environment alone. Stdout is dropped, so the file
    // holds stderr only.
    const std::string cmd = env + " " + TT_TEMPOTRAIL_BIN + " " + args + " >/dev/null 2>" + errPath;
    ProcessRun r;
    const int raw = std::system(cmd.c_str());
    // std::system returns a wait status, not the exit code: on Linux an exit with 2 arrives as
    // 512, and WEXITSTATUS turns it back into 2.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.err = engine::ReadFile(errPath).value_or("");
    std::filesystem::remove(errPath);
    return r;
}

TEST(CommandLine, TheBinaryRefusesBadValuesAndUnplayableChartsWithOneLineAndStatusTwo) {
    const std::string empty = Scratch("empty.txt");
    const std::string straight = std::string(TT_FIXTURES_DIR) + "/level/straight.txt";
    // The file has to exist and be empty, so that the refusal is about its missing notes and not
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
        // One line break means one complete line: neither a second complaint nor a message left
        // without its line end.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.args << "\n" << r.err;
    }
    std::filesystem::remove(empty);
}

// Values the game cannot use, each refused before anything runs: status 2 and one line naming the option
// and what it takes.
TEST(CommandLine, OptionValuesTheRunCannotUseAreRefusedNamingTheOption) {
    const std::string file = Scratch("a_file.txt");
    // Only the name is made here, not the folder. That lets the check at the end take its
    // existence as a sign that a refused run had started writing.
    const std::string data = Scratch("refusal_data");
    const std::string straight = std::string(TT_FIXTURES_DIR) + "/level/straight.txt";
    ASSERT_TRUE(engine::WriteFileAtomic(file, "x"));
    struct Case {
        std::string args, env;
        const char* says;
    } cases[] = {
        {"--headless --safe-area 99999,99999", "", "tempotrail: --safe-area wants TOP,BOTTOM"},
        {"--headless --height 800 --safe-area 400,400", "", "together less than the height 800"},
        {"--headless --level " + straight + " --bpm 120 --steer sideways", "", "--steer wants auto or none"},
        {"--headless --data-dir " + data + " --content-url http://127.0.0.1:1/", "", "--content-url wants an address with {0}"},
        {"--headless --data-dir " + data + " --content-url ftp://127.0.0.1/{0}", "", "--content-url wants an http://"},
        {"--headless --data-dir " + data, "TEMPOTRAIL_CONTENT_URL=ftp://x/{0}", "TEMPOTRAIL_CONTENT_URL wants an http://"},
        {"--headless --data-dir " + file, "", "--data-dir wants a folder"},
        {"--headless", "TEMPOTRAIL_DATA_DIR=" + file, "TEMPOTRAIL_DATA_DIR wants a folder"},
        {"import x.mp3 --data-dir " + file, "", "--data-dir wants a folder"},
        {"--tour " + file + "/shots", "", "--tour wants a folder it can write pictures to"},
    };
    for (const Case& c : cases) {
        ProcessRun r = RunBinary(c.args, c.env);
        EXPECT_EQ(r.status, 2) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << "\n" << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.args << "\n" << r.err;
    }
    EXPECT_FALSE(std::filesystem::exists(data)) << "nothing was started";
    std::filesystem::remove(file);
}

// Every mode checks the data files and templates a run needs, naming the one that is missing or broken.
TEST(CommandLine, EveryModeNamesAMissingOrBrokenRunFile) {
    namespace fs = std::filesystem;
    const fs::path copy = Scratch("assets_copy");
    const std::string straight = std::string(TT_FIXTURES_DIR) + "/level/straight.txt";
    struct Damage {
        const char* file;
        const char* contents; // nullptr: deleted
        const char* says;
    } damages[] = {
        {"InMap/Box.json", "", "template " },
        {"InMap/Box.json", "{junk", "template "},
        {"InMap/SoundRoad.json", nullptr, "template InMap/SoundRoad.json is missing"},
        {"LocalData/GameData.json", nullptr, "data file LocalData/GameData.json is missing"},
    };
    const std::string modes[] = {"simulate --chart " + straight + " --bpm 120", "--headless --level " + straight + " --bpm 120",
                                 "--level " + straight + " --bpm 120 --screenshot " + Scratch("x.png"), "--headless"};
    for (const Damage& d : damages) {
        // A fresh copy for each damage, so the damage before it does not linger and get named
        // instead. Four damages in four modes make sixteen runs of the binary.
        fs::remove_all(copy);
        fs::copy(fs::path(TT_SOURCE_DIR) / "assets", copy, fs::copy_options::recursive);
        // An empty string is not nullptr: the first case writes an empty file, and only nullptr
        // deletes one.
        if (d.contents)
            ASSERT_TRUE(engine::WriteFileAtomic(copy / d.file, d.contents));
        else
            fs::remove(copy / d.file);
        for (const std::string& mode : modes) {
            ProcessRun r = RunBinary(mode, "TEMPOTRAIL_ASSETS=" + copy.string());
            EXPECT_EQ(r.status, 2) << mode << " / " << d.file << "\n" << r.err;
            EXPECT_NE(r.err.find(d.says), std::string::npos) << mode << "\n" << r.err;
            // The damaged cases look for no more than "template ", so the file's name is checked
            // here. The deleted ones already carry it in says.
            if (d.contents) {
                EXPECT_NE(r.err.find(d.file), std::string::npos) << r.err;
            }
        }
    }
    // One of the modes asks for this picture. It must not appear, as the run files are checked
    // before anything is drawn.
    EXPECT_FALSE(fs::exists(Scratch("x.png")));
    fs::remove_all(copy);
}

TEST(CommandLine, AScreenshotThatCannotBeMadeIsAFailure) {
    const std::string png = Scratch("shot.png");
    std::filesystem::remove(png);
    ProcessRun r = RunBinary("--level " + std::string(TT_FIXTURES_DIR) + "/level/straight.txt --bpm 120 --screenshot " +
                          png + " --frames 2",
                      "SDL_VIDEODRIVER=nosuch");
    // SDL is told to use a video driver that does not exist. The command line itself was fine, so
    // the status is 1 and not the 2 of a refusal.
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(png + " was not written"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(png));
}

TEST(CommandLine, AnOffscreenScreenshotWritesItsPictureAndExitsClean) {
    // Under the sanitizers this is the leak check of an offscreen run through the GL driver.
    const std::string png = Scratch("clean.png");
    // A picture left from before would satisfy the existence check below without this run having
    // written it.
    std::filesystem::remove(png);
    ProcessRun r = RunBinary("--level " + std::string(TT_FIXTURES_DIR) + "/level/straight.txt --bpm 120 --screenshot " +
                                 png + " --frames 3");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(png));
    std::filesystem::remove(png);
}

} // namespace
