/*
 * Checks how LocalVersion, RemoteVersion and VerInfo read version lists and group files, and what
 * the local side writes back. A test puts manifests in a temporary folder, or serves them from the
 * fixture's fault server, then starts an init call and pumps until its callback arrives. After
 * that it compares the view in memory, the captured log and the stored files. Shipped manifests
 * must be on disk before InitLocal runs, and a RemoteVersion is started on a LocalVersion that has
 * finished, since it measures the server's list against that view.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Log.h"
#include "engine/files/Crypto.h"
#include "engine/files/Paths.h"
#include "engine/net/WebRequestManager.h"
#include "game/resources/Const.h"
#include "game/resources/LocalVersion.h"
#include "game/resources/RemoteVersion.h"
#include "tests/engine/files/TempFolder.h"
#include "tests/game/resources/TestLoader.h"
#include "tests/support/FaultServer.h"
#include "tests/game/resources/TestFiles.h"

using namespace TernGameRes;
using TernGameRes::test::Pump;
using TernGameRes::test::TestLoader;

namespace {

using tt::test::Put;
using tt::test::Slurp;
using tt::test::Hash;

namespace fs = std::filesystem;

// A built-in data folder and a writable data folder of their own, VerCode 7.
class ManifestTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Paths::SetResourceRoots({dir.Path() / "builtin"});
        engine::Paths::SetDataFolder(dir.Path() / "data");
    }
    // TearDown runs before the fixture's members are destroyed, so idle connections are closed
    // while the server they lead to still exists.
    void TearDown() override {
        engine::WebRequestManager::Instance().CloseIdleConnections();
    }

    fs::path Shipped() const { return dir.Path() / "builtin/ShippedFiles"; }
    fs::path Cache() const { return dir.Path() / "data/vercache"; }

    // Built-in manifests: list version `ver`, each group file given as its text.
    void ShipBuiltIn(int ver, const std::vector<std::pair<std::string, std::string>>& groupFiles,
                     const std::string& listPrefix = "") {
        std::string list = listPrefix + "Ver:" + std::to_string(ver) + "\n";
        for (const auto& [name, text] : groupFiles) {
            Put(Shipped() / (name + ".ver.txt"), text);
            int records = 0;
            // The ++at steps past the newline just found, or the search would find it again
            // without end. A text must close its last record with a newline, or that record is not
            // counted.
            for (size_t at = 0; (at = text.find('\n', at)) != std::string::npos; ++at) ++records;
            // The hash covers the raw text. The count leaves out the header: a header and two
            // records have three newlines, so the list says 2.
            list += name + "||" + Hash(text) + "|" + std::to_string(records - 1) + "\n";
        }
        Put(Shipped() / "config/allver-7.ver.txt", list);
    }

    // BeginInit reports through a callback, so this pumps until done is set. A failed ASSERT in a
    // helper leaves just the helper, and the test body carries on after the call.
    void InitLocal(LocalVersion& local, std::vector<std::string> groups = {"game-7", "resources"}) {
        bool done = false;
        local.BeginInit([&] { done = true; }, groups);
        ASSERT_TRUE(Pump([&] { return done; }));
    }

    engine::test::TempFolder dir;
    ScopedVerCode verCode{"7"};
    tt::test::FaultServer server;
};

// Whatever form the built-in files have, the stored copies come out in one plain form, with a
// fourth field added for the state. In the literals, \xBF ends at the V because V is no hex digit;
// a letter from A to F there would be swallowed by the escape.
TEST_F(ManifestTest, AFirstStartWritesAStoredCopyEqualToTheBuiltInOne) {
    // CRLF, a byte-order mark and "@" separators all read the same.
    ShipBuiltIn(3, {{"game-7", "\xEF\xBB\xBFVer:3|FileCount:2\r\ntables/a.txt|h1|10\r\ntables/b.txt@h2@20\r\n"},
                    {"resources", "Ver:3|FileCount:1\nnotes/song01.txt|h3|30\n"}},
                "\xEF\xBB\xBF");
    TestLoader loader;
    LocalVersion local(&loader);
    engine::LogCapture log;
    InitLocal(local);

    EXPECT_EQ(local.ver, 3);
    ASSERT_TRUE(local.FindGroup("game-7"));
    auto b = local.FindGroup("game-7")->listfiles.Find("tables/b.txt");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->hash, "h2");
    EXPECT_EQ(b->size, 20);
    EXPECT_EQ(b->state, ResState_UseLocal);
    EXPECT_EQ(b->FileName, "b.txt");
    EXPECT_TRUE(log.Contains("(ver)InitEmbedVer LoadFinish."));
    // No mismatch is logged, so the hash must be taken over the raw bytes, byte-order mark and
    // carriage returns included, as ShipBuiltIn does.
    EXPECT_FALSE(log.Contains("不匹配"));

    // The stored list keeps the hashes of the files as shipped, although the stored group files
    // are rewritten and no longer have those hashes.
    EXPECT_EQ(Slurp(Cache() / "vercache.ver.txt"), "Ver:3\ngame-7||" +
                                                       Hash("\xEF\xBB\xBFVer:3|FileCount:2\r\ntables/a.txt|h1|10\r\ntables/b.txt@h2@20\r\n") +
                                                       "|2\nresources||" + Hash("Ver:3|FileCount:1\nnotes/song01.txt|h3|30\n") + "|1\n");
    EXPECT_EQ(Slurp(Cache() / "game-7.ver.txt"), "Ver:3|FileCount:2\ntables/a.txt|h1|10|1\ntables/b.txt|h2|20|1\n");
    EXPECT_EQ(Slurp(Cache() / "resources.ver.txt"), "Ver:3|FileCount:1\nnotes/song01.txt|h3|30|1\n");
}

// The group file disagrees with its list line on the hash, on the version (4 against 3) and on the
// count (2 in the list, 9 in the header, one real record). A mismatch warns and does not reject:
// x.txt still enters the view.
TEST_F(ManifestTest, MismatchesAreLoggedAndTheDataUsed) {
    Put(Shipped() / "game-7.ver.txt", "Ver:4|FileCount:9\nx.txt|h|1\n");
    Put(Shipped() / "config/allver-7.ver.txt", "Ver:3\ngame-7||wronghash|2\n");
    TestLoader loader;
    LocalVersion local(&loader);
    engine::LogCapture log;
    InitLocal(local, {"game-7"});
    EXPECT_TRUE(log.Contains("(Ver)hash 不匹配:game-7"));
    EXPECT_TRUE(log.Contains("版本不匹配:game-7"));
    EXPECT_TRUE(log.Contains("文件数量不匹配:game-7"));
    EXPECT_TRUE(local.FindGroup("game-7")->listfiles.Contains("x.txt"));
}

// The stored copy merged over the built-in one, case by case.
TEST_F(ManifestTest, StoredCopiesMergeByListVersion) {
    // The group versions decide which entry wins. At 5 against 5 the stored entry does, so a.txt
    // stays "new". With the built-in group newer, 8 over 6, a.txt and b.txt return to the built-in
    // hash and state 1, while only.txt, known just to the stored copy, is kept. Files the stored
    // copy lacks are added after its own entries. A stored list version of 9 or 2 against 5
    // changes the log line, not this merge.
    struct Case {
        const char* what;
        int builtInListVer, builtInGroupVer;
        int storedListVer;
        std::string storedGroup;
        std::string expectedGroupFile; // the stored group file written back, or the same text
        const char* log;
    } cases[] = {
        {"downloads survive a restart", 5, 5, 5,
         "Ver:5|FileCount:2\na.txt|new|11|2\nb.txt|hb|2|19\n",
         "Ver:5|FileCount:3\na.txt|new|11|2\nb.txt|hb|2|19\nc.txt|hc|3|1\n", "(ver)覆盖Group: game-7 local ver 5 5"},
        {"a newer build brings its files back", 5, 8, 5,
         "Ver:6|FileCount:3\na.txt|new|11|2\nb.txt|hb|2|19\nonly.txt|ho|4|2\n",
         "Ver:8|FileCount:4\na.txt|ha|1|1\nb.txt|hb|2|1\nonly.txt|ho|4|2\nc.txt|hc|3|1\n",
         "(ver)覆盖Group: game-7 local ver 6 8"},
        {"a newer stored list keeps the built-in version", 5, 5, 9,
         "Ver:5|FileCount:1\na.txt|new|11|2\n", "Ver:5|FileCount:3\na.txt|new|11|2\nb.txt|hb|2|1\nc.txt|hc|3|1\n",
         "(ver)储存版本新，覆盖嵌入"},
        {"an older stored list", 5, 5, 2, "Ver:5|FileCount:1\na.txt|new|11|2\n",
         "Ver:5|FileCount:3\na.txt|new|11|2\nb.txt|hb|2|1\nc.txt|hc|3|1\n", "(ver)储存版本旧了,使用嵌入"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        // Clears what the case before wrote, so the merge sees this case's stored copy alone.
        fs::remove_all(dir.Path() / "data", ec);
        ShipBuiltIn(c.builtInListVer, {{"game-7", "Ver:" + std::to_string(c.builtInGroupVer) +
                                                      "|FileCount:3\na.txt|ha|1\nb.txt|hb|2\nc.txt|hc|3\n"}});
        Put(Cache() / "vercache.ver.txt", "Ver:" + std::to_string(c.storedListVer) + "\ngame-7||stored|2\n");
        Put(Cache() / "game-7.ver.txt", c.storedGroup);

        TestLoader loader;
        LocalVersion local(&loader);
        engine::LogCapture log;
        InitLocal(local, {"game-7"});
        EXPECT_EQ(local.ver, c.builtInListVer);
        EXPECT_TRUE(log.Contains(c.log));
        // Writing the merged view out lets one text comparison cover the entry order, the new
        // FileCount and the state codes.
        local.Save();
        EXPECT_EQ(Slurp(Cache() / "game-7.ver.txt"), c.expectedGroupFile);
    }
}

// The last field packs a base state (1 local, 2 downloaded, 3 remote) plus 16 when an update is
// needed. So 19 = 16 + 3 is a remote file still to be fetched, and 18 = 16 + 2 is a downloaded
// file with an update waiting. ToString must rebuild the line exactly, as the next start reads it
// back.
TEST_F(ManifestTest, StateCodesReadBackAndWriteTheSameLine) {
    struct Case {
        const char* line;
        ResState state;
        bool needupdate;
    } cases[] = {
        {"a.txt|h|5|19", ResState_UseRemote, true},
        {"a.txt|h|5|2", ResState_UseDownloaded, false},
        {"a.txt|h|5|1", ResState_UseLocal, false},
        {"a.txt|h|5|18", ResState_UseDownloaded, true},
    };
    for (const auto& c : cases) {
        Put(Cache() / "g.ver.txt", std::string("Ver:1|FileCount:1\n") + c.line + "\n");
        VerInfo info("g", "", "", 0);
        ASSERT_TRUE(info.ReadLocal((Cache() / "g.ver.txt").string())) << c.line;
        auto e = info.listfiles.Find("a.txt");
        EXPECT_EQ(e->state, c.state) << c.line;
        EXPECT_EQ(e->needupdate, c.needupdate) << c.line;
        EXPECT_EQ(e->ToString(), c.line);
    }
    // ReadLocal refuses an empty file, a header with no record after it, a size or header version
    // that is not a number, and a record without its state field.
    for (const char* bad : {"", "Ver:1|FileCount:1\n", "Ver:1|FileCount:1\na.txt|h|x|2\n", "Ver:1|FileCount:1\na.txt|h|5\n",
                            "Ver:x|FileCount:1\na.txt|h|5|2\n"}) {
        Put(Cache() / "g.ver.txt", bad);
        VerInfo info("g", "", "", 0);
        EXPECT_FALSE(info.ReadLocal((Cache() / "g.ver.txt").string())) << bad;
    }
    VerInfo none("g", "", "", 0);
    EXPECT_FALSE(none.ReadLocal((Cache() / "none.ver.txt").string()));
}

TEST_F(ManifestTest, ACorruptStoredCopyIsReplacedByTheBuiltInOne) {
    ShipBuiltIn(4, {{"game-7", "Ver:4|FileCount:1\na.txt|ha|1\n"}});
    // In turn: no version line, a version that is not a number, a group line with too few fields,
    // and a byte-order mark. The mark is accepted in a built-in list but not in a stored one,
    // which LocalVersion writes without it.
    for (const char* corrupt : {"garbage\n", "Ver:oops\n", "Ver:4\ngame-7|x\n", "\xEF\xBB\xBFVer:4\n"}) {
        Put(Cache() / "vercache.ver.txt", corrupt);
        TestLoader loader;
        LocalVersion local(&loader);
        engine::LogCapture log;
        InitLocal(local, {"game-7"});
        EXPECT_TRUE(log.Contains("ReadLocalVer---------------------Error")) << corrupt;
        // The first 13 characters end at the "|" after the group name, so the hash is left out.
        EXPECT_EQ(Slurp(Cache() / "vercache.ver.txt").substr(0, 13), "Ver:4\ngame-7|") << corrupt;
        EXPECT_EQ(Slurp(Cache() / "game-7.ver.txt"), "Ver:4|FileCount:1\na.txt|ha|1|1\n");
    }

    // A stored group file that cannot be read leaves the built-in group in use.
    Put(Cache() / "vercache.ver.txt", "Ver:4\ngame-7||h|1\n");
    // The state zz is not a number, while the list itself reads well, so the failure stays inside
    // this group.
    Put(Cache() / "game-7.ver.txt", "Ver:4|FileCount:1\na.txt|ha|1|zz\n");
    TestLoader loader;
    LocalVersion local(&loader);
    engine::LogCapture log;
    InitLocal(local, {"game-7"});
    EXPECT_TRUE(log.Contains("Group读取失败:game-7"));
    EXPECT_EQ(local.FindGroup("game-7")->listfiles.Find("a.txt")->state, ResState_UseLocal);
}

// Five of the six names are refused: one climbs with "..", one is absolute, one has an empty part,
// one climbs with backslashes and one has a "." part. A refused name loses its own record, not the
// group.
TEST_F(ManifestTest, UnsafeNamesNeverEnterTheView) {
    ShipBuiltIn(1, {{"game-7", "Ver:1|FileCount:6\nok/a.txt|h|1\n../up.txt|h|1\n/abs.txt|h|1\nx//y.txt|h|1\n"
                               "a\\..\\..\\b|h|1\n./dot|h|1\n"}});
    // Groups that would put their files or their stored group file outside their folders.
    std::string list = Slurp(Shipped() / "config/allver-7.ver.txt");
    Put(Shipped() / "config/allver-7.ver.txt", list + "../evil||h|0\nsub/evil||h|0\nok|../|h|0\n");
    TestLoader loader;
    LocalVersion local(&loader);
    engine::LogCapture log;
    InitLocal(local, {"game-7", "../evil"});
    auto g = local.FindGroup("game-7");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->listfiles.size(), 1u);
    EXPECT_TRUE(g->listfiles.Contains("ok/a.txt"));
    EXPECT_EQ(local.groups.size(), 1u);
    EXPECT_EQ(log.Count("(ver)bad file name refused"), 5u);
    EXPECT_EQ(log.Count("(ver)bad group refused"), 3u);
    // From data/vercache, the name ../evil.ver.txt would resolve to this path, so a stray file
    // would show up here.
    EXPECT_FALSE(fs::exists(dir.Path() / "data/evil.ver.txt"));
}

// The first part of the path picks the group, and the rest is a prefix inside it. A bare group
// name lists the whole group, and a path going on below a file name matches nothing.
TEST_F(ManifestTest, ResInfoListsByPathPrefix) {
    ShipBuiltIn(1, {{"resources", "Ver:1|FileCount:3\nnotes/a.txt|h|1\nnotes/deep/b.txt|h|1\nsounds/c|h|1\n"}});
    TestLoader loader;
    LocalVersion local(&loader);
    InitLocal(local, {"resources"});
    EXPECT_EQ(local.GetResInfoList("resources/notes").size(), 2u);
    EXPECT_EQ(local.GetResInfoList("resources/notes/deep").size(), 1u);
    EXPECT_EQ(local.GetResInfoList("resources").size(), 3u);
    EXPECT_EQ(local.GetResInfoList("resources/notes/a.txt/more").size(), 0u);
    engine::LogCapture log;
    EXPECT_TRUE(local.GetResInfoList("nogroup/x").empty());
    EXPECT_TRUE(log.Contains("path errnogroup/x"));
}

TEST_F(ManifestTest, TheServersViewFetchesOnlyChangedGroups) {
    ShipBuiltIn(3, {{"game-7", "Ver:3|FileCount:1\na.txt|ha|1\n"}, {"resources", "Ver:5|FileCount:0\n"}});
    TestLoader loader(server.Url("/"));
    LocalVersion local(&loader);
    InitLocal(local);

    // rh is not the hash of the local resources file, yet that group counts as unchanged, its
    // version 5 having reached the list's 5. extra is served but not asked for; missing is asked
    // for but not served, which is logged and is no error.
    server.Serve("/config/allver-7.ver.txt", "\xEF\xBB\xBFVer:5\r\ngame-7||gh|2\r\nresources||rh|0\r\nextra||eh|0\r\n");
    // The header announces 3 files and ../bad is refused, leaving 2. That logs a count mismatch
    // without marking the group failed.
    server.Serve("/game-7.ver.txt", "Ver:5|FileCount:3\na.txt|new@10\nb.txt@hb@20\n../bad|h|1\n");
    RemoteVersion remote(&loader, &local);
    // The outer optional is filled when the callback comes; the inner one holds the error and is
    // empty on success.
    std::optional<std::optional<std::string>> result;
    engine::LogCapture log;
    remote.BeginInit([&](const std::optional<std::string>& e) { result = e; }, {"game-7", "resources", "missing"});
    ASSERT_TRUE(Pump([&] { return result.has_value(); }));
    EXPECT_FALSE(*result);
    EXPECT_EQ(remote.ver, 5);
    auto g = remote.FindGroup("game-7");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->files.size(), 2u);
    EXPECT_EQ(g->files["a.txt"].hash, "new");
    EXPECT_EQ(g->files["b.txt"].length, 20);
    EXPECT_FALSE(g->failed);
    EXPECT_TRUE(log.Contains("(ver)group未改变:resources"));
    EXPECT_TRUE(log.Contains("(ver)指定的group:missing 在资源服务器上不存在"));
    EXPECT_TRUE(log.Contains("FileCount 不匹配:game-7"));
    EXPECT_TRUE(server.Requests("/resources.ver.txt").empty());
}

TEST_F(ManifestTest, ServerFailuresReachTheCaller) {
    ShipBuiltIn(1, {{"game-7", "Ver:1|FileCount:1\na.txt|ha|1\n"}});
    TestLoader loader(server.Url("/"));
    LocalVersion local(&loader);
    InitLocal(local, {"game-7"});

    {   // No version list: the error goes to the caller.
        RemoteVersion remote(&loader, &local);
        std::optional<std::optional<std::string>> result;
        remote.BeginInit([&](const std::optional<std::string>& e) { result = e; }, {"game-7"});
        ASSERT_TRUE(Pump([&] { return result.has_value(); }));
        ASSERT_TRUE(*result);
        // rfind with position 0 is a prefix test: 0 on a match, npos otherwise.
        EXPECT_EQ(result->value().rfind("HTTP/1.1 404", 0), 0u);
    }
    {   // A group file that fails: success overall, but the group is marked failed.
        // Version 2 is newer than the local version 1, so the group file is requested and meets
        // the 503.
        server.Serve("/config/allver-7.ver.txt", "Ver:2\ngame-7||gh|1\n");
        server.SetFault("/game-7.ver.txt", tt::test::FaultServer::Make(tt::test::FaultServer::Fault::Status, 503, "busy"));
        RemoteVersion remote(&loader, &local);
        std::vector<std::optional<std::string>> results;
        engine::LogCapture log;
        remote.BeginInit([&](const std::optional<std::string>& e) { results.push_back(e); }, {"game-7"});
        ASSERT_TRUE(Pump([&] { return !results.empty(); }));
        EXPECT_EQ(results.size(), 1u);
        EXPECT_FALSE(results[0]);
        EXPECT_TRUE(remote.FindGroup("game-7")->failed);
        EXPECT_TRUE(remote.FindGroup("game-7")->files.empty());
        EXPECT_TRUE(log.Contains("下载" + server.Url("/game-7.ver.txt") + "错误"));
    }
}

} // namespace
