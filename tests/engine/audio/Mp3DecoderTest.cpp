#include "engine/audio/Mp3Decoder.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"

namespace engine {
namespace {

// Round trips through real MP3 data live with the song generator's tests, which can encode.
TEST(Mp3Decoder, DataThatIsNotAudioGivesNoClipAndLogs) {
    LogCapture log;
    std::vector<std::uint8_t> junk(4096);
    for (size_t i = 0; i < junk.size(); ++i)
        junk[i] = static_cast<std::uint8_t>(i * 7 + 3);
    EXPECT_EQ(Mp3Decoder::DecodeBytes(junk, "junk", 44100), nullptr);
    EXPECT_EQ(Mp3Decoder::DecodeBytes({}, "empty", 44100), nullptr);
    EXPECT_EQ(Mp3Decoder::DecodeFile("/nonexistent/dir/missing.mp3", 44100), nullptr);
    EXPECT_TRUE(log.Contains("\"junk\""));
    EXPECT_TRUE(log.Contains("\"empty\""));
    EXPECT_TRUE(log.Contains("\"missing\""));
}

} // namespace
} // namespace engine
