#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sys/resource.h>
#include <zip.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/files/Crypto.h"
#include "engine/files/Files.h"
#include "engine/files/Paths.h"
#include "engine/net/WebRequestManager.h"
#include "engine/audio/ScopedAudioDevice.h"
#include "engine/files/ContentPackage.h"
#include "game/resources/Const.h"
#include "game/resources/NoteAssetManager.h"
#include "game/resources/SoundAssetManager.h"
#include "game/resources/ResmgrNative.h"
#include "game/resources/UpdateHelper.h"
#include "game/resources/TextAssetManager.h"
#include "game/data/TableParser.h"
#include "game/data/TablePreloader.h"
#include "game/data/UIConstData.h"
#include "tests/engine/files/TempFolder.h"
#include "tests/support/FaultServer.h"
#include "tests/game/resources/TestFiles.h"

using namespace TernGameRes;
using tt::test::FaultServer;
using Fault = FaultServer::Fault;

namespace {

using tt::test::Put;
using tt::test::Slurp;
using tt::test::Hash;

namespace fs = std::filesystem;

// A build that ships tables/a.txt in game-7 (list version 1), and a server whose version 2 changes it.
class UpdateTest : public ::testing::Test {
public:
    void SetUp() override {
        engine::Paths::SetResourceRoots({dir.Path() / "builtin"});
        engine::Paths::SetDataFolder(dir.Path() / "data");
        std::string group = "Ver:1|FileCount:1\ntables/a.txt|" + Hash("old") + "|3\n";
        Put(Shipped() / "game-7.ver.txt", group);
        Put(Shipped() / "game-7/tables/a.txt", "old");
        Put(Shipped() / "config/allver-7.ver.txt", "Ver:1\ngame-7||" + Hash(group) + "|1\n");
        newText = std::string(50000, 'n');
        ServeVersion2(newText, newText);
    }
    void TearDown() override {
        worldHolder.reset();
        server.Release();
        engine::WebRequestManager::Instance().CloseIdleConnections();
    }
    // The manifest describes `listed`; the server sends `served`.
    void ServeVersion2(const std::string& listed, const std::string& served, const std::string& extraLine = "") {
        std::string group = "Ver:2|FileCount:1\ntables/a.txt|" + Hash(listed) + "|" + std::to_string(listed.size()) +
                            "\n" + extraLine;
        server.Serve("/config/allver-7.ver.txt", "Ver:2\ngame-7||" + Hash(group) + "|1\n");
        server.Serve("/game-7.ver.txt", group);
        server.Serve("/game-7/tables/a.txt", served);
    }
    fs::path Shipped() const { return dir.Path() / "builtin/ShippedFiles"; }
    fs::path Cache() const { return dir.Path() / "data/vercache"; }

    // Runs the start-up update in a world on the manual clock; the times OnDownLoadFinish was raised. The
    // world stays until the next run or the end of the test, and the resource manager with it: the next
    // run is the next start of the game, which reads what the last one stored again.
    std::vector<double> RunUpdate(bool checkUpdate, double releaseAt = -1, int frames = 400) {
        worldHolder.reset();
        worldHolder = std::make_unique<engine::World>();
        engine::World& world = *worldHolder;
        auto* helper = UpdateHelper::Instance();
        std::vector<double> finished;
        helper->OnDownLoadFinish.push_back([&] { finished.push_back(world.Time().time); });
        helper->BeginUpdate(server.Url("/{0}"), {"game-7", "resources"}, 5, checkUpdate);
        for (int i = 0; i < frames; ++i) {
            if (releaseAt >= 0 && world.Time().time >= releaseAt) {
                server.Release();
                releaseAt = -1;
            }
            engine::WebRequestManager::Instance().Wait(20);
            world.RunFrames(1, 0.02);
        }
        return finished;
    }

    engine::test::TempFolder dir;
    FaultServer server;
    std::unique_ptr<engine::World> worldHolder;
    ScopedVerCode verCode{"7"};
    std::string newText;
};

TEST_F(UpdateTest, TheStartUpGoesOnOnceAndWithinFiveSeconds) {
    struct Case {
        const char* what;
        bool checkUpdate;
        Fault fault;
        double releaseAt;
        double latest;
    } cases[] = {
        {"no remote check", false, Fault::None, -1, 0.2},
        {"the server fails at once", true, Fault::Status, -1, 0.5},
        {"the server answers after 4 s", true, Fault::StallBeforeHeaders, 4, 5.1},
        {"a silent server", true, Fault::StallBeforeHeaders, -1, 5.1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        fs::remove_all(dir.Path() / "data", ec);
        server.SetFault("/config/allver-7.ver.txt", FaultServer::Make(c.fault, 500, "down"));
        auto finished = RunUpdate(c.checkUpdate, c.releaseAt);
        ASSERT_EQ(finished.size(), 1u);
        EXPECT_LE(finished[0], c.latest);
        if (c.fault == Fault::StallBeforeHeaders && c.releaseAt < 0) {
            EXPECT_GE(finished[0], 4.9);
        }
        server.ClearFault("/config/allver-7.ver.txt");
        server.Release();
        engine::WebRequestManager::Instance().CloseIdleConnections();
    }
}

TEST_F(UpdateTest, AChangedFileIsDownloadedCheckedAndRecorded) {
    auto finished = RunUpdate(true, -1, 100);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(Slurp(Cache() / "game-7/tables/a.txt"), newText);
    auto entry = ResmgrNative::Instance().GetResInfo("game-7", "tables/a.txt");
    EXPECT_EQ(entry->state, ResState_UseDownloaded);
    EXPECT_FALSE(entry->needupdate);
    EXPECT_NE(Slurp(Cache() / "game-7.ver.txt").find("tables/a.txt|" + Hash(newText) + "|50000|2"), std::string::npos);
}

// Downloads that go wrong: nothing corrupt is installed, nothing lands outside "vercache", the old copy
// stays in use and the start-up goes on.
TEST_F(UpdateTest, BadDownloadsLeaveTheOldCopy) {
    struct Case {
        const char* what;
        std::function<void(UpdateTest&)> arrange;
        bool keepsPart;
    } cases[] = {
        {"a wrong hash", [](UpdateTest& t) { t.ServeVersion2(t.newText, std::string(50000, 'x')); }, false},
        {"a truncated file",
         [](UpdateTest& t) {
             t.server.SetFault("/game-7/tables/a.txt", FaultServer::Make(Fault::DropMidBody, 0, "", 20000));
         },
         true},
        {"a resumed part that was bad", [](UpdateTest& t) {
             Put(t.Cache() / "game-7/tables/a.txt.temp", std::string(1000, 'b'));
             t.ServeVersion2(t.newText, t.newText);
         }, false},
        {"a path that climbs out of its group",
         [](UpdateTest& t) { t.ServeVersion2(t.newText, t.newText, "../../../escape.txt|h|1\n"); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        fs::remove_all(dir.Path() / "data", ec);
        server.ClearFault("/game-7/tables/a.txt");
        ServeVersion2(newText, newText);
        c.arrange(*this);
        engine::LogCapture log;
        auto finished = RunUpdate(true, -1, 100);
        ASSERT_EQ(finished.size(), 1u);
        auto entry = ResmgrNative::Instance().GetResInfo("game-7", "tables/a.txt");
        bool resumedBad = std::string(c.what) == "a resumed part that was bad";
        if (resumedBad) {
            // Retried once from byte 0, which then matched.
            EXPECT_EQ(Slurp(Cache() / "game-7/tables/a.txt"), newText);
            EXPECT_EQ(server.Requests("/game-7/tables/a.txt").back().range, "bytes=0-");
        } else if (std::string(c.what) == "a path that climbs out of its group") {
            EXPECT_TRUE(log.Contains("(ver)bad file name refused"));
            EXPECT_FALSE(fs::exists(dir.Path() / "escape.txt"));
            EXPECT_FALSE(fs::exists(dir.Path() / "data/escape.txt"));
            EXPECT_FALSE(ResmgrNative::Instance().GetResInfo("game-7", "../../../escape.txt"));
        } else {
            EXPECT_FALSE(fs::exists(Cache() / "game-7/tables/a.txt"));
            EXPECT_EQ(fs::exists(Cache() / "game-7/tables/a.txt.temp"), c.keepsPart);
            EXPECT_EQ(entry->state, ResState_UseLocal) << "the built-in copy stays in use";
            EXPECT_TRUE(entry->needupdate) << "tried again on the next start";
        }
        server.Release();
        engine::WebRequestManager::Instance().CloseIdleConnections();
    }
}

// Found by the fault matrix: a file marked for an update in an earlier run was downloaded unchecked
// when the server's view had not come within its 3 s (or failed), so whatever the server sent then was
// installed. Now its group file is fetched first and the download checked against it; without the group
// file nothing is asked for and the copy stays, marked.
TEST_F(UpdateTest, AFileMarkedEarlierIsCheckedAgainstTheGroupFileWhenTheServersViewIsMissing) {
    server.SetFault("/game-7/tables/a.txt", FaultServer::Make(Fault::Status, 503, "down"));
    ASSERT_EQ(RunUpdate(true, -1, 100).size(), 1u);
    ASSERT_NE(Slurp(Cache() / "game-7.ver.txt").find("tables/a.txt|" + Hash("old") + "|3|17"), std::string::npos)
        << "marked for the next start";
    engine::WebRequestManager::Instance().CloseIdleConnections();

    struct Case {
        const char* what;
        FaultServer::Behaviour list;
        bool groupFile;
        const char* logged;
    } cases[] = {
        {"the server's view comes too late", FaultServer::Make(Fault::StallBeforeHeaders), true,
         "does not match its manifest"},
        {"the server's view fails", FaultServer::Make(Fault::Status, 500, "down"), true, "does not match its manifest"},
        {"the group file fails too", FaultServer::Make(Fault::Status, 500, "down"), false,
         "game-7/tables/a.txt not downloaded: the group file of game-7 could not be fetched"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server.SetFault("/config/allver-7.ver.txt", c.list);
        server.SetFault("/game-7.ver.txt", c.groupFile ? FaultServer::Behaviour{} : FaultServer::Make(Fault::Status, 502, "down"));
        server.ClearFault("/game-7/tables/a.txt");
        server.Serve("/game-7/tables/a.txt", "not what any manifest lists");
        const size_t asked = server.Requests("/game-7/tables/a.txt").size();
        engine::LogCapture log;
        auto finished = RunUpdate(true);
        ASSERT_EQ(finished.size(), 1u);
        EXPECT_FALSE(fs::exists(Cache() / "game-7/tables/a.txt"));
        EXPECT_FALSE(fs::exists(Cache() / "game-7/tables/a.txt.temp"));
        auto entry = ResmgrNative::Instance().GetResInfo("game-7", "tables/a.txt");
        EXPECT_EQ(entry->state, ResState_UseLocal);
        EXPECT_TRUE(entry->needupdate);
        EXPECT_TRUE(log.Contains(c.logged));
        EXPECT_EQ(server.Requests("/game-7/tables/a.txt").size() - asked, c.groupFile ? 1u : 0u);
        server.Release();
        engine::WebRequestManager::Instance().CloseIdleConnections();
    }
    server.ClearFault("/game-7.ver.txt");
}

TEST_F(UpdateTest, AFullDiskKeepsTheOldCopyAndDropsThePart) {
    // The process may not grow a file past 20000 bytes: writes beyond fail as on a full disk.
    struct rlimit saved {};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 20000;
    ::setrlimit(RLIMIT_FSIZE, &small);
    engine::LogCapture log;
    auto finished = RunUpdate(true, -1, 100);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    ASSERT_EQ(finished.size(), 1u);
    EXPECT_FALSE(fs::exists(Cache() / "game-7/tables/a.txt"));
    EXPECT_FALSE(fs::exists(Cache() / "game-7/tables/a.txt.temp"));
    EXPECT_EQ(ResmgrNative::Instance().GetResInfo("game-7", "tables/a.txt")->state, ResState_UseLocal);
    EXPECT_TRUE(log.Contains("cannot write"));
}

// A chart and a sound only the server has: fetched on first use, checked, cached, and read from the
// cache on the next start with the server gone.
TEST_F(UpdateTest, ServedChartsAndSoundsLoadOnFirstUseAndFromTheCacheAfter) {
    engine::ScopedAudioDevice device;
    // A whole song, long enough to be streamed rather than decoded.
    auto mp3 = engine::ReadFileBytes(std::string(TT_BINARY_DIR) + "/songs/Sounds/Songs/song02.mp3");
    ASSERT_TRUE(mp3) << "the build synthesises the demo songs";
    // A package made the way tools/contentpack makes one.
    std::string package;
    {
        auto zipped = [&] {
            zip_error_t err;
            zip_error_init(&err);
            zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &err);
            zip_t* z = zip_open_from_source(buffer, ZIP_TRUNCATE, &err);
            zip_source_keep(buffer);
            zip_file_add(z, "Song02.mp3", zip_source_buffer(z, mp3->data(), mp3->size(), 0), 0);
            zip_close(z);
            zip_stat_t st;
            zip_source_stat(buffer, &st);
            std::string out(static_cast<size_t>(st.size), '\0');
            zip_source_open(buffer);
            zip_source_read(buffer, out.data(), out.size());
            zip_source_close(buffer);
            zip_source_free(buffer);
            zip_error_fini(&err);
            return out;
        }();
        package = zipped;
    }
    std::string chart = "0\t1000\n";
    // The build ships the group (empty here): a stored group the build does not know is not kept.
    std::string shippedResources = "Ver:1|FileCount:0\n";
    Put(Shipped() / "resources.ver.txt", shippedResources);
    Put(Shipped() / "config/allver-7.ver.txt",
        Slurp(Shipped() / "config/allver-7.ver.txt") + "resources||" + Hash(shippedResources) + "|0\n");
    std::string resources = "Ver:2|FileCount:2\nnotes/song02.txt|" + Hash(chart) + "|" + std::to_string(chart.size()) +
                            "\nsounds/Song02|" + Hash(package) + "|" + std::to_string(package.size()) + "\n";
    std::string game = "Ver:2|FileCount:0\n";
    server.Serve("/config/allver-7.ver.txt", "Ver:2\ngame-7||" + Hash(game) + "|0\nresources||" + Hash(resources) + "|2\n");
    server.Serve("/game-7.ver.txt", game);
    server.Serve("/resources.ver.txt", resources);
    server.Serve("/resources/notes/song02.txt", chart);
    server.Serve("/resources/sounds/song02", package); // extensionless names are asked for lower-cased

    auto finished = RunUpdate(true, -1, 200);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_FALSE(SoundAssetManager::Instance().CheckFileExist("Song02")) << "listed by the server only";
    {
        engine::World world;
        std::vector<int> notes, sounds;
        NoteAssetManager::Instance().Preload({"song02"}, [&](int i) { notes.push_back(i); });
        SoundAssetManager::Instance().Preload({"Song02"}, [&](int i) { sounds.push_back(i); });
        for (int i = 0; i < 300 && (notes.empty() || sounds.empty()); ++i) {
            engine::WebRequestManager::Instance().Wait(20);
            engine::WebRequestManager::Instance().Poll();
            ResmgrNative::Instance().Update(0.02f);
        }
        EXPECT_EQ(notes, std::vector<int>{0});
        EXPECT_EQ(sounds, std::vector<int>{0});
        EXPECT_EQ(NoteAssetManager::Instance().Load("song02").value_or(""), chart);
        EXPECT_TRUE(SoundAssetManager::Instance().IsLoaded("Song02"));
        // The song plays from the package's bytes, decoded as it plays, not held as PCM.
        ClipPtr clip = SoundAssetManager::Instance().Load("Song02");
        ASSERT_TRUE(clip);
        EXPECT_TRUE(clip->IsStreamed());
        EXPECT_GT(clip->GetLength(), 10.0);
        EXPECT_TRUE(SoundAssetManager::Instance().CheckFileExist("sounds/Song02"));
    }
    EXPECT_EQ(Slurp(Cache() / "resources/notes/song02.txt"), chart);
    EXPECT_EQ(ResmgrNative::Instance().GetResInfo("resources", "sounds/Song02")->state, ResState_UseDownloaded);
    size_t served = server.Requests("/resources/notes/song02.txt").size();

    // Next start, server down: the cached copy is used and nothing is asked for.
    auto again = RunUpdate(false, -1, 100);
    ASSERT_EQ(again.size(), 1u);
    std::optional<std::string> text;
    ResmgrNative::Instance().LoadAssetTextAsync("resources", "notes/song02.txt", "",
                                                [&](const std::string& t, const std::string&) { text = t; }, nullptr);
    for (int i = 0; i < 100 && !text; ++i) {
        engine::WebRequestManager::Instance().Poll();
        ResmgrNative::Instance().Update(0.02f);
    }
    EXPECT_EQ(text.value_or(""), chart);
    EXPECT_EQ(server.Requests("/resources/notes/song02.txt").size(), served);
    // Prefetching what is on the device asks the server for nothing either.
    const size_t packages = server.Requests("/resources/sounds/song02").size();
    SoundAssetManager::Instance().Predown("Song02");
    NoteAssetManager::Instance().Predown("song02");
    for (int i = 0; i < 100 && !(SoundAssetManager::Instance().IsLoaded("Song02") &&
                                 NoteAssetManager::Instance().IsLoaded("song02.txt")); ++i) {
        engine::WebRequestManager::Instance().Poll();
        ResmgrNative::Instance().Update(0.02f);
    }
    EXPECT_TRUE(NoteAssetManager::Instance().IsLoaded("song02.txt"));
    EXPECT_EQ(server.Requests("/resources/sounds/song02").size(), packages);
    EXPECT_EQ(server.Requests("/resources/notes/song02.txt").size(), served);
}

TEST_F(UpdateTest, APackageThatCannotBeReadIsDemotedToTheServersCopy) {
    std::string resources = "Ver:1|FileCount:1\nsounds/broken|" + Hash("not a zip") + "|9\n";
    Put(Shipped() / "resources.ver.txt", resources);
    Put(Shipped() / "resources/sounds/broken", "not a zip");
    std::string list = Slurp(Shipped() / "config/allver-7.ver.txt");
    Put(Shipped() / "config/allver-7.ver.txt", list + "resources||" + Hash(resources) + "|1\n");
    RunUpdate(false, -1, 100);
    auto& m = ResmgrNative::Instance();
    bool called = false;
    engine::LogCapture log;
    m.LoadContentPack("resources", "sounds/broken", "", [&](std::shared_ptr<engine::ContentPackage> p, const std::string&) {
        called = true;
        EXPECT_FALSE(p);
    });
    for (int i = 0; i < 100 && !called; ++i) {
        engine::WebRequestManager::Instance().Poll();
        m.Update(0.02f);
    }
    EXPECT_TRUE(called);
    EXPECT_EQ(m.GetResInfo("resources", "sounds/broken")->state, ResState_UseRemote);
    EXPECT_TRUE(log.Contains("Load ContentPack Failure"));
}

// The table reader reads through the text asset manager: a table the update delivered replaces the
// built-in one; without a delivered copy, or when it cannot be read, the built-in table serves.
TEST_F(UpdateTest, ADeliveredTableReplacesTheBuiltInOneForTheTableReader) {
    const std::string builtIn = "d\nId\tdes\tvalue\n2\tbuilt in\t3\n";
    const std::string delivered = "d\nId\tdes\tvalue\n2\tdelivered\t9\n";
    Put(dir.Path() / "builtin/Tables/a.txt", builtIn);
    Put(dir.Path() / "builtin/LocalData/Tables.json", R"(["a"])");
    Put(Shipped() / "game-7/tables/a.txt", builtIn);
    ServeVersion2(delivered, delivered);
    TextAssetManager::InstallAsTableSource();
    struct Driver : engine::Component {};
    // Preloads the listed tables as the start-up does and reads table "a" through the table reader.
    // The test's worlds run inside one for the whole process, so the resource manager outlives each of them.
    engine::World process;
    auto readValue = [&] {
        worldHolder.reset();
        TextAssetManager::Instance().UnloadAll(); // the text manager reads its sources again
        engine::World world;
        UpdateHelper::Instance(); // moves the resource manager on each frame
        TernGames::TablePreloader tables;
        world.CreateObject("tables")->AddComponent<Driver>()->StartRoutine(tables.LoadAllTables());
        EXPECT_TRUE(world.RunUntil([&] { return tables.Finished(); }, 200, 0.02));
        auto records = TernGames::TableParser::Parse<TernGames::UIConstData>("a");
        return records && records.Value().size() == 1 ? records.Value()[0]->value : -1.f;
    };
    EXPECT_EQ(readValue(), 3.f) << "no update: the built-in table";

    ASSERT_EQ(RunUpdate(true, -1, 100).size(), 1u);
    ASSERT_TRUE(TextAssetManager::Delivered("tables/a.txt"));
    EXPECT_EQ(readValue(), 9.f) << "the delivered table replaces the built-in one";

    // A delivered copy that is gone or damaged goes back for download, the group's built-in copy serving
    // meanwhile; the next start repairs it, at the list version it already has.
    struct Case {
        const char* what;
        std::function<void()> harm;
        const char* logged;
    } cases[] = {
        {"gone", [&] { fs::remove(Cache() / "game-7/tables/a.txt"); }, "cached copy has 0 bytes"},
        {"cut short", [&] { Put(Cache() / "game-7/tables/a.txt", delivered.substr(0, 20)); }, "cached copy has 20 bytes"},
        {"changed", [&] { Put(Cache() / "game-7/tables/a.txt", "d\nId\tdes\tvalue\n2\tdelivered\t7\n"); },
         "does not match its manifest's hash"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.harm();
        engine::LogCapture log;
        EXPECT_EQ(readValue(), 3.f);
        EXPECT_TRUE(log.Contains(c.logged));
        auto entry = ResmgrNative::Instance().GetResInfo("game-7", "tables/a.txt");
        EXPECT_EQ(entry->state, ResState_UseLocal);
        EXPECT_TRUE(entry->needupdate);
        EXPECT_NE(Slurp(Cache() / "game-7.ver.txt").find("tables/a.txt|" + Hash(builtIn)), std::string::npos)
            << "recorded for the next start";
        ASSERT_EQ(RunUpdate(true, -1, 100).size(), 1u);
        EXPECT_EQ(readValue(), 9.f) << "the next start repairs it";
    }
}

} // namespace
