#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {

// MPEG audio to a clip, decoded whole ahead of play so a seek lands on the exact sample. Gapless: the
// encoder's delay and padding, when the stream records them, are cut, so frame 0 of the clip is the first
// frame that was encoded. The result is converted to `frequency` (0 keeps the stream's own rate).
class Mp3Decoder {
public:
    // Null and a log line when the bytes hold no decodable audio.
    static std::shared_ptr<AudioClip> DecodeBytes(std::span<const std::uint8_t> bytes, std::string name,
                                                  int frequency);
    // The clip's name is the file name without folder and extension.
    static std::shared_ptr<AudioClip> DecodeFile(const std::string& path, int frequency);

    // Audio to keep as a record and play: a clip of at least kStreamSeconds streams (decoded as a channel
    // plays it, at the stream's own rate, which the mixer converts), a shorter one is decoded whole as above.
    // A streamed clip holds only its format, its length and a frame index for exact seeks; the file is read,
    // or the bytes kept, by the channels that play it.
    static constexpr double kStreamSeconds = 10;
    static std::shared_ptr<AudioClip> OpenFile(const std::string& path, std::string name, int frequency);
    static std::shared_ptr<AudioClip> OpenBytes(std::shared_ptr<const std::vector<std::uint8_t>> bytes,
                                                std::string name, int frequency);

private:
    static std::shared_ptr<AudioClip> Open(const std::string& path,
                                           std::shared_ptr<const std::vector<std::uint8_t>> bytes,
                                           std::string name, int frequency);
};

} // namespace engine
