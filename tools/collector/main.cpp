// The studio's side of analytics: takes the game's event batches into PostgreSQL and makes the report page.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <pthread.h>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tools/collector/CollectorServer.h"
#include "tools/collector/Database.h"
#include "tools/collector/Report.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage = R"(usage:
  collector serve [--host 127.0.0.1] [--port 8770] [--db CONNINFO] [--migrations DIR]
                  [--max-body BYTES] [--max-line BYTES]
  collector migrate [--db CONNINFO] [--migrations DIR]
  collector report --out FILE [--db CONNINFO] [--chart-library FILE]

The bearer token the forwarder must send comes from TEMPOTRAIL_COLLECTOR_TOKEN (required by serve).
The database is a libpq connection string or URI, from --db or TEMPOTRAIL_COLLECTOR_DB (else libpq's
PG* variables); prefer the variable when the string holds a password.
)";

// Options stay raw text under the name as typed, dashes included, so a lookup uses "--port" and
// not "port". Defaults and conversion to numbers are left to the code that asks.
struct Args {
    std::string command;
    std::map<std::string, std::string> values;
    std::string Get(const std::string& key, const std::string& fallback = "") const {
        auto it = values.find(key);
        return it == values.end() ? fallback : it->second;
    }
};

// The command comes first, then strict pairs: "serve --port 9000" stores "9000" under "--port". A
// word without dashes or an option with no value after it returns false, and a repeated option
// keeps its last value. Names are not checked against the command.
bool Parse(int argc, char** argv, Args& out) {
    if (argc < 2) return false;
    out.command = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string key = argv[i];
        if (!key.starts_with("--") || i + 1 >= argc) return false;
        out.values[key] = argv[++i];
    }
    return true;
}

// An explicit --db wins over the environment even when its value is empty, which is why the map is
// searched directly instead of through Get.
std::string Conninfo(const Args& args) {
    if (auto v = args.values.find("--db"); v != args.values.end()) return v->second;
    const char* env = std::getenv("TEMPOTRAIL_COLLECTOR_DB");
    return env ? env : "";
}

fs::path Migrations(const Args& args) { return args.Get("--migrations", TT_COLLECTOR_MIGRATIONS); }

// Prints the reason itself, so a caller only has to turn a null result into its exit code.
std::unique_ptr<collector::Database> Open(const Args& args) {
    std::string error;
    auto db = collector::Database::Connect(Conninfo(args), error);
    if (!db) std::fprintf(stderr, "collector: cannot reach the database: %s\n", error.c_str());
    return db;
}

// Serve, migrate and report all run this straight after connecting, so their later work meets an
// up-to-date schema.
bool Migrate(collector::Database& db, const Args& args) {
    std::string error;
    if (db.Migrate(Migrations(args), error)) return true;
    std::fprintf(stderr, "collector: the schema could not be brought up to date: %s\n", error.c_str());
    return false;
}

// The whole text must be a number: "4096" is taken, while "64k" stops at the k and gives the
// fallback, as does zero.
std::size_t Size(const Args& args, const std::string& key, std::size_t fallback) {
    const std::string v = args.Get(key);
    if (v.empty()) return fallback;
    char* end = nullptr;
    const unsigned long long n = std::strtoull(v.c_str(), &end, 10);
    return end && *end == '\0' && n > 0 ? static_cast<std::size_t>(n) : fallback;
}

int Serve(const Args& args) {
    auto db = Open(args);
    if (!db || !Migrate(*db, args)) return 1;
    // This connection was needed for the migration only; the server gets the connection string
    // below, not the connection.
    db.reset();

    collector::ServerSettings s;
    s.host = args.Get("--host", "127.0.0.1");
    s.port = std::atoi(args.Get("--port", "8770").c_str());
    if (const char* token = std::getenv("TEMPOTRAIL_COLLECTOR_TOKEN")) s.token = token;
    s.conninfo = Conninfo(args);
    // Passing the present limit as the fallback keeps the default from ServerSettings when the
    // option is absent or not usable.
    s.limits.maxBodyBytes = Size(args, "--max-body", s.limits.maxBodyBytes);
    s.limits.maxLineBytes = Size(args, "--max-line", s.limits.maxLineBytes);

    // The signals are taken by one thread of ours, which stops the server; the workers never see them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Must come before the server and the waiter exist, because new threads inherit this mask.
    // SIGTERM reaching a thread that had not blocked it would end the process at once instead of
    // waking sigwait.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    collector::CollectorServer server(s);
    std::string error;
    if (!server.Bind(error)) {
        std::fprintf(stderr, "collector: %s\n", error.c_str());
        return 1;
    }
    std::fprintf(stderr, "collector: taking batches at http://%s:%d/ingest\n", s.host.c_str(), server.Port());
    // Sleeps until a signal is pending, then stops the server so that Run returns. If Run ended by
    // itself, the signal sent below wakes this thread and Stop is called after Run is over.
    std::thread waiter([&] {
        int sig = 0;
        sigwait(&signals, &sig);
        server.Stop();
    });
    server.Run();
    // Stopped by a signal, or the listener failed: either way the waiter must finish.
    pthread_kill(waiter.native_handle(), SIGTERM);
    // The waiter uses the signal set and the server by reference, so it must end before they go
    // out of scope; destroying a thread that is still joinable would also terminate the program.
    waiter.join();
    return 0;
}

std::string UtcNow() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char out[32];
    std::strftime(out, sizeof out, "%Y-%m-%d %H:%M UTC", &tm);
    return out;
}

// Returns 2 for a missing --out and 1 for a failure at work. The charting library is read before
// the database is opened, so a missing library costs no connection.
int Report(const Args& args) {
    const std::string out = args.Get("--out");
    if (out.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const fs::path library = args.Get("--chart-library", TT_CHART_LIBRARY);
    std::ifstream in(library, std::ios::binary);
    std::stringstream code;
    code << in.rdbuf();
    // A file that could not be opened shows in the stream's state, but an empty one shows only in
    // the text, so both are tested.
    if (!in || code.str().empty()) {
        std::fprintf(stderr, "collector: the charting library is missing at %s (the build fetches it with npm)\n",
                     library.c_str());
        return 1;
    }
    auto db = Open(args);
    if (!db || !Migrate(*db, args)) return 1;
    collector::ReportData data;
    std::string error;
    if (!collector::GatherReport(*db, data, error)) {
        std::fprintf(stderr, "collector: a report query failed: %s\n", error.c_str());
        return 1;
    }
    // Written beside the target and renamed over it, so a browser never opens half a page.
    const fs::path target(out), temp(out + ".tmp");
    {
        std::ofstream file(temp, std::ios::binary | std::ios::trunc);
        file << collector::ReportHtml(data, code.str(), UtcNow());
        // Buffered output may fail only when it reaches the disk, so the state is tested after a
        // flush. The enclosing block closes the file before the rename.
        if (!file.flush()) {
            std::fprintf(stderr, "collector: cannot write %s\n", temp.c_str());
            return 1;
        }
    }
    std::error_code ec;
    // The temporary file lies in the target's own folder, so the rename replaces the old page in
    // one step. With an error code given, a failure is returned and not thrown.
    fs::rename(temp, target, ec);
    if (ec) {
        std::fprintf(stderr, "collector: cannot write %s: %s\n", target.c_str(), ec.message().c_str());
        return 1;
    }
    std::printf("%s: %ld events, %ld players, %ld sessions\n", target.c_str(), data.events, data.players, data.sessions);
    return 0;
}

} // namespace

// The exit code is 0 on success, 1 when the work failed and 2 when the command line was not
// understood.
int main(int argc, char** argv) {
    Args args;
    if (!Parse(argc, argv, args)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (args.command == "serve") return Serve(args);
    if (args.command == "migrate") {
        auto db = Open(args);
        return db && Migrate(*db, args) ? 0 : 1;
    }
    if (args.command == "report") return Report(args);
    std::fputs(kUsage, stderr);
    return 2;
}
