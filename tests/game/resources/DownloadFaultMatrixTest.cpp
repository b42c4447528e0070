#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sys/resource.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/files/Crypto.h"
#include "engine/files/Paths.h"
#include "engine/net/WebRequestManager.h"
#include "game/resources/Const.h"
#include "game/resources/ManifestText.h"
#include "game/resources/ResmgrNative.h"
#include "game/resources/UpdateHelper.h"
#include "game/shell/GameLog.h"
#include "tests/engine/files/TempFolder.h"
#include "tests/support/FaultServer.h"
#include "tests/game/resources/TestFiles.h"

using namespace TernGameRes;
using tt::test::FaultServer;
using Fault = FaultServer::Fault;

namespace {

using tt::test::Put;
using tt::test::Hash;

namespace fs = std::filesystem;

// What can go wrong with one file's download in one update.
enum class FileFault {
    None, Truncate, StallBeforeHeaders, StallAfterHeaders, StallMidBody, WholeFileForRange, Range416,
    ServerError, WrongRange, WrongHash, Count
};
const char* Name(FileFault f) {
    static const char* names[] = {"none", "truncate", "stall before headers", "stall after headers",
                                  "stall mid-body", "200 for a range", "416", "5xx", "wrong range",
                                  "wrong hash"};
    return names[static_cast<int>(f)];
}

// A player's install updated 100 times against a server that misbehaves at random (fixed seed): each
// update is a fresh start of the resource manager on one data folder, driven through the update driver
// at start-up and an on-demand download after it. Every update must leave no corrupt file installed,
// nothing written outside "vercache", every device copy still usable, and the start-up going on once.
class DownloadFaultMatrixTest : public ::testing::Test {
protected:
    static constexpr int kUpdates = 100;
    static constexpr unsigned kSeed = 24;
    static constexpr double kFrame = 0.1; // game seconds a frame: a 5 s stall is 50 frames

    void SetUp() override {
        // Two levels down, so a name that climbs out of the data folder still lands where the walk looks.
        root = dir.Path() / "a" / "b";
        engine::Paths::SetResourceRoots({root / "builtin"});
        engine::Paths::SetDataFolder(root / "data");

        for (int i = 0; i < 5; ++i) game.push_back("tables/t" + std::to_string(i) + ".txt");
        // The build ships every table and the first chart; the second chart is only ever on the server.
        std::string gameGroup = "Ver:1|FileCount:" + std::to_string(game.size()) + "\n";
        for (const auto& name : game) {
            std::string bytes = Bytes();
            Put(Shipped() / "game-7" / name, bytes);
            published["game-7/" + name].insert(Hash(bytes));
            server["game-7/" + name] = bytes;
            gameGroup += name + "|" + Hash(bytes) + "|" + std::to_string(bytes.size()) + "\n";
        }
        std::string chart = Bytes();
        Put(Shipped() / "resources/notes/n0.txt", chart);
        published["resources/notes/n0.txt"].insert(Hash(chart));
        server["resources/notes/n0.txt"] = chart;
        server["resources/notes/n1.txt"] = Bytes();
        published["resources/notes/n1.txt"].insert(Hash(server["resources/notes/n1.txt"]));
        std::string resGroup = "Ver:1|FileCount:1\nnotes/n0.txt|" + Hash(chart) + "|" + std::to_string(chart.size()) + "\n";
        Put(Shipped() / "game-7.ver.txt", gameGroup);
        Put(Shipped() / "resources.ver.txt", resGroup);
        Put(Shipped() / "config/allver-7.ver.txt", "Ver:1\ngame-7||" + Hash(gameGroup) + "|5\nresources||" +
                                                       Hash(resGroup) + "|1\n");
        for (const auto& entry : fs::recursive_directory_iterator(root / "builtin"))
            if (entry.is_regular_file()) builtin[entry.path()] = *engine::ReadFile(entry.path());
    }
    void TearDown() override {
        faults.Release();
        engine::WebRequestManager::Instance().CloseIdleConnections();
    }

    // One start of the game on the data folder: each world is a process, whose end clears every singleton,
    // so the resource manager reads what is stored again; what the start-up sets comes first.
    static void StartUp() {
        TernGameLibs::GameLog::SetDebugLevel(TernGameLibs::EDebugLevel::Exception);
        ResmgrNative::Instance().lowSpeedSeconds = 1;
    }

    fs::path Shipped() const { return root / "builtin/ShippedFiles"; }
    fs::path Cache() const { return root / "data/vercache"; }
    std::string Bytes() {
        std::uniform_int_distribution<int> size(500, 30000), byte(32, 126);
        std::string out(static_cast<size_t>(size(rng)), ' ');
        for (char& c : out) c = static_cast<char>(byte(rng));
        return out;
    }
    bool Chance(double p) { return std::bernoulli_distribution(p)(rng); }

    // The next release on the server, with this update's faults.
    void Publish(int version) {
        plan.clear();
        for (auto& [path, bytes] : server)
            if (path != "resources/notes/n0.txt" && Chance(0.5)) {
                bytes = Bytes();
                published[path].insert(Hash(bytes));
            }
        std::string gameGroup = "Ver:" + std::to_string(version) + "|FileCount:" + std::to_string(game.size()) + "\n";
        for (const auto& name : game) {
            const std::string& bytes = server["game-7/" + name];
            gameGroup += name + "|" + Hash(bytes) + "|" + std::to_string(bytes.size()) + "\n";
        }
        std::string resGroup = "Ver:" + std::to_string(version) + "|FileCount:2\n";
        for (const char* name : {"notes/n0.txt", "notes/n1.txt"}) {
            const std::string& bytes = server[std::string("resources/") + name];
            resGroup += std::string(name) + "|" + Hash(bytes) + "|" + std::to_string(bytes.size()) + "\n";
        }
        std::string list = "Ver:" + std::to_string(version) + "\n";
        if (Chance(0.25)) {
            // Names that climb out of the group, the cache or the data folder, in a file list and as groups.
            ++injected["\"../\" names"];
            plan += " \"../\" names;";
            const std::string lines[] = {"../../escape.txt", "../../../../escape.txt", "tables/../../../escape.txt",
                                         "..\\..\\..\\escape.txt", "/tmp/escape.txt", "tables/./../../escape.txt"};
            const std::string& line = lines[std::uniform_int_distribution<size_t>(0, std::size(lines) - 1)(rng)];
            gameGroup += line + "|" + Hash("escape") + "|6\n";
            list += "..||" + Hash("escape") + "|1\n../escape||" + Hash("escape") + "|1\n";
            for (const char* p : {"/game-7/../../escape.txt", "/escape.txt", "/game-7/tables/../../../escape.txt"})
                faults.Serve(p, "escape");
        }
        list += "game-7||" + Hash(gameGroup) + "|" + std::to_string(game.size()) + "\nresources||" + Hash(resGroup) + "|2\n";
        faults.Serve("/config/allver-7.ver.txt", list);
        faults.Serve("/game-7.ver.txt", gameGroup);
        faults.Serve("/resources.ver.txt", resGroup);

        bool stalled = false;
        for (const auto& [path, bytes] : server) {
            const std::string url = "/" + path;
            faults.ClearFault(url);
            faults.Serve(url, bytes);
            // A stall mid-body ends by the transfer's own low-speed limit, which averages over a few
            // seconds of real time: rarer than the rest so the matrix stays quick.
            std::discrete_distribution<int> pick({35, 10, 4, 3, 1, 10, 6, 10, 7, 12});
            auto f = static_cast<FileFault>(pick(rng));
            const bool stall = f == FileFault::StallBeforeHeaders || f == FileFault::StallAfterHeaders ||
                               f == FileFault::StallMidBody;
            if (stall && stalled) f = FileFault::None; // one held file an update keeps each update short
            stalled = stalled || stall;
            ++injected[Name(f)];
            plan += " " + path + ": " + Name(f) + ";";
            const size_t cut = std::uniform_int_distribution<size_t>(1, bytes.size() - 1)(rng);
            switch (f) {
            case FileFault::Truncate: faults.SetFault(url, FaultServer::Make(Fault::DropMidBody, 0, "", cut)); break;
            case FileFault::StallBeforeHeaders: faults.SetFault(url, FaultServer::Make(Fault::StallBeforeHeaders)); break;
            case FileFault::StallAfterHeaders: faults.SetFault(url, FaultServer::Make(Fault::StallAfterHeaders)); break;
            case FileFault::StallMidBody: faults.SetFault(url, FaultServer::Make(Fault::StallMidBody, 0, "", cut)); break;
            case FileFault::WholeFileForRange: faults.SetFault(url, FaultServer::Make(Fault::IgnoreRange)); break;
            case FileFault::Range416:
                faults.SetFault(url, FaultServer::Make(Fault::Status, 416, "<html>416</html>"));
                break;
            case FileFault::ServerError:
                faults.SetFault(url, FaultServer::Make(Fault::Status, Chance(0.5) ? 500 : 503, "<html>down</html>"));
                break;
            case FileFault::WrongRange: faults.SetFault(url, FaultServer::Make(Fault::WrongRange)); break;
            case FileFault::WrongHash: {
                // What arrives is not what the manifest lists: another length, or the same with a byte changed.
                std::string bad = bytes;
                if (Chance(0.5))
                    bad[cut] = bad[cut] == 'x' ? 'y' : 'x';
                else
                    bad.resize(cut);
                faults.Serve(url, bad);
                break;
            }
            case FileFault::None:
            case FileFault::Count: break;
            }
        }
        // The manifests themselves fail now and then: the game carries on with what it has.
        faults.ClearFault("/config/allver-7.ver.txt");
        faults.ClearFault("/game-7.ver.txt");
        if (Chance(0.05)) {
            ++injected["version list 5xx"];
            plan += " version list 5xx;";
            faults.SetFault("/config/allver-7.ver.txt", FaultServer::Make(Fault::Status, 500, "down"));
        } else if (!stalled && Chance(0.03)) {
            ++injected["version list stall"];
            plan += " version list stall;";
            faults.SetFault("/config/allver-7.ver.txt", FaultServer::Make(Fault::StallBeforeHeaders));
        } else if (Chance(0.05)) {
            ++injected["group file 5xx"];
            plan += " group file 5xx;";
            faults.SetFault("/game-7.ver.txt", FaultServer::Make(Fault::Status, 502, "down"));
        }
    }

    // Frames until the condition holds (a bound that only a hung request reaches).
    void Run(engine::World& world, const std::function<bool()>& done, int maxFrames = 20000) {
        for (int i = 0; i < maxFrames && !done(); ++i) {
            // While the server's view is awaited a frame waits longer for the network, so its 3 s (30
            // frames) are not used up before a busy machine's loopback answers.
            engine::WebRequestManager::Instance().Wait(ResmgrNative::Instance().WaitingForRemote() ? 20 : 1);
            world.RunFrames(1, kFrame);
        }
    }
    static bool Idle() {
        auto& m = ResmgrNative::Instance();
        return m.task.empty() && m.runners.empty() && m.frametask.empty();
    }

    // Every entry's device copy is whole and one the server (or the build) published.
    void CheckView(const std::string& when) {
        auto& m = ResmgrNative::Instance();
        for (const char* group : {"game-7", "resources"}) {
            auto info = m.verLocal ? m.verLocal->FindGroup(group) : nullptr;
            ASSERT_TRUE(info) << when << ": group " << group;
            for (const auto& e : info->listfiles) {
                const std::string path = std::string(group) + "/" + e->name;
                EXPECT_TRUE(IsSafeFileName(e->name)) << when << ": " << path;
                std::optional<std::string> copy;
                if (e->state == ResState_UseDownloaded) copy = engine::ReadFile(Cache() / path);
                else if (e->state == ResState_UseLocal) copy = engine::ReadFile(Shipped() / path);
                else continue;
                const bool whole = copy && Hash(*copy) == e->hash && published[path].count(e->hash);
                if (!whole) {
                    ++corrupt;
                    ADD_FAILURE() << when << ": " << path << " state " << e->state << " copy "
                                  << (copy ? Hash(*copy) : "missing") << " entry " << e->hash << "; faults:" << plan;
                }
            }
        }
    }
    // Nothing but the data folder's "vercache" was written; the built-in folder is as shipped.
    void CheckDisk(const std::string& when) {
        for (const auto& entry : fs::recursive_directory_iterator(dir.Path())) {
            if (!entry.is_regular_file()) continue;
            const fs::path& p = entry.path();
            if (builtin.count(p)) {
                EXPECT_EQ(engine::ReadFile(p), builtin[p]) << when << ": the built-in " << p << " changed";
                continue;
            }
            auto inside = p.lexically_relative(Cache());
            if (inside.empty() || *inside.begin() == "..") {
                ++outside;
                ADD_FAILURE() << when << ": " << p << " is outside vercache";
            }
        }
        for (const auto& p : {dir.Path().parent_path() / "escape.txt", fs::path("/tmp/escape.txt")})
            EXPECT_FALSE(fs::exists(p)) << when << ": " << p;
    }
    // Which entries have a device copy, by path.
    std::set<std::string> DeviceCopies() {
        std::set<std::string> out;
        auto& m = ResmgrNative::Instance();
        for (const char* group : {"game-7", "resources"})
            if (auto info = m.verLocal ? m.verLocal->FindGroup(group) : nullptr)
                for (const auto& e : info->listfiles)
                    if (e->state == ResState_UseLocal || e->state == ResState_UseDownloaded)
                        out.insert(std::string(group) + "/" + e->name);
        return out;
    }

    engine::test::TempFolder dir;
    fs::path root;
    FaultServer faults;
    ScopedVerCode verCode{"7"};
    std::mt19937 rng{kSeed};
    std::vector<std::string> game;
    std::map<std::string, std::string> server;              // path in the cache -> what the release holds
    std::map<std::string, std::set<std::string>> published; // path -> every hash the build or server published
    std::map<fs::path, std::string> builtin;
    std::map<std::string, int> injected;
    std::string plan; // this update's faults, for the failure messages
    int corrupt = 0;
    int outside = 0;
};

TEST_F(DownloadFaultMatrixTest, AHundredUpdatesAgainstAFaultyServerNeverInstallACorruptFile) {
    struct rlimit unlimited {};
    ::getrlimit(RLIMIT_FSIZE, &unlimited);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    int startsOnTime = 0, chartsServed = 0, version = 1;
    std::set<std::string> copies;
    for (int update = 1; update <= kUpdates; ++update) {
        const std::string when = "update " + std::to_string(update);
        SCOPED_TRACE(when);
        // The first install meets the build's own list version, as the default deployment does, and now
        // and then a later release keeps the version it had: then no group file comes with the start-up,
        // and every download has to fetch the figures it is checked against.
        const bool equal = update == 1 || Chance(0.2);
        if (equal)
            ++injected["equal list version"];
        else
            ++version;
        Publish(version);
        // A full disk: no file may grow past a limit that cuts downloads, and sometimes the manifests, short.
        const bool full = Chance(0.1);
        if (full) {
            ++injected["disk full"];
            struct rlimit small = unlimited;
            small.rlim_cur = std::uniform_int_distribution<rlim_t>(200, 20000)(rng);
            ::setrlimit(RLIMIT_FSIZE, &small);
        }
        {
            engine::World world;
            StartUp();
            auto* helper = UpdateHelper::Instance();
            std::vector<double> finished;
            helper->OnDownLoadFinish.push_back([&] { finished.push_back(world.Time().time); });
            helper->BeginUpdate(faults.Url("/{0}"), {"game-7", "resources"}, 5, true);
            Run(world, [&] { return !finished.empty() && Idle(); });
            ASSERT_EQ(finished.size(), 1u) << "the start-up goes on once";
            if (finished[0] <= UpdateHelper::kBudget + 2 * kFrame) ++startsOnTime;

            // A chart only the server has, fetched on first use.
            std::optional<std::string> chart;
            ResmgrNative::Instance().LoadAssetTextAsync(
                "resources", "notes/n1.txt", "", [&](const std::string& t, const std::string&) { chart = t; }, nullptr);
            Run(world, [&] { return chart.has_value(); });
            ASSERT_TRUE(chart) << "the load answers";
            if (!chart->empty()) {
                EXPECT_TRUE(published["resources/notes/n1.txt"].count(Hash(*chart))) << "a served chart is whole";
                ++chartsServed;
            }
            ::setrlimit(RLIMIT_FSIZE, &unlimited);

            // The game reads every table it has, and gets a whole one.
            for (const auto& name : game) {
                std::optional<std::string> text;
                ResmgrNative::Instance().LoadTextAsset("game-7", name, "",
                                                       [&](const std::string& t, const std::string&) { text = t; });
                Run(world, [&] { return text.has_value(); });
                ASSERT_TRUE(text) << name;
                EXPECT_TRUE(published["game-7/" + name].count(Hash(*text))) << name << " reads whole; faults:" << plan;
            }
            CheckView(when);
            for (const auto& path : copies)
                EXPECT_TRUE(DeviceCopies().count(path)) << path << ": the old copy is kept";
        }
        faults.Release();
        engine::WebRequestManager::Instance().CloseIdleConnections();
        CheckDisk(when);

        // What the next start finds: the stored copy read back, without the server.
        {
            engine::World world;
            StartUp();
            bool ready = false;
            ResmgrNative::Instance().BeginInit("", [&](const std::optional<std::string>&) { ready = true; },
                                               {"game-7", "resources"}, 5, false);
            Run(world, [&] {
                engine::WebRequestManager::Instance().Poll();
                ResmgrNative::Instance().Update(static_cast<float>(kFrame));
                return ready;
            });
            ASSERT_TRUE(ready);
            CheckView(when + ", read back");
            copies = DeviceCopies();
        }
        if (HasFatalFailure()) break;
    }
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(corrupt, 0);
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(startsOnTime, kUpdates) << "every start-up went on within its 5 s";
    EXPECT_GT(chartsServed, 0) << "the on-demand download worked at least once";
    std::string summary = "fault matrix, seed " + std::to_string(kSeed) + ":";
    for (const auto& [what, n] : injected) summary += " " + what + " " + std::to_string(n) + ",";
    summary += " served chart loaded " + std::to_string(chartsServed) + "/" + std::to_string(kUpdates);
    RecordProperty("summary", summary);
    std::printf("%s\n", summary.c_str());
}

} // namespace
