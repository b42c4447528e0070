/*
 * Checks how a package names, finds and drops its assets, and that damaged input gives no package.
 * The archives are built in memory with libzip by the Zip helper, so only the missing-file check
 * goes through a path.
 */
#include "engine/files/ContentPackage.h"

#include <gtest/gtest.h>
#include <zip.h>

namespace engine {
namespace {

// A zip archive in memory with the given entries.
std::vector<std::uint8_t> Zip(const std::vector<std::pair<std::string, std::string>>& entries) {
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &err);
    zip_t* z = zip_open_from_source(buffer, ZIP_TRUNCATE, &err);
    // zip_close gives up the archive's reference to the source. This extra one keeps the buffer
    // alive so the finished bytes can be read, and zip_source_free below releases it.
    zip_source_keep(buffer);
    for (const auto& [name, data] : entries) {
        // The final 0 means libzip does not take ownership of the data, so the strings in entries
        // must live until zip_close, which is when they are read.
        zip_source_t* src = zip_source_buffer(z, data.data(), data.size(), 0);
        zip_file_add(z, name.c_str(), src, ZIP_FL_OVERWRITE);
    }
    // The archive is written here, so the size is asked for only afterwards.
    zip_close(z);
    zip_stat_t st;
    zip_source_stat(buffer, &st);
    std::vector<std::uint8_t> out(static_cast<size_t>(st.size));
    zip_source_open(buffer);
    zip_source_read(buffer, out.data(), out.size());
    zip_source_close(buffer);
    zip_source_free(buffer);
    zip_error_fini(&err);
    return out;
}

TEST(ContentPackageTest, AssetsAreNamedByTheirEntrysFileNameWithoutExtension) {
    auto pkg = ContentPackage::LoadFromBytes(Zip({{"song01.mp3", "ID3 audio"}, {"text/intro.txt", "hello"},
                                                  {"other/song01.ogg", "second"}}));
    ASSERT_TRUE(pkg);
    EXPECT_EQ(pkg->AssetNames(), (std::vector<std::string>{"intro", "song01"}));
    EXPECT_EQ(pkg->LoadText("intro").value_or(""), "hello");
    EXPECT_EQ(pkg->LoadText("song01").value_or(""), "ID3 audio") << "the first entry of a name wins";
    EXPECT_EQ(pkg->EntryName("song01").value_or(""), "song01.mp3");
    EXPECT_FALSE(pkg->LoadBytes("missing"));
    pkg->Unload();
    EXPECT_FALSE(pkg->LoadText("intro"));
}

TEST(ContentPackageTest, BytesThatAreNoArchiveGiveNoPackage) {
    for (std::string junk : {std::string(), std::string("not a zip at all"), std::string(100, '\0')}) {
        std::string error;
        EXPECT_FALSE(ContentPackage::LoadFromBytes(std::vector<std::uint8_t>(junk.begin(), junk.end()), &error));
        EXPECT_FALSE(error.empty());
    }
    auto good = Zip({{"a.txt", std::string(5000, 'a')}});
    // A zip's central directory sits at the end, so half the bytes lack it.
    good.resize(good.size() / 2); // cut short
    EXPECT_FALSE(ContentPackage::LoadFromBytes(good));
    EXPECT_FALSE(ContentPackage::LoadFromFile("/nonexistent/x.zip"));
}

} // namespace
} // namespace engine
