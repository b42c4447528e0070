/*
 * Checks that a song's embedded title, artist and cover picture survive import and reach the card
 * shown in the catalogue. A synthesized tune is written as MP3, Ogg Vorbis or FLAC and tagged
 * through TagLib; Analyze reads it, Store saves it, and the card data and cover sprite are then
 * looked up by the song's name. The fixture points the data folder and the global preferences at a
 * temporary folder, so tests must not run before SetUp has swapped them. A second test covers
 * files without tags and pictures that cannot be decoded.
 */
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <sndfile.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/vorbisfile.h>
#include <taglib/xiphcomment.h>

#include "engine/files/Paths.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/PngWriter.h"
#include "engine/ui/SpriteLibrary.h"
#include "game/data/DIYData.h"
#include "game/data/SongData.h"
#include "game/data/SongDataManager.h"
#include "game/import/SongImporter.h"
#include "game/import/SongTags.h"
#include "game/resources/SpriteManager.h"
#include "tests/game/import/SynthAudio.h"
#include "tools/songgen/Mp3Encoder.h"

namespace fs = std::filesystem;
using namespace TernGames;

namespace {

// A wide picture, red in the middle and blue at the sides: the cover is its centre square.
std::vector<uint8_t> WidePng() {
    engine::Image image;
    image.width = 300;
    image.height = 100;
    image.rgba.resize(300 * 100 * 4);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 300; ++x) {
            // Four bytes per pixel, row by row: x = 100, y = 1 starts at byte (300 + 100) * 4 =
            // 1600.
            uint8_t* p = &image.rgba[(static_cast<size_t>(y) * 300 + static_cast<size_t>(x)) * 4];
            // The picture is 100 high, so its centre square is columns 100 to 199. Sides of
            // another colour make a wrong crop or a squeezed picture show up in the red channel.
            const bool middle = x >= 100 && x < 200;
            p[0] = middle ? 220 : 20;
            p[1] = 30;
            p[2] = middle ? 20 : 220;
            p[3] = 255;
        }
    return engine::PngWriter::Encode(image);
}

// The format joins a container and a codec flag. The samples are mono, so the frame count equals
// the sample count.
bool WriteSndfile(const std::string& path, int format, const std::vector<float>& s) {
    SF_INFO info{};
    info.samplerate = synth::kRate;
    info.channels = 1;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return false;
    // The result is kept instead of returned at once, so that a short write still reaches
    // sf_close.
    const bool ok = sf_writef_float(f, s.data(), static_cast<sf_count_t>(s.size())) == static_cast<sf_count_t>(s.size());
    // sf_close stands first because && would skip it if ok were false, leaving the file open.
    return sf_close(f) == 0 && ok;
}

TagLib::ByteVector Bytes(const std::vector<uint8_t>& v) {
    // The length is passed explicitly because PNG data contains zero bytes, which would end a C
    // string early.
    return TagLib::ByteVector(reinterpret_cast<const char*>(v.data()), static_cast<unsigned>(v.size()));
}

// The caller must hand the picture to one addPicture call and not delete it, since TagLib takes
// ownership there.
TagLib::FLAC::Picture* FlacPicture(const std::vector<uint8_t>& png) {
    auto* p = new TagLib::FLAC::Picture;
    p->setType(TagLib::FLAC::Picture::FrontCover);
    p->setMimeType("image/png");
    p->setData(Bytes(png));
    return p;
}

// The extension of the file chooses the format in Make; the title and artist are UTF-8.
struct TaggedCase {
    const char* file;
    const char* title;
    const char* artist;
};

class SongTagsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The name holds only the process id, so tests in one process share this folder and it is
        // emptied before each of them.
        dir = fs::temp_directory_path() / ("tt_tags_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        engine::Paths::SetDataFolder(dir / "data");
        prefs = engine::PreferenceStore::OpenFile((dir / "prefs.db").string());
        // SetPrefs hands back the store that was active, which TearDown needs to restore it.
        previous = engine::SetPrefs(prefs.get());
    }
    void TearDown() override {
        // The fixture's own store is destroyed after TearDown, so the global pointer has to be
        // moved off it first.
        engine::SetPrefs(previous);
        fs::remove_all(dir);
    }
    // Writes the tune in the file's format and tags it with TagLib.
    std::string Make(const TaggedCase& c, const std::vector<uint8_t>& png) {
        const std::string path = (dir / c.file).string();
        const auto tune = synth::Tune(120, 24);
        const std::string ext = fs::path(path).extension().string();
        if (ext == ".mp3") {
            auto mp3 = songgen::Mp3Encoder::Encode(tune, 1, synth::kRate, 128);
            // The stream is a temporary that closes at the end of this statement, so the whole MP3
            // is on disk before TagLib opens it.
            std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(mp3.data()),
                                                         static_cast<std::streamsize>(mp3.size()));
            TagLib::MPEG::File f(path.c_str());
            // The fresh MP3 has no ID3v2 tag; true has one created instead of returning null.
            TagLib::ID3v2::Tag* tag = f.ID3v2Tag(true);
            // TagLib reads a plain char string as Latin-1 unless told otherwise, which would
            // garble the Arabic and Chinese names.
            tag->setTitle(TagLib::String(c.title, TagLib::String::UTF8));
            tag->setArtist(TagLib::String(c.artist, TagLib::String::UTF8));
            auto* apic = new TagLib::ID3v2::AttachedPictureFrame;
            apic->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
            apic->setMimeType("image/png");
            apic->setPicture(Bytes(png));
            // The tag owns the frame from here on, so it is not deleted.
            tag->addFrame(apic);
            EXPECT_TRUE(f.save());
        } else if (ext == ".ogg") {
            EXPECT_TRUE(WriteSndfile(path, SF_FORMAT_OGG | SF_FORMAT_VORBIS, tune));
            TagLib::Ogg::Vorbis::File f(path.c_str());
            f.tag()->setTitle(TagLib::String(c.title, TagLib::String::UTF8));
            f.tag()->setArtist(TagLib::String(c.artist, TagLib::String::UTF8));
            f.tag()->addPicture(FlacPicture(png));
            EXPECT_TRUE(f.save());
        } else {
            // Every extension other than .mp3 and .ogg ends up here and is written as FLAC.
            EXPECT_TRUE(WriteSndfile(path, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, tune));
            TagLib::FLAC::File f(path.c_str());
            f.xiphComment(true)->setTitle(TagLib::String(c.title, TagLib::String::UTF8));
            f.xiphComment(true)->setArtist(TagLib::String(c.artist, TagLib::String::UTF8));
            // In FLAC the picture is a metadata block of the file itself, while the Ogg branch
            // puts it in the comment tag.
            f.addPicture(FlacPicture(png));
            EXPECT_TRUE(f.save());
        }
        return path;
    }
    fs::path dir;
    std::unique_ptr<engine::PreferenceStore> prefs;
    engine::PreferenceStore* previous = nullptr;
};

TEST_F(SongTagsTest, AnImportedSongShowsItsOwnTitleArtistAndCover) {
    const auto png = WidePng();
    // Each title differs from its file name, so the checks below can tell the shown name from the
    // key.
    const TaggedCase cases[] = {
        {"evening.mp3", "أغنية المساء", "فيروز الصغيرة"},
        {"river.ogg", "河流之歌", "小明"},
        {"night drive.flac", "Night Drive", "The Tilers"},
    };
    for (const auto& c : cases) {
        const std::string path = Make(c, png);
        auto r = SongImporter::Analyze(path, ImportDifficulty::Normal, {});
        ASSERT_TRUE(r.ok) << c.file << " " << r.refusal;
        EXPECT_EQ(r.title, c.title) << c.file;
        EXPECT_EQ(r.artist, c.artist) << c.file;
        ASSERT_EQ(r.cover.width, SongTags::kCoverSize) << c.file;
        // The centre square of the wide picture: red across, none of the blue sides.
        EXPECT_GT(r.cover.At(5, 96).r, 200) << c.file;
        // The red parts have a red value of 220 and the blue sides 20. Squeezing the full width
        // into the square would turn its left third blue and fail at column 5.
        EXPECT_GT(r.cover.At(186, 96).r, 200) << c.file;
        ASSERT_TRUE(SongImporter::Store(path, r)) << c.file;

        // The catalogue's card data: the title and artist, the file name kept as the key.
        DIYData diy;
        // Only the name is passed on, so the song must already be stored for its title and artist
        // to be found.
        diy.GetFromPresis(r.name);
        auto song = SongDataManager::Instance().CreatOneDIYData(diy);
        EXPECT_EQ(song->Name, c.title);
        EXPECT_EQ(song->Author, c.artist);
        EXPECT_EQ(song->Note, r.name);
        // The cover sprite is the file's picture, not a painted one.
        const std::string sprite = TernGameRes::SpriteManager::CoverSprite(song->Cover, 0);
        const auto* found = engine::ui::SpriteLibrary::Find(sprite);
        ASSERT_NE(found, nullptr);
        EXPECT_GT(found->image.At(96, 96).r, 200) << c.file;
        // The source blue is 20 in the middle and 220 at the sides; a limit of 60 leaves room for
        // small changes from scaling.
        EXPECT_LT(found->image.At(96, 96).b, 60) << c.file;
    }
}

TEST_F(SongTagsTest, UntaggedOrBrokenPicturesFallBackToThePaintedCover) {
    // A WAV has no tags; a picture that is no image is ignored.
    const std::string wav = (dir / "plain.wav").string();
    ASSERT_TRUE(synth::WriteWav(wav, synth::Tune(120, 24)));
    auto r = SongImporter::Analyze(wav, ImportDifficulty::Normal, {});
    ASSERT_TRUE(r.ok);
    // Analyze leaves the title empty; the file name takes its place only later, when the card data
    // is built.
    EXPECT_TRUE(r.title.empty());
    EXPECT_TRUE(r.cover.Empty());
    const std::vector<uint8_t> junk(64, 0x42);
    EXPECT_TRUE(SongTags::CoverFrom(junk.data(), junk.size()).Empty());
    // Half a PNG still starts with a valid signature, so it has to be rejected for its missing
    // data, unlike the junk bytes above.
    std::vector<uint8_t> cut = WidePng();
    cut.resize(cut.size() / 2);
    EXPECT_TRUE(SongTags::CoverFrom(cut.data(), cut.size()).Empty());
    ASSERT_TRUE(SongImporter::Store(wav, r));
    DIYData diy;
    diy.GetFromPresis(r.name);
    auto song = SongDataManager::Instance().CreatOneDIYData(diy);
    EXPECT_EQ(song->Name, "plain");
    // An untagged song must not leave a cover file of its own, or that file could stand in for the
    // painted cover.
    EXPECT_FALSE(fs::exists(TernGameRes::SpriteManager::OwnCoverPath("plain")));
}

} // namespace
