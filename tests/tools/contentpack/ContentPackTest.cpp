/*
 * Checks how game content is packed into a server folder and a smaller built-in copy. Most tests
 * write small source files into a temporary folder, run CollectGroups and then WriteFolders, and
 * read the result back with the game's own manifest reader and with libzip. The last test looks
 * instead at what the build itself wrote, so it needs a finished build.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <zip.h>

#include "engine/files/Crypto.h"
#include "engine/files/Files.h"
#include "game/resources/LocalVersion.h"
#include "game/resources/ManifestText.h"
#include "game/resources/RemoteVersion.h"
#include "tests/engine/files/TempFolder.h"
#include "tools/contentpack/ContentPack.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Replaces a file that is already there, which the version test uses to change content. Binary
// mode keeps the bytes as given, so the hashes match on every platform, and the temporary stream
// is closed before Put returns.
void Put(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}
// A missing file reads as "<missing>", so a comparison fails with a readable message instead of
// ending the test.
std::string Slurp(const fs::path& p) {
    return engine::ReadFile(p).value_or("<missing>");
}
// The form the manifests use: base64 of the 20 raw digest bytes, 28 characters, not hex.
std::string Hash(const std::string& bytes) {
    return engine::Base64Encode(engine::Sha1Bytes(bytes));
}

// The entries of a zip archive held in memory, by name.
std::map<std::string, std::string> Unzip(const Bytes& bytes) {
    std::map<std::string, std::string> out;
    zip_error_t err;
    zip_error_init(&err);
    // The 0 means libzip does not take over the buffer, so `bytes` must outlive the archive.
    zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &err);
    zip_t* z = src ? zip_open_from_source(src, ZIP_RDONLY, &err) : nullptr;
    if (!z) {
        // Only a successful open takes ownership of the source; after a failed one it must be
        // freed here. The caller then gets an empty map, which fails its checks on the entries.
        if (src) zip_source_free(src);
        zip_error_fini(&err);
        return out;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
        // st.size is the unpacked size, so one read fills the whole string.
        std::string data(static_cast<size_t>(st.size), '\0');
        zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
        zip_fread(f, data.data(), data.size());
        zip_fclose(f);
        out[st.name] = data;
    }
    // Closing the archive also frees its source, so `src` is not freed again.
    zip_close(z);
    zip_error_fini(&err);
    return out;
}

TEST(ContentPackTest, PackagesAreZipArchivesWithTheSameBytesEachTime) {
    std::string error;
    // The manifest hash is taken over the whole package, so anything that varied between runs,
    // such as a packing time, would make unchanged content look new.
    auto a = contentpack::MakePackage({{"clip.mp3", Bytes{'I', 'D', '3', 1, 2, 3}}}, error);
    auto b = contentpack::MakePackage({{"clip.mp3", Bytes{'I', 'D', '3', 1, 2, 3}}}, error);
    ASSERT_TRUE(a) << error;
    EXPECT_EQ(*a, *b);
    auto entries = Unzip(*a);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries["clip.mp3"], std::string("ID3\x01\x02\x03", 6));
}

TEST(ContentPackTest, TheServerFolderHoldsEverythingAndTheBuiltInCopyTheBuiltInPart) {
    engine::test::TempFolder dir;
    Put(dir / "tables/SongData_English.txt", "desc\nfields\n1\n");
    Put(dir / "songs/Notes/song01.txt", "chart");
    Put(dir / "songs/Sounds/Songs/song01.mp3", "ID3 song");
    Put(dir / "songs/Notes/song02.txt", "chart two");
    Put(dir / "songs/Sounds/Songs/song02.mp3", "ID3 song two");
    Put(dir / "generated/Sounds/SoundFX/SettlementFailed.mp3", "ID3 fx");
    // Left from a build that had song02 built in.
    Put(dir / "shipped/resources/notes/song02.txt", "old chart two");
    contentpack::Options o;
    o.verCode = "7";
    o.listVersion = 3;
    o.tables = dir / "tables";
    o.generated = dir / "generated";
    o.songs = dir / "songs";
    // Only song01 goes into the built-in copy; song02 must be found in the server folder alone.
    o.builtInSongs = {"song01"};
    o.server = dir / "server";
    o.shipped = dir / "shipped";
    std::string error;
    auto groups = contentpack::CollectGroups(o, error);
    ASSERT_TRUE(groups) << error;
    ASSERT_TRUE(contentpack::WriteFolders(o, *groups, error)) << error;

    struct Case {
        fs::path root;
        int files;
        bool song02;
        int version; // the server's is above the built-in copy's
    };
    // The server's five resources are two charts, two songs and one sound effect; the built-in
    // copy lacks song02's chart and song, which leaves three. With listVersion 3 the built-in copy
    // says 3 and a first pack serves 3 + 1 = 4.
    for (const Case& c : {Case{o.server, 5, true, 4}, Case{o.shipped, 3, false, 3}}) {
        SCOPED_TRACE(c.root.string());
        const fs::path& root = c.root;
        std::string list = Slurp(root / "config/allver-7.ver.txt");
        std::string game = Slurp(root / "game-7.ver.txt"), res = Slurp(root / "resources.ver.txt");
        // The list carries the hash of each group file's text, and each group file carries the
        // hashes of its own files, so a change in one file shows all the way up to the list.
        EXPECT_EQ(list, "Ver:" + std::to_string(c.version) + "\ngame-7||" + Hash(game) + "|1\nresources||" + Hash(res) + "|" +
                            std::to_string(c.files) + "\n");

        // Read back the way the game reads a server's group file.
        TernGameRes::RemoteVersion::Group g;
        g.groupname = "resources";
        g.Read(res);
        EXPECT_EQ(g.ver, c.version);
        EXPECT_EQ(g.filecount, c.files);
        ASSERT_EQ(g.files.size(), static_cast<size_t>(c.files));
        EXPECT_EQ(g.files["notes/song01.txt"].hash, Hash("chart"));
        EXPECT_EQ(g.files.count("notes/song02.txt") > 0, c.song02);
        EXPECT_EQ(g.files.count("sounds/song02") > 0, c.song02);
        // For the built-in copy this also proves that packing removed the old chart put there
        // above.
        EXPECT_EQ(fs::exists(root / "resources/notes/song02.txt"), c.song02);
        // Extensionless package names are asked for lower-cased; the built-in copy keeps the listed name.
        fs::path package = root / (root == o.server ? "resources/sounds/settlementfailed" : "resources/sounds/SettlementFailed");
        auto bytes = engine::ReadFileBytes(package);
        ASSERT_TRUE(bytes);
        // The manifest key keeps its capitals in both folders; only the file on the server is
        // lower-cased.
        const auto& info = g.files["sounds/SettlementFailed"];
        // Length and hash describe the zip as stored, not the mp3 inside it.
        EXPECT_EQ(info.length, static_cast<std::int32_t>(bytes->size()));
        EXPECT_EQ(info.hash, engine::Base64Encode(engine::Sha1Bytes(*bytes)));
        // The package name drops the extension, but the entry inside keeps it.
        EXPECT_EQ(Unzip(*bytes)["SettlementFailed.mp3"], "ID3 fx");
        EXPECT_EQ(Slurp(root / "game-7/tables/SongData_English.txt"), "desc\nfields\n1\n");
    }
}

// A player's game fetches a group's file list only when the served list version is above its own, so
// every change of the served content must raise it, and nothing else may.
TEST(ContentPackTest, TheServedListVersionRisesWithEveryChangeOfTheContentAndOnlyThen) {
    engine::test::TempFolder dir;
    Put(dir / "tables/SongData_English.txt", "desc\nfields\n1\n");
    Put(dir / "songs/Notes/song01.txt", "chart");
    Put(dir / "songs/Sounds/Songs/song01.mp3", "ID3 song");
    Put(dir / "generated/Sounds/SoundFX/SettlementFailed.mp3", "ID3 fx");
    contentpack::Options o;
    o.verCode = "7";
    o.listVersion = 1;
    o.tables = dir / "tables";
    o.generated = dir / "generated";
    o.songs = dir / "songs";
    o.builtInSongs = {"song01"};
    o.server = dir / "server";
    o.shipped = dir / "shipped";
    // Packs once with the current options and returns the served version. A failed pack leaves it
    // at 0, which no step expects. Finding the "Ver:" line with rfind at position 0 is a
    // starts-with test: the server folder must show the returned version, the built-in copy
    // exactly o.listVersion.
    auto pack = [&] {
        std::string error;
        auto groups = contentpack::CollectGroups(o, error);
        int served = 0;
        EXPECT_TRUE(groups && contentpack::WriteFolders(o, *groups, error, &served)) << error;
        EXPECT_EQ(Slurp(o.server / "config/allver-7.ver.txt").rfind("Ver:" + std::to_string(served) + "\n", 0), 0u);
        EXPECT_EQ(Slurp(o.shipped / "config/allver-7.ver.txt").rfind("Ver:" + std::to_string(o.listVersion) + "\n", 0), 0u);
        return served;
    };
    // The steps share one folder and run in order, so each expected number rests on those before
    // it, and a step put in between shifts the later ones. The first pack gives 1 + 1 = 2. Three
    // changes bring it to 5. With the record gone, unchanged content cannot be recognised, so the
    // folder's own 5 becomes 6. Raising listVersion to 9 gives 10, since the served version must
    // stay above the built-in one.
    struct Step {
        const char* what;
        std::function<void()> change;
        int served;
    } steps[] = {
        {"a first pack", [] {}, 2},
        {"the same content again", [] {}, 2},
        {"a changed chart", [&] { Put(dir / "songs/Notes/song01.txt", "chart, mended"); }, 3},
        {"a changed table", [&] { Put(dir / "tables/SongData_English.txt", "desc\nfields\n2\n"); }, 4},
        {"a new song", [&] { Put(dir / "songs/Notes/song02.txt", "two"); }, 5},
        {"the same again", [] {}, 5},
        {"the record lost: the folder's own version still counts",
         [&] { fs::remove(contentpack::PackRecordPath(o.server)); }, 6},
        {"a built-in copy raised past the served one", [&] { o.listVersion = 9; }, 10},
        {"the same again", [] {}, 10},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.change();
        EXPECT_EQ(pack(), s.served);
    }
    // A path ending in a slash has an empty file name; the record must still land next to the
    // folder rather than inside it.
    EXPECT_EQ(contentpack::PackRecordPath(dir / "server/"), dir / "server.pack") << "beside the folder, not served";
}

TEST(ContentPackTest, TheBuildPacksTheProjectsContent) {
    fs::path server = fs::path(TT_BINARY_DIR) / "content-server";
    auto list = engine::ReadFile(server / "config/allver-1.ver.txt");
    // Must be an ASSERT, because the next line dereferences `list`.
    ASSERT_TRUE(list) << "the build writes " << server;
    auto lines = TernGameRes::SplitManifestLines(*list);
    // One version line, then one line for each of the two groups, in this order.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].rfind("game-1||", 0), 0u);
    EXPECT_EQ(lines[2].rfind("resources||", 0), 0u);
    TernGameRes::RemoteVersion::Group g;
    g.Read(engine::ReadFile(server / "resources.ver.txt").value_or(""));
    EXPECT_TRUE(g.files.count("notes/song01.txt"));
    EXPECT_TRUE(g.files.count("sounds/song01"));
    EXPECT_EQ(static_cast<size_t>(g.filecount), g.files.size());
    EXPECT_TRUE(g.files.count("sounds/song02"));
    EXPECT_TRUE(fs::exists(fs::path(TT_BINARY_DIR) / "generated/ShippedFiles/resources/sounds/song01"));
    // The other demo songs reach the game from the server only.
    EXPECT_FALSE(fs::exists(fs::path(TT_BINARY_DIR) / "generated/ShippedFiles/resources/sounds/song02"));
    // The intermediate folder is checked too, not just the shipped one.
    EXPECT_FALSE(fs::exists(fs::path(TT_BINARY_DIR) / "generated/Sounds/Songs/song02.mp3"));
    EXPECT_FALSE(fs::exists(fs::path(TT_BINARY_DIR) / "generated/Notes/song02.txt"));
}

} // namespace
