/*
 * Drives the resource manager against a temporary folder and a local HTTP server, and checks what
 * it queues, downloads, compares and hands out. The tests write built-in or cached files or serve
 * remote ones, ask the manager for something, and run frames while callbacks record the results in
 * local variables. The manager lives in the current engine world, so replacing the world stands
 * for restarting the game. Time is a counter raised by the frame step, which lets a test state
 * when a callback must come.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/files/ContentPackage.h"
#include "engine/files/Crypto.h"
#include "engine/files/Paths.h"
#include "engine/net/WebRequest.h"
#include "engine/net/WebRequestManager.h"
#include "game/resources/Const.h"
#include "game/resources/ResmgrNative.h"
#include "game/resources/ResourceManager.h"
#include "tests/engine/files/TempFolder.h"
#include "tests/support/FaultServer.h"
#include "tools/contentpack/ContentPack.h"
#include "tests/game/resources/TestFiles.h"

using namespace TernGameRes;
using tt::test::FaultServer;
using Fault = FaultServer::Fault;

namespace {

using tt::test::Put;
using tt::test::Slurp;
using tt::test::Hash;

namespace fs = std::filesystem;

// GoogleTest builds a new fixture for each test, so folder, server and clock start afresh;
// singletons and static maps do not. The version code 7 matches the 7 in file names such as
// config/allver-7.ver.txt.
class ResmgrNativeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both roots must point into the temporary folder before a world exists, so that the
        // manager made in it finds this test's files.
        engine::Paths::SetResourceRoots({dir.Path() / "builtin"});
        engine::Paths::SetDataFolder(dir.Path() / "data");
        NewStart();
    }
    void TearDown() override {
        // The manager goes with the last world, and its requests with it, before the server they were sent to.
        start.reset();
        server.Release();
        engine::WebRequestManager::Instance().CloseIdleConnections();
    }
    // A new start: the manager is made again in the next world.
    void NewStart() {
        // The old world is destroyed first; assigning the new one directly would construct it
        // while the old one still lived.
        start.reset();
        start = std::make_unique<engine::World>();
    }
    fs::path Shipped() const { return dir.Path() / "builtin/ShippedFiles"; }
    fs::path Cache() const { return dir.Path() / "data/vercache"; }

    // One frame: the network poll, then the manager, on the manual clock.
    void Frame(float dt = 0.02f) {
        auto& net = engine::WebRequestManager::Instance();
        net.Wait(20); // about one frame of real time, so a loaded machine still answers within the frames a case allows
        net.Poll();
        ResmgrNative::Instance().Update(dt);
        // The clock moves after the update, so a callback made inside it records the time at which
        // the frame began: 0 in the first frame, 0.02 in the second.
        now += dt;
    }
    // Writes a built-in group list and the index that names it. The index holds the hash of
    // exactly this text, so the two agree; its file count is fixed at 1, so groupText should list
    // one file.
    void Ship(const std::string& group, const std::string& groupText, int ver) {
        Put(Shipped() / (group + ".ver.txt"), groupText);
        Put(Shipped() / "config/allver-7.ver.txt", "Ver:" + std::to_string(ver) + "\n" + group + "||" + Hash(groupText) + "|1\n");
    }

    engine::test::TempFolder dir;
    FaultServer server;
    ScopedVerCode verCode{"7"};
    double now = 0;
    std::unique_ptr<engine::World> start;
};

// Running requests and completions have separate limits: five may be in flight, yet one callback
// is made per frame, so twelve tasks need at least twelve frames.
TEST_F(ResmgrNativeTest, TwelveTasksRunFiveAtATimeAndFinishOneAFrame) {
    // Joined by appending: GCC 12 reports a false overlap in "literal" + std::string at -O3.
    auto numbered = [](const char* prefix, int i) {
        std::string name = prefix;
        name += std::to_string(i);
        return name;
    };
    for (int i = 0; i < 12; ++i) Put(Shipped() / numbered("f", i), std::to_string(i));
    auto& m = ResmgrNative::Instance();
    m.taskMaxCount = 5;
    std::vector<std::string> done;
    for (int i = 0; i < 12; ++i)
        m.LoadFromShippedFiles(numbered("f", i), numbered("t", i),
                               [&](engine::WebRequest* www, const std::string& tag) { done.push_back(tag + "=" + www->Text()); });
    // Adding a task leaves it in the queue; the update below moves five of the twelve to the
    // runners, which leaves seven.
    EXPECT_EQ(m.taskCount(), 12);
    m.Update(0.02f);
    EXPECT_EQ(m.runnerCount(), 5);
    EXPECT_EQ(m.taskCount(), 7);
    int frames = 0;
    size_t lastDone = 0;
    while (done.size() < 12 && frames < 500) {
        Frame();
        ++frames;
        // The unsigned difference cannot wrap, because done only grows and lastDone is an earlier
        // size of it.
        EXPECT_LE(done.size() - lastDone, 1u) << "at most one completion a frame";
        EXPECT_LE(m.runnerCount(), 5);
        lastDone = done.size();
    }
    ASSERT_EQ(done.size(), 12u);
    EXPECT_EQ(done.front(), "t0=0");
    EXPECT_EQ(m.taskState.ToString(), "12/12");
    Frame();
    EXPECT_TRUE(m.taskFinished);
}

// The two requests agree in address and tag, so the second joins the waiting task and its callback
// replaces the first. A caller must not count on an answer when someone else asks for the same
// file before it has loaded.
TEST_F(ResmgrNativeTest, RepeatedAddressesMergeAndOnlyTheLastCallerIsCalled) {
    Put(Shipped() / "a.txt", "text");
    auto& m = ResmgrNative::Instance();
    int first = 0, second = 0;
    m.LoadFromShippedFiles("a.txt", "", [&](engine::WebRequest*, const std::string&) { ++first; });
    m.LoadFromShippedFiles("a.txt", "", [&](engine::WebRequest*, const std::string&) { ++second; });
    EXPECT_EQ(m.taskCount(), 1);
    bool finished = false;
    m.WaitForTaskFinish([&] { finished = true; });
    for (int i = 0; i < 50 && !finished; ++i) Frame();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_TRUE(finished);
}

// When onInit is called, and with what, for the ways a server can answer. Times are on the manual
// clock; an answer is seen a few frames after its moment, as the network needs its turns.
TEST_F(ResmgrNativeTest, InitialisationWaitsThreeSecondsForTheServer) {
    struct Call {
        bool error;
        double from, to; // when, on the manual clock
    };
    // What the server does in one run, and the calls of onInit that must follow, in order. An
    // answer held until 4 s gives two calls: one near 3 s, when the waiting ends, and one after
    // the server's data has come.
    struct Case {
        const char* what;
        bool checkRemote;
        bool serverUp;
        double answerAt; // <0: at once; >100: never
        std::vector<Call> calls;
    } cases[] = {
        {"no server check", false, true, -1, {{false, 0, 0.5}}},
        {"the server fails at once", true, false, -1, {{true, 0, 0.5}}},
        {"the server answers after 4 s", true, true, 4, {{false, 3, 3.2}, {false, 4, 5}}},
        {"a silent server", true, true, 1000, {{false, 3, 3.2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NewStart();
        FaultServer remote;
        Ship("game-7", "Ver:1|FileCount:1\na.txt|ha|1\n", 1);
        // Without these two paths the server has nothing to offer, so the check fails at once and
        // onInit receives an error.
        if (c.serverUp) {
            remote.Serve("/config/allver-7.ver.txt", "Ver:2\ngame-7||gh|1\n");
            remote.Serve("/game-7.ver.txt", "Ver:2|FileCount:1\na.txt|new|2\n");
        }
        if (c.answerAt > 0) remote.SetFault("/config/allver-7.ver.txt", FaultServer::Make(Fault::StallBeforeHeaders));
        now = 0;
        std::vector<std::pair<bool, double>> calls;
        auto& m = ResmgrNative::Instance();
        m.BeginInit(remote.Url("/{0}"), [&](const std::optional<std::string>& e) { calls.emplace_back(e.has_value(), now); },
                    {"game-7"}, 5, c.checkRemote);
        bool released = false;
        // The loop runs to its end even after a call, so that an extra call would be counted.
        for (int frame = 0; frame < 400; ++frame) { // 8 s
            // With answerAt 4 the hold ends after about 200 frames; with 1000 the condition is not
            // met within 8 s and the server stays silent.
            if (!released && c.answerAt > 0 && now >= c.answerAt) {
                remote.Release();
                released = true;
            }
            Frame();
        }
        ASSERT_EQ(calls.size(), c.calls.size());
        for (size_t i = 0; i < calls.size(); ++i) {
            EXPECT_EQ(calls[i].first, c.calls[i].error) << i;
            EXPECT_GE(calls[i].second, c.calls[i].from) << i;
            EXPECT_LE(calls[i].second, c.calls[i].to) << i;
        }
        if (!c.checkRemote) {
            EXPECT_TRUE(remote.Requests("/config/allver-7.ver.txt").empty());
        }
        // This server is local to the loop body, so whatever talks to it has to be gone before the
        // round ends; in the silent case it is still holding its answer here.
        remote.Release();
        start.reset(); // the manager's requests go before the server
        engine::WebRequestManager::Instance().CloseIdleConnections();
    }
}

// The comparison of the server's view with the local one.
TEST_F(ResmgrNativeTest, TheComparisonMarksWhatMustBeDownloaded) {
    // The lists differ in chosen ways: same.txt agrees, longer.txt keeps hash h2 but grows from 20
    // to 21 bytes, new.txt is on the server only, and Thumbs.db differs yet must be skipped.
    Put(Shipped() / "game-7.ver.txt", "Ver:1|FileCount:3\nsame.txt|h1|10\nlonger.txt|h2|20\nThumbs.db|h|1\n");
    Put(Shipped() / "resources.ver.txt", "Ver:10|FileCount:1\nkeep.txt|k|1\n");
    // The hashes are computed from the files as written, so the local index agrees with its group
    // lists.
    Put(Shipped() / "config/allver-7.ver.txt",
        "Ver:1\ngame-7||" + Hash(Slurp(Shipped() / "game-7.ver.txt")) + "|3\nresources||" +
            Hash(Slurp(Shipped() / "resources.ver.txt")) + "|1\n");
    server.Serve("/config/allver-7.ver.txt", "Ver:8\ngame-7||newhash|4\nresources||r|1\nbroken||b|1\n");
    server.Serve("/game-7.ver.txt", "Ver:8|FileCount:4\nsame.txt|h1|10\nlonger.txt|h2|21\nnew.txt|h3|30\nThumbs.db|x|2\n");
    server.SetFault("/broken.ver.txt", FaultServer::Make(Fault::Status, 500, "down"));

    auto& m = ResmgrNative::Instance();
    int calls = 0;
    m.BeginInit(server.Url("/{0}"), [&](const std::optional<std::string>& e) { ++calls; EXPECT_FALSE(e); },
                {"game-7", "resources", "broken"}, 5, true);
    for (int i = 0; i < 100 && calls == 0; ++i) Frame();
    ASSERT_EQ(calls, 1);

    auto game = m.verLocal->FindGroup("game-7");
    EXPECT_EQ(game->listverid, 8);
    EXPECT_EQ(game->grouphash, "newhash");
    EXPECT_FALSE(m.GetResInfo("game-7", "same.txt")->needupdate);
    EXPECT_TRUE(m.GetResInfo("game-7", "longer.txt")->needupdate) << "same hash, other length";
    EXPECT_EQ(m.GetResInfo("game-7", "longer.txt")->state, ResState_UseLocal) << "the old copy stays in use";
    auto added = m.GetResInfo("game-7", "new.txt");
    ASSERT_TRUE(added);
    EXPECT_EQ(added->state, ResState_UseRemote);
    EXPECT_TRUE(added->needupdate);
    // Four is the server's count, which includes Thumbs.db although it is not offered for
    // download.
    EXPECT_EQ(game->groupfilecount, 4);
    // Neither file is on disk in this test, so the answers come from the recorded entries and not
    // from a search of the folders.
    EXPECT_FALSE(m.CheckFileExist("game-7", "new.txt"));
    EXPECT_TRUE(m.CheckFileExist("game-7", "same.txt"));

    // A local group newer than the server's list is left alone, while the view takes the server's version.
    EXPECT_EQ(m.verLocal->FindGroup("resources")->listverid, 10);
    EXPECT_EQ(m.verLocal->ver, 8);
    // A group whose file list failed keeps its version: none here, so it is still not stamped.
    EXPECT_EQ(m.verLocal->FindGroup("broken")->listverid, 0);

    std::vector<std::string> need;
    for (const auto& e : m.GetNeedDownloadRes({"game-7", "resources"})) need.push_back(e->name);
    EXPECT_EQ(need, (std::vector<std::string>{"longer.txt", "new.txt"})) << "Thumbs.db is never downloaded";
    // The compared view is saved in the cache. A saved line has a fourth field after name, hash
    // and length, which the server's lists lack.
    EXPECT_NE(Slurp(Cache() / "game-7.ver.txt").find("new.txt|h3|30|19"), std::string::npos);
    EXPECT_EQ(Slurp(Cache() / "vercache.ver.txt").substr(0, 6), "Ver:8\n");
}

// The partial file already holds all 5000 bytes, so resuming asks for data from offset 5000, one
// past the last byte, and the server answers 416. If the file were kept, each later try would ask
// for the same range and fail again.
TEST_F(ResmgrNativeTest, A416DeletesThePartialFileSoTheNextDownloadStartsFromZero) {
    std::string body(5000, 'q');
    server.Serve("/resources/big.bin", body);
    Put(Cache() / "resources/big.bin.temp", body);
    auto& m = ResmgrNative::Instance();
    m.remoteurl = server.Url("/{0}");
    engine::LogCapture log;
    int calls = 0;
    m.LoadFromRemote("resources/big.bin", "", [&](engine::WebRequest* www, const std::string&) {
        ++calls;
        EXPECT_EQ(www->ResponseCode(), 416);
    }, nullptr, true);
    for (int i = 0; i < 100 && calls == 0; ++i) Frame();
    ASSERT_EQ(calls, 1);
    EXPECT_TRUE(log.Contains("Download Error HTTP/1.1 416"));
    EXPECT_FALSE(fs::exists(Cache() / "resources/big.bin.temp"));

    m.LoadFromRemote("resources/big.bin", "", [&](engine::WebRequest*, const std::string&) { ++calls; }, nullptr, true);
    // The count stands at 1 after the failure, and the second callback raises it to 2, which ends
    // the loop.
    for (int i = 0; i < 100 && calls == 1; ++i) Frame();
    EXPECT_EQ(Slurp(Cache() / "resources/big.bin"), body);
    EXPECT_EQ(server.Requests("/resources/big.bin").back().range, "bytes=0-");
}

TEST_F(ResmgrNativeTest, BadSettingsAreRefusedAndAddressesAreBuiltSafely) {
    Ship("game-7", "Ver:1|FileCount:1\na.txt|ha|1\n", 1);
    auto& m = ResmgrNative::Instance();
    engine::LogCapture log;
    int calls = 0;
    m.BeginInit("http://127.0.0.1:1/no-slot", [&](const std::optional<std::string>& e) { ++calls; EXPECT_FALSE(e); },
                {"game-7"}, 0, true);
    // All 50 frames are run whether or not the call has come, so that a second one would show in
    // the count.
    for (int i = 0; i < 50; ++i) Frame();
    EXPECT_EQ(calls, 1) << "no remote: the local view alone";
    EXPECT_EQ(m.taskMaxCount, 1);
    EXPECT_TRUE(m.remoteurl.empty());
    EXPECT_TRUE(log.Contains("refused"));
    // With no tasks the progress must be 0 and not the result of a division by zero. Otherwise the
    // value is compared with itself, which fails just for NaN.
    EXPECT_EQ(m.taskState.per(), m.taskState.taskcount ? m.taskState.per() : 0.f);

    // The %d has to come through unchanged: the text around the slot is not a format string. Names
    // under resources are lower-cased and a space becomes %20, while the game-7 path keeps its
    // capitals.
    m.remoteurl = "http://h/{0}?v=%d";
    EXPECT_EQ(m.RemoteUrl("resources/Sounds/Song 01"), "http://h/resources/sounds/song%2001?v=%d");
    EXPECT_EQ(m.RemoteUrl("game-7/tables/SongData.txt"), "http://h/game-7/tables/SongData.txt?v=%d");
    bool answered = false;
    // A path with .. is refused inside the call: the callback gets a null request before a frame
    // has run, and nothing is queued. A callback must therefore check the pointer before using it.
    m.LoadFromRemote("../../etc/passwd", "", [&](engine::WebRequest* www, const std::string&) {
        answered = true;
        EXPECT_EQ(www, nullptr);
    }, nullptr, true);
    EXPECT_TRUE(answered);
    EXPECT_EQ(m.taskCount(), 0);
}

} // namespace

namespace {

// Cached files come from disk, so Update alone moves the queue and the network is not polled. The
// package takes two updates, and the bytes queued behind it are answered in the third.
TEST_F(ResmgrNativeTest, CachedPackagesAreMadeOnOneFrameAndHandedOutOnTheNext) {
    std::string error;
    auto zip = contentpack::MakePackage({{"clip.txt", {'h', 'i'}}}, error);
    ASSERT_TRUE(zip) << error;
    Put(Cache() / "resources/sounds/clip", std::string(zip->begin(), zip->end()));
    Put(Cache() / "resources/raw.bin", "raw");
    auto& m = ResmgrNative::Instance();
    std::shared_ptr<engine::ContentPackage> package;
    std::vector<std::uint8_t> raw;
    int answers = 0;
    m.LoadContentPackFromCache("resources/sounds/clip", "t", [&](std::shared_ptr<engine::ContentPackage> p, const std::string&) {
        package = p;
        ++answers;
    });
    m.LoadBytesFromCache("resources/raw.bin", "t", [&](const std::vector<std::uint8_t>& b, const std::string&) {
        raw = b;
        ++answers;
    });
    m.Update(0.02f); // the package is made: nothing else this frame
    EXPECT_EQ(answers, 0);
    m.Update(0.02f); // handed out
    EXPECT_EQ(answers, 1);
    ASSERT_TRUE(package);
    EXPECT_EQ(package->LoadText("clip").value_or(""), "hi");
    m.Update(0.02f);
    EXPECT_EQ(raw, (std::vector<std::uint8_t>{'r', 'a', 'w'}));
    EXPECT_EQ(m.taskState.ToString(), "2/2");
}

TEST_F(ResmgrNativeTest, TheStaticPackageCacheKeepsWhatMayNotBeUnloaded) {
    std::string error;
    auto zip = contentpack::MakePackage({{"a.txt", {'a'}}}, error);
    ResourceManager::mLoadedContentPacks["keep"] = engine::ContentPackage::LoadFromBytes(*zip);
    // Both maps share one package; its entry here is what makes the unloading of all packages
    // below pass over it.
    ResourceManager::mDontUnloadContentPacks["keep"] = ResourceManager::mLoadedContentPacks["keep"];
    ResourceManager::mLoadedContentPacks["drop"] = engine::ContentPackage::LoadFromBytes(*zip);
    EXPECT_EQ(ResourceManager::LoadAssetText("KEEP", "a").value_or(""), "a") << "paths are looked up lower-cased";
    ResourceManager::UnloadAllAssetBunblde();
    EXPECT_TRUE(ResourceManager::GetContentPackInfo("keep"));
    engine::LogCapture log;
    EXPECT_FALSE(ResourceManager::GetLoadedContentPack("drop"));
    EXPECT_TRUE(log.Contains("Fail to load bundle, drop"));
    // Unloading by name with true removes even a package that the unloading of all had to keep.
    ResourceManager::UnloadContentPack("keep", true);
    EXPECT_FALSE(ResourceManager::GetContentPackInfo("keep"));
    // The group it asks for is not one the start-up requests: the answer is none, at once.
    int answers = 0;
    ResourceManager::LoadContentPackAsync("sounds/x", [&](PackagePtr p) {
        ++answers;
        EXPECT_FALSE(p);
    });
    EXPECT_EQ(answers, 1);
    // A refused load must leave no entry here, or the package would still count as being loaded.
    EXPECT_TRUE(ResourceManager::mLoadingContentPacks.empty());
}

} // namespace
