/*
 * Checks, over whole starts of the game, that served files reach the device intact and that
 * damaged, unreadable or changed ones are handled. A test publishes a release on the local server,
 * runs the start-up update in a new world, then asks for a chart or the table and inspects the
 * cache, the entries and the log. The table is updated during the start-up, while a chart the
 * device lacks is fetched on request. The data folder outlives a world, so a second start models
 * an existing install, and deleting the folder models a first one.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/audio/ScopedAudioDevice.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/files/Paths.h"
#include "engine/net/WebRequestManager.h"
#include "game/resources/Const.h"
#include "game/resources/NoteAssetManager.h"
#include "game/resources/ResmgrNative.h"
#include "game/resources/SoundAssetManager.h"
#include "game/resources/UpdateHelper.h"
#include "tests/engine/files/TempFolder.h"
#include "tests/game/resources/TestFiles.h"
#include "tests/support/FaultServer.h"
#include "tools/contentpack/ContentPack.h"

using namespace TernGameRes;
using tt::test::FaultServer;
using Fault = FaultServer::Fault;

namespace {

using tt::test::Hash;
using tt::test::Put;
using tt::test::Slurp;

namespace fs = std::filesystem;

// The build ships game-7 (tables/a.txt) and resources (notes/n0.txt) at list version 1; the server
// also has notes/n1.txt. Each case runs with the server at the built-in copy's list version (the
// comparison then fetches no group file) and above it.
class ServedContentTest : public ::testing::Test {
public:
    // No world is made here, as Start does that; the built-in files and both roots have to be in
    // place before it.
    void SetUp() override {
        engine::Paths::SetResourceRoots({dir.Path() / "builtin"});
        engine::Paths::SetDataFolder(dir.Path() / "data");
        // The first two match the built-in copies. The chart n1.txt is on the server only, and its
        // 20000 bytes are enough for every kind of damage used below.
        files = {{"game-7/tables/a.txt", "table a"}, {"resources/notes/n0.txt", "chart zero"},
                 {"resources/notes/n1.txt", std::string(20000, 'c')}};
        // A line holds name, hash and length: "table a" is 7 bytes and "chart zero" is 10. The
        // index written further down holds the hash of each list's whole text, so a list cannot be
        // changed without it.
        const std::string game = "Ver:1|FileCount:1\ntables/a.txt|" + Hash("table a") + "|7\n";
        const std::string res = "Ver:1|FileCount:1\nnotes/n0.txt|" + Hash("chart zero") + "|10\n";
        Put(Shipped() / "game-7.ver.txt", game);
        Put(Shipped() / "resources.ver.txt", res);
        Put(Shipped() / "game-7/tables/a.txt", "table a");
        Put(Shipped() / "resources/notes/n0.txt", "chart zero");
        Put(Shipped() / "config/allver-7.ver.txt",
            "Ver:1\ngame-7||" + Hash(game) + "|1\nresources||" + Hash(res) + "|1\n");
    }
    void TearDown() override {
        // The world goes first and takes the manager's requests with it; then held answers are let
        // go and the idle connections closed.
        world.reset();
        server.Release();
        engine::WebRequestManager::Instance().CloseIdleConnections();
    }

    // The server's release at `version`: what its manifests list; `damaged` files are served otherwise.
    void Publish(int version, const std::map<std::string, std::string>& damaged = {}) {
        // The lists are built from the intact bytes even where a damaged body is served, so such a
        // body disagrees with its own line in the list.
        std::string game = "Ver:" + std::to_string(version) + "|FileCount:1\n";
        // One path belongs to game-7 and the rest to resources, so three files give a count of 2
        // here. Adding a second game-7 file to the map would make both counts wrong.
        std::string res = "Ver:" + std::to_string(version) + "|FileCount:" + std::to_string(files.size() - 1) + "\n";
        for (const auto& [path, bytes] : files) {
            // Searching backwards from position 0 can match at the very start only, which makes
            // this a prefix test.
            std::string& text = path.rfind("game-7/", 0) == 0 ? game : res;
            // The group name is cut off at the first slash: resources/notes/n1.txt is listed as
            // notes/n1.txt with its hash and 20000.
            text += path.substr(path.find('/') + 1) + "|" + Hash(bytes) + "|" + std::to_string(bytes.size()) + "\n";
            auto bad = damaged.find(path);
            server.Serve("/" + path, bad == damaged.end() ? bytes : bad->second);
        }
        server.Serve("/game-7.ver.txt", game);
        server.Serve("/resources.ver.txt", res);
        server.Serve("/config/allver-7.ver.txt", "Ver:" + std::to_string(version) + "\ngame-7||" + Hash(game) +
                                                     "|1\nresources||" + Hash(res) + "|" +
                                                     std::to_string(files.size() - 1) + "\n");
    }
    fs::path Shipped() const { return dir.Path() / "builtin/ShippedFiles"; }
    fs::path Cache() const { return dir.Path() / "data/vercache"; }

    // One start of the game: the start-up update, in a world that stays until the next start.
    void Start(bool checkUpdate = true) {
        // The old world has to be gone before the next is made, so that the update helper and the
        // manager start without state from the last run.
        world.reset();
        world = std::make_unique<engine::World>();
        auto* helper = UpdateHelper::Instance();
        bool finished = false;
        // Registered before the update begins, so that a finish reported at once is not missed.
        helper->OnDownLoadFinish.push_back([&] { finished = true; });
        helper->BeginUpdate(server.Url("/{0}"), {"game-7", "resources"}, 5, checkUpdate);
        // Waits for empty queues as well as for the finish callback, because downloads may still
        // be running after it. The limit of 600 frames ends the wait if either does not come.
        for (int i = 0; i < 600 && !(finished && Idle()); ++i) Frame();
        ASSERT_TRUE(finished);
    }
    void Frame() {
        // A short real wait gives the local server time to answer. The manager is not updated by
        // hand here; the world's frame drives it.
        engine::WebRequestManager::Instance().Wait(5);
        world->RunFrames(1, 0.02);
    }
    static bool Idle() {
        auto& m = ResmgrNative::Instance();
        // Waiting tasks, running requests and work put off to a later frame are held apart, so all
        // three must be empty.
        return m.task.empty() && m.runners.empty() && m.frametask.empty();
    }
    // A chart of the resources group as the note manager asks for it.
    std::string Chart(const std::string& name) {
        // A failed load answers with an empty text, while a load that does not answer in 600
        // frames gives the marker below. Tests that expect "" therefore cannot pass on a timeout.
        std::optional<std::string> text;
        ResmgrNative::Instance().LoadAssetTextAsync("resources", name, "",
                                                    [&](const std::string& t, const std::string&) { text = t; }, nullptr);
        for (int i = 0; i < 600 && !text; ++i) Frame();
        EXPECT_TRUE(text) << "the load answers";
        return text.value_or("<no answer>");
    }
    std::string Table() {
        // The table comes from the copy in use, built-in or downloaded; asking for it does not
        // bring a newer one, which is the work of a start.
        std::optional<std::string> text;
        ResmgrNative::Instance().LoadTextAsset("game-7", "tables/a.txt", "",
                                               [&](const std::string& t, const std::string&) { text = t; });
        for (int i = 0; i < 100 && !text; ++i) Frame();
        return text.value_or("<no answer>");
    }
    ResInfoPtr Entry(const std::string& group, const std::string& name) {
        return ResmgrNative::Instance().GetResInfo(group, name);
    }

    engine::test::TempFolder dir;
    FaultServer server;
    ScopedVerCode verCode{"7"};
    std::unique_ptr<engine::World> world;
    std::map<std::string, std::string> files; // path -> what the release holds
};

// Long enough for every damage below to change it.
const std::string kChangedTable = "table a, changed\n" + std::string(3000, 't');

// Changes n bytes from position at and keeps the length, so a check of the length alone would not
// notice. XOR with a non-zero value changes each byte it touches. The range is clipped at the end
// of the text: with at = 100 the ten bytes of "chart zero" stay as they are.
std::string Flipped(std::string s, size_t at, size_t n) {
    for (size_t i = at; i < at + n && i < s.size(); ++i) s[i] = static_cast<char>(s[i] ^ 0x5a);
    return s;
}

TEST_F(ServedContentTest, ADamagedFileIsNeverInstalledOnAFirstInstall) {
    // Each kind of damage is a function of the intact bytes. The version decides the route: 1
    // equals the built-in copy, 2 is above it and makes the start-up compare the group lists.
    struct Case {
        const char* what;
        int version;
        std::function<std::string(const std::string&)> damage;
    } cases[] = {
        {"bytes flipped, equal version", 1, [](const std::string& s) { return Flipped(s, 100, 16); }},
        {"bytes flipped, higher version", 2, [](const std::string& s) { return Flipped(s, 100, 16); }},
        {"cut short, equal version", 1, [](const std::string& s) { return s.substr(0, 1000); }},
        {"cut short, higher version", 2, [](const std::string& s) { return s.substr(0, 1000); }},
        {"one byte longer, higher version", 2, [](const std::string& s) { return s + "x"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without the data folder nothing has been downloaded or recorded, which makes the next
        // start a first install.
        fs::remove_all(dir.Path() / "data");
        std::map<std::string, std::string> damaged;
        for (const auto& [path, bytes] : files) damaged[path] = c.damage(bytes);
        // The changed table is offered at the higher version only; the served chart is asked for on use.
        files["game-7/tables/a.txt"] = kChangedTable;
        // The damage was worked out above from the old table, so it has to be done again for the
        // changed one. The list then names the changed table's hash while other bytes are served.
        damaged["game-7/tables/a.txt"] = c.damage(kChangedTable);
        Publish(c.version, damaged);
        engine::LogCapture log;
        Start();
        EXPECT_EQ(Chart("notes/n1.txt"), "") << "the load fails";
        EXPECT_EQ(Chart("notes/n1.txt"), "") << "and fails again, not once installed";
        // At version 1 the new table is not looked for, and at version 2 its download fails the
        // check; both ways the built-in text must remain.
        EXPECT_EQ(Table(), "table a") << "the built-in table stays";
        EXPECT_TRUE(log.Contains("does not match its manifest"));
        // A leftover .temp file would matter as much as an installed one, since a later download
        // could resume from the bad bytes.
        for (const char* path : {"resources/notes/n1.txt", "game-7/tables/a.txt"}) {
            EXPECT_FALSE(fs::exists(Cache() / path)) << path;
            EXPECT_FALSE(fs::exists(Cache() / (std::string(path) + ".temp"))) << path;
        }
        EXPECT_NE(Entry("resources", "notes/n1.txt")->state, ResState_UseDownloaded);
        EXPECT_EQ(Entry("game-7", "tables/a.txt")->state, ResState_UseLocal);
        EXPECT_EQ(Slurp(Cache() / "resources.ver.txt").find("|2\n"), std::string::npos) << "nothing recorded as downloaded";

        // A good server afterwards: the same install gets every file, whole.
        Publish(c.version + 1);
        Start();
        EXPECT_EQ(Chart("notes/n1.txt"), files["resources/notes/n1.txt"]);
        EXPECT_EQ(Table(), kChangedTable);
        // The map is shared by the cases, so the built-in text is put back for the next one.
        files["game-7/tables/a.txt"] = "table a";
        server.Release();
        engine::WebRequestManager::Instance().CloseIdleConnections();
    }
}

TEST_F(ServedContentTest, ADamagedInstalledFileIsRepairedFromAGoodServer) {
    // Cutting changes the length of the installed file, flipping keeps it, so between them the
    // cases need both the length and the hash to be checked.
    struct Case {
        const char* what;
        int installed, next; // list versions of the install's server and of the next start's
        std::function<void(const fs::path&)> damage;
    } cases[] = {
        {"cut short, equal version", 2, 2, [](const fs::path& p) { fs::resize_file(p, 1000); }},
        {"cut short, higher version", 2, 3, [](const fs::path& p) { fs::resize_file(p, 1000); }},
        {"bytes flipped, equal version", 1, 1, [](const fs::path& p) { Put(p, Flipped(Slurp(p), 5, 4)); }},
        {"bytes flipped, higher version", 1, 2, [](const fs::path& p) { Put(p, Flipped(Slurp(p), 5, 4)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir.Path() / "data");
        files["game-7/tables/a.txt"] = kChangedTable;
        Publish(c.installed);
        Start();
        ASSERT_EQ(Chart("notes/n1.txt"), files["resources/notes/n1.txt"]);
        // The changed table was downloaded only if the server's version was above the built-in 1.
        // At version 1 there is no cached table, so there is none to read or damage.
        if (c.installed > 1) {
            ASSERT_EQ(Table(), kChangedTable);
        }
        // The damage is done behind the manager's back, after the file was recorded as downloaded,
        // so the record and the disk now disagree.
        c.damage(Cache() / "resources/notes/n1.txt");
        if (c.installed > 1) c.damage(Cache() / "game-7/tables/a.txt");

        Publish(c.next);
        engine::LogCapture log;
        Start();
        // The table goes back to the built-in copy at once and is fetched again at the start after.
        if (c.installed > 1) {
            EXPECT_EQ(Table(), "table a");
        }
        EXPECT_EQ(Chart("notes/n1.txt"), files["resources/notes/n1.txt"]) << "repaired by the same request";
        EXPECT_TRUE(log.Contains("it is downloaded again"));
        EXPECT_EQ(Entry("resources", "notes/n1.txt")->state, ResState_UseDownloaded);
        // The bytes are read from disk too, as a right answer to the caller would not prove that
        // the cached copy was replaced.
        EXPECT_EQ(Slurp(Cache() / "resources/notes/n1.txt"), files["resources/notes/n1.txt"]);
        if (c.installed > 1) {
            Start();
            EXPECT_EQ(Table(), kChangedTable) << "the next start repairs the table";
        }
        files["game-7/tables/a.txt"] = "table a";
        server.Release();
        engine::WebRequestManager::Instance().CloseIdleConnections();
    }
}

TEST_F(ServedContentTest, AGroupFileThatCannotBeFetchedRefusesTheDownloadUntilItCanBe) {
    struct Case {
        const char* what;
        int version;
        FaultServer::Behaviour fault;
    } cases[] = {
        {"5xx, equal version", 1, FaultServer::Make(Fault::Status, 503, "down")},
        {"5xx, higher version", 2, FaultServer::Make(Fault::Status, 503, "down")},
        {"404, higher version", 2, FaultServer::Make(Fault::Status, 404, "gone")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir.Path() / "data");
        Publish(c.version);
        server.SetFault("/resources.ver.txt", c.fault);
        // The server keeps its request log from case to case, and the good load at the end of an
        // earlier case is in it, so the test compares counts instead of expecting zero.
        const size_t asked = server.Requests("/resources/notes/n1.txt").size();
        engine::LogCapture log;
        Start();
        EXPECT_EQ(Chart("notes/n1.txt"), "");
        EXPECT_TRUE(log.Contains("resources/notes/n1.txt not downloaded: the group file of resources could not be fetched"));
        // Without the group's list there is no hash or length to check the file against, so it
        // must not even be requested.
        EXPECT_EQ(server.Requests("/resources/notes/n1.txt").size(), asked) << "the file itself is not asked for";
        EXPECT_FALSE(fs::exists(Cache() / "resources/notes/n1.txt"));

        // No new start is made here: the same world has to fetch the group list again when the
        // chart is next asked for.
        server.ClearFault("/resources.ver.txt");
        EXPECT_EQ(Chart("notes/n1.txt"), files["resources/notes/n1.txt"]) << "the next request tries again";
        server.Release();
        engine::WebRequestManager::Instance().CloseIdleConnections();
    }
}

TEST_F(ServedContentTest, AFileLineThatCannotBeReadRefusesThatFile) {
    for (int version : {1, 2}) {
        SCOPED_TRACE(version);
        fs::remove_all(dir.Path() / "data");
        Publish(version);
        // Replaces the list that Publish served. The length 20k is not a number, so the line for
        // n1.txt cannot be used, while the line for n0.txt is well formed.
        server.Serve("/resources.ver.txt", "Ver:" + std::to_string(version) + "|FileCount:2\nnotes/n0.txt|" +
                                               Hash("chart zero") + "|10\nnotes/n1.txt|" +
                                               Hash(files["resources/notes/n1.txt"]) + "|20k\n");
        engine::LogCapture log;
        Start();
        EXPECT_EQ(Chart("notes/n1.txt"), "");
        EXPECT_TRUE(log.Contains("the server's line for it cannot be read"));
        EXPECT_TRUE(server.Requests("/resources/notes/n1.txt").empty());
        EXPECT_EQ(Chart("notes/n0.txt"), "chart zero") << "the rest of the group is unaffected";
        server.Release();
        engine::WebRequestManager::Instance().CloseIdleConnections();
    }
}

// Copies that pass their check but cannot be used: a chart the level cannot parse (the scene flow tells the
// note manager), a package whose clip does not decode.
TEST_F(ServedContentTest, AChartOrAudioThatCannotBeUsedIsFetchedAgain) {
    engine::ScopedAudioDevice device;
    std::string error;
    // The package itself is well formed and its hash matches the list, so it passes the download
    // check; the 5000 equal bytes inside are what fails to decode.
    auto junk = contentpack::MakePackage({{"bad", std::vector<std::uint8_t>(5000, 0x11)}}, error);
    ASSERT_TRUE(junk) << error;
    // Added before Publish, which takes both the list line and the file count from this map: four
    // files give a count of 3 for resources.
    files["resources/sounds/bad"] = std::string(junk->begin(), junk->end());
    for (int version : {1, 2}) {
        SCOPED_TRACE(version);
        fs::remove_all(dir.Path() / "data");
        Publish(version);
        Start();
        // Works for the note and the sound manager alike. The answer 0 is expected for success and
        // -1 for failure; -2 means that no answer came within 300 frames.
        auto preload = [&](auto& manager, const std::string& name) {
            std::optional<int> index;
            manager.Preload({name}, [&](int i) { index = i; });
            for (int i = 0; i < 300 && !index; ++i) Frame();
            return index.value_or(-2);
        };
        auto& notes = NoteAssetManager::Instance();
        ASSERT_EQ(preload(notes, "n1"), 0);
        engine::LogCapture log;
        EXPECT_TRUE(notes.ReportBroken("n1", "does not parse"));
        EXPECT_FALSE(notes.IsLoaded("n1.txt"));
        auto chart = Entry("resources", "notes/n1.txt");
        // Reporting the chart as broken moves its entry from downloaded back to remote and marks
        // it for update, so the unchanged release is asked for it again.
        EXPECT_EQ(chart->state, ResState_UseRemote);
        EXPECT_TRUE(chart->needupdate);
        EXPECT_NE(Slurp(Cache() / "resources.ver.txt").find("notes/n1.txt|" + chart->hash + "|20000|19"), std::string::npos)
            << "recorded for the next start";
        const size_t asked = server.Requests("/resources/notes/n1.txt").size();
        EXPECT_EQ(preload(notes, "n1"), 0) << "the next request fetches it again";
        // Exactly one more request shows that the chart came from the server again and was not
        // taken from the cache or asked for twice.
        EXPECT_EQ(server.Requests("/resources/notes/n1.txt").size(), asked + 1);
        EXPECT_FALSE(notes.ReportBroken("song01", "does not parse")) << "a built-in chart has no group copy";

        auto& sounds = SoundAssetManager::Instance();
        EXPECT_EQ(preload(sounds, "bad"), -1);
        EXPECT_TRUE(sounds.IsBroken("bad"));
        EXPECT_TRUE(log.Contains("resources/sounds/bad holds no audio that decodes: it is downloaded again"));
        EXPECT_TRUE(Entry("resources", "sounds/bad")->needupdate);
        server.Release();
        engine::WebRequestManager::Instance().CloseIdleConnections();
    }
}

// A content folder packed by contentpack and served as it stands; a changed song and table packed again
// reach an install that has the old copies (downloaded or built in) on its next start.
TEST_F(ServedContentTest, AChangePublishedWithContentpackReachesAnExistingInstall) {
    const fs::path src = dir.Path() / "content";
    Put(src / "tables/a.txt", "table a");
    Put(src / "songs/Notes/song01.txt", "chart one");
    Put(src / "songs/Notes/song02.txt", "chart two");
    Put(src / "songs/Sounds/Songs/song01.mp3", "ID3 one");
    Put(src / "songs/Sounds/Songs/song02.mp3", "ID3 two");
    Put(src / "generated/Sounds/SoundFX/fx.mp3", "ID3 fx");
    contentpack::Options o;
    o.verCode = "7";
    o.listVersion = 1;
    o.tables = src / "tables";
    o.generated = src / "generated";
    o.songs = src / "songs";
    o.builtInSongs = {"song01"};
    o.server = dir.Path() / "server";
    o.shipped = Shipped();
    // Packs the source folders with the current options and serves the result, returning the
    // number that WriteFolders reports. The groups are tested before they are dereferenced, as
    // collecting them can fail.
    auto pack = [&] {
        std::string error;
        auto groups = contentpack::CollectGroups(o, error);
        int served = 0;
        EXPECT_TRUE(groups && contentpack::WriteFolders(o, *groups, error, &served)) << error;
        EXPECT_TRUE(server.ServeFolder(o.server.string()));
        return served;
    };
    // Clears the built-in files written by SetUp, so that the ones in use come from the packer
    // alone.
    fs::remove_all(Shipped());
    const int first = pack();
    Start();
    EXPECT_EQ(Chart("notes/song02.txt"), "chart two");
    EXPECT_EQ(Chart("notes/song01.txt"), "chart one");
    EXPECT_EQ(Table(), "table a");
    Start();
    EXPECT_EQ(Chart("notes/song02.txt"), "chart two") << "unchanged content, nothing new";

    // The built-in copy stays as the build shipped it; only the server folder is packed again.
    const fs::path shipped = o.shipped;
    // Sending the packer's built-in output elsewhere keeps the installed build at its old texts;
    // otherwise the mended song01 would already be on the device and no download would be tested.
    o.shipped = dir.Path() / "next-build";
    Put(src / "songs/Notes/song02.txt", "chart two, mended");
    Put(src / "songs/Notes/song01.txt", "chart one, mended");
    Put(src / "tables/a.txt", "table a, mended");
    // The test leaves o.listVersion at 1, yet the reported number must go up by one when the
    // content has changed.
    EXPECT_EQ(pack(), first + 1);
    Start();
    EXPECT_EQ(Table(), "table a, mended") << "a table changes at the start-up";
    // Start already waits for idle queues within its limit; these frames give a slow download
    // further time before the cache is read.
    for (int i = 0; i < 300 && !Idle(); ++i) Frame();
    EXPECT_EQ(Slurp(Cache() / "resources/notes/song02.txt"), "chart two, mended")
        << "a song the device has is fetched after the start-up, before it is played";
    EXPECT_EQ(Chart("notes/song02.txt"), "chart two, mended") << "a downloaded song";
    EXPECT_EQ(Chart("notes/song01.txt"), "chart one, mended") << "a built-in song";
    // The mended song01 was stored in the cache, and the built-in file keeps its old text.
    EXPECT_EQ(Slurp(shipped / "resources/notes/song01.txt"), "chart one");
}

} // namespace
