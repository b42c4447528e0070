// The collector against a private PostgreSQL that syncs its commits as a real one would: events stored per
// second for the forwarder's batches of 500 over loopback, and the report's queries over a million events.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>
#include <unistd.h>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "tools/collector/CollectorServer.h"
#include "tools/collector/Database.h"
#include "tools/collector/PrivatePostgres.h"
#include "tools/collector/Report.h"

namespace {

namespace fs = std::filesystem;

// One server for the whole process: the static starts it on the first call and later calls get the
// same one, until process exit destroys it. A failed start is kept too, not retried. The pid in
// the folder name keeps two runs at once apart. The pointer is borrowed.
collector::PrivatePostgres* Server() {
    static auto server = [] {
        collector::PrivatePostgres::Options options;
        options.durable = true;
        return std::make_unique<collector::PrivatePostgres>(
            fs::temp_directory_path() / ("tt-collector-bench-" + std::to_string(::getpid())), options);
    }();
    return server.get();
}

// Gives a benchmark a migrated, empty database. On failure it has already marked the state as
// skipped and returns null, so the caller just returns.
std::unique_ptr<collector::Database> Fresh(benchmark::State& state) {
    if (!Server()->Running()) {
        state.SkipWithError(Server()->Error().c_str());
        return nullptr;
    }
    std::string error;
    auto db = collector::Database::Connect(Server()->Conninfo(), error);
    // The tables go first because the server is shared: rows from an earlier benchmark, or an
    // earlier run of the same one, would otherwise still be there.
    if (db && db->Exec("DROP TABLE IF EXISTS events, batches, schema_migrations", error) &&
        db->Migrate(TT_COLLECTOR_MIGRATIONS, error))
        return db;
    state.SkipWithError(error.c_str());
    return nullptr;
}

void BM_StoreBatchesOf500OverLoopback(benchmark::State& state) {
    auto db = Fresh(state);
    if (!db) return;
    collector::ServerSettings s;
    s.token = "bench-token";
    s.conninfo = Server()->Conninfo();
    collector::CollectorServer server(s, [](const std::string&) {});
    std::string error;
    if (!server.Bind(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    // Bind comes before the thread so that the port is known to the client below, and so that a
    // failed Bind can return with no thread to join.
    std::thread thread([&] { server.Run(); });
    httplib::Client client("127.0.0.1", server.Port());
    client.set_keep_alive(true);
    const httplib::Headers headers = {{"Authorization", "Bearer bench-token"}};

    // The library may call this function several times with growing iteration counts, and the
    // numbering restarts at 1 each time. The sessions are still new because Fresh has emptied the
    // tables.
    long batch = 0, stored = 0;
    for (auto _ : state) {
        // A new session each batch, so every line is new to the database.
        char session[64];
        // Zero-padding to twelve digits fills the last group of a UUID: batch 1 ends in
        // 000000000001.
        std::snprintf(session, sizeof session, "5e551011-0000-4000-8000-%012ld", ++batch);
        std::string body;
        for (int seq = 1; seq <= 500; ++seq)
            body += nlohmann::json{{"schema", 1}, {"seq", seq}, {"time", "2026-12-25T08:30:00.000Z"},
                                   {"service", "product"}, {"operation", "track"}, {"event", "page_show"},
                                   {"properties", {{"song_id", 1001}, {"song_name", "Paper Lanterns"}, {"process", 0.5},
                                                   {"page", "IngameWnd"}, {"is_phone", "Phone"}, {"ram", 4096}}},
                                   {"device_id", "7685e561-785d-4c2f-8171-c012516d8935"}, {"session", session}}
                        .dump() +
                    "\n";
        auto r = client.Post("/ingest", headers, body, "application/x-ndjson");
        // A false r means no response came, so it is tested before status. The exit is a break,
        // not a return, because the running thread still has to be stopped and joined.
        if (!r || r->status != 200) {
            state.SkipWithError("the collector did not take a batch");
            break;
        }
        stored += nlohmann::json::parse(r->body)["stored"].get<long>();
    }
    state.SetItemsProcessed(stored);
    client.stop();
    // Run has to end before join can return, and the join has to come before server is destroyed,
    // since the thread uses it by reference.
    server.Stop();
    thread.join();
}
BENCHMARK(BM_StoreBatchesOf500OverLoopback)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReportOverAMillionEvents(benchmark::State& state) {
    auto db = Fresh(state);
    if (!db) return;
    // 20,000 players over 30 days, five kinds of event the report reads, eight songs.
    std::string error;
    // Each column derives from g, so the data is the same on each run. For g = 123456: player
    // 3456, day 6 plus 354 minutes (7 December, 05:54 UTC), game_finish, song 1001, process 64 /
    // 800 = 0.08. The series is bigint because g * 7919 passes the 32-bit range well before a
    // million.
    if (!db->Exec(R"SQL(
        INSERT INTO events (device_id, session, seq, schema_version, time, service, operation, event, properties)
        SELECT md5('d' || g % 20000)::uuid, md5('s' || g % 20000 || '-' || g / 100000)::uuid, g, 1,
               timestamptz '2026-12-01 00:00Z' + (g / 20000 % 30) * interval '1 day' + (g % 977) * interval '1 minute',
               'product', 'track',
               (ARRAY['game_play', 'game_finish', 'page_show', 'click_revive_success', 'allow_result'])[1 + g % 5],
               jsonb_build_object('song_id', 1001 + g % 8, 'song_name', 'Song ' || (1001 + g % 8),
                                  'process', (g * 7919 % 1000) / 800.0, 'game_duration', 60000, 'is_allow', g % 7 <> 0)
        FROM generate_series(1::bigint, 1000000) AS g)SQL",
                  error) ||
        !db->Exec("ANALYZE events", error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        collector::ReportData data;
        if (!collector::GatherReport(*db, data, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(data);
    }
    state.counters["events"] = 1e6;
}
// The fixed count spares the trial runs the library would use to choose one, each of which would
// load the million rows again.
BENCHMARK(BM_ReportOverAMillionEvents)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

BENCHMARK_MAIN();
