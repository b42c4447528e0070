/*
 * Sets up a throwaway PostgreSQL server: the constructor finds the server's programs, empties the
 * folder, runs initdb and then pg_ctl start, and the destructor stops the server and removes the
 * folder. A failure the constructor detects leaves its reason in m_error and m_running false, so
 * callers must check Running before they use Conninfo. Whatever the folder held before is lost, so
 * it must be one that nothing else uses.
 */
#include "tools/collector/PrivatePostgres.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace collector {
namespace fs = std::filesystem;

namespace {

// Runs a program with its arguments (no shell); true when it exits with 0.
bool Run(std::vector<std::string> argv, bool asPostgres) {
    if (asPostgres) argv.insert(argv.begin(), {"runuser", "-u", "postgres", "--"});
    // These point into argv's strings, so argv must not change from here on; the null ends the
    // list for the spawn call.
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    int status = 0;
    // A signal can interrupt the wait, which then has to be taken up again.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string Tail(const fs::path& file) {
    std::ifstream in(file);
    std::string line, last;
    while (std::getline(in, line))
        if (!line.empty()) last = line;
    return last;
}

} // namespace

fs::path PrivatePostgres::BinDir() {
    // The variable wins over the search and is not checked.
    if (const char* env = std::getenv("TT_PG_BINDIR")) return env;
    std::vector<fs::path> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec))
        if (fs::exists(entry.path() / "bin" / "initdb") && fs::exists(entry.path() / "bin" / "pg_ctl"))
            found.push_back(entry.path() / "bin");
    if (found.empty()) return {};
    // By number, since as text "9" would sort after "16".
    std::sort(found.begin(), found.end(), [](const fs::path& a, const fs::path& b) {
        return std::stoi(a.parent_path().filename().string()) < std::stoi(b.parent_path().filename().string());
    });
    return found.back();
}

PrivatePostgres::PrivatePostgres(fs::path folder, Options options) : m_folder(std::move(folder)), m_bin(BinDir()) {
    if (m_bin.empty()) {
        m_error = "the PostgreSQL server is not installed (scripts/setup installs postgresql)";
        return;
    }
    const bool root = ::geteuid() == 0;
    std::error_code ec;
    fs::remove_all(m_folder, ec);
    fs::create_directories(m_folder / "socket", ec);
    fs::permissions(m_folder, fs::perms::owner_all, ec);
    fs::permissions(m_folder / "socket", fs::perms::owner_all, ec);
    // The server will run as postgres, which must be able to enter both folders and create data
    // and server.log in the first.
    if (root) {
        const passwd* pw = ::getpwnam("postgres");
        if (!pw) {
            m_error = "running as root needs the \"postgres\" user to run the server";
            return;
        }
        for (const auto& p : {m_folder, m_folder / "socket"})
            if (::chown(p.c_str(), pw->pw_uid, pw->pw_gid) != 0) {
                m_error = "cannot hand " + p.string() + " to the postgres user";
                return;
            }
    }
    const fs::path data = m_folder / "data", log = m_folder / "server.log";
    if (!Run({(m_bin / "initdb").string(), "-D", data.string(), "-A", "trust", "-U", "postgres", "-E", "UTF8",
              "--locale=C", "--no-sync"},
             root)) {
        m_error = "initdb failed in " + data.string();
        return;
    }
    // An empty listen_addresses turns TCP off, leaving the socket as the one way in.
    std::string settings = "-k " + (m_folder / "socket").string() + " -c listen_addresses= -c max_connections=40";
    if (!options.durable) settings += " -c fsync=off -c synchronous_commit=off -c full_page_writes=off";
    // With -w, pg_ctl reports success once the server is ready and gives up after 30 seconds, so
    // m_running means it can be used.
    if (!Run({(m_bin / "pg_ctl").string(), "-D", data.string(), "-l", log.string(), "-o", settings, "-w", "-t", "30",
              "start"},
             root)) {
        m_error = "the server did not start: " + Tail(log);
        return;
    }
    m_running = true;
}

PrivatePostgres::~PrivatePostgres() {
    // Immediate mode skips the orderly shutdown, as the data goes next; -w waits, so that the
    // files are not removed under a live server.
    if (m_running)
        Run({(m_bin / "pg_ctl").string(), "-D", (m_folder / "data").string(), "-m", "immediate", "-w", "stop"},
            ::geteuid() == 0);
    std::error_code ec;
    fs::remove_all(m_folder, ec);
}

std::string PrivatePostgres::Conninfo() const {
    return "host=" + (m_folder / "socket").string() + " user=postgres dbname=postgres";
}

} // namespace collector
