#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/wait.h>

#include "engine/files/Files.h"

// The game binary started as a user starts it, without a display: its exit status and what reached the
// terminal. HOME and XDG_DATA_HOME point at `scratch`/home, so the default data folder is
// `scratch`/home/tempotrail and nothing leaks into the real one; `env` goes before the command.
struct BinaryRun {
    int status = -1;
    std::string out;
    std::string err;
};

inline BinaryRun RunGameBinary(const std::filesystem::path& scratch, const std::string& args,
                               const std::string& env = "") {
    const std::filesystem::path home = scratch / "home", outFile = scratch / "stdout", errFile = scratch / "stderr";
    std::filesystem::create_directories(home);
    const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u TEMPOTRAIL_DATA_DIR HOME='" + home.string() +
                            "' XDG_DATA_HOME='" + home.string() + "' " + env + " '" + std::string(TT_BINARY_DIR) +
                            "/app/tempotrail' " + args + " >'" + outFile.string() + "' 2>'" + errFile.string() + "'";
    BinaryRun r;
    const int raw = std::system(cmd.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = engine::ReadFile(outFile).value_or("");
    r.err = engine::ReadFile(errFile).value_or("");
    return r;
}
