/*
 * Feeds float PCM to LAME in chunks, collects the bytes, flushes, then overwrites the first frame
 * with the finished tag. LAME needs this order: settings, lame_init_params, audio, flush, tag,
 * close. A refused setting or a failed chunk closes the handle and gives an empty vector.
 */
#include "tools/songgen/Mp3Encoder.h"

#include <algorithm>
#include <lame/lame.h>

namespace songgen {

std::vector<std::uint8_t> Mp3Encoder::Encode(const std::vector<float>& pcm, int channels, int rate,
                                             int kbps) {
    lame_global_flags* gf = lame_init();
    if (!gf) return {};
    lame_set_num_channels(gf, channels);
    lame_set_in_samplerate(gf, rate);
    // Same rate in and out, since LAME may otherwise pick a lower output rate for a low bit rate
    // and resample.
    lame_set_out_samplerate(gf, rate);
    lame_set_brate(gf, kbps);
    lame_set_mode(gf, channels == 1 ? MONO : JOINT_STEREO);
    lame_set_quality(gf, 7);
    lame_set_bWriteVbrTag(gf, 1);
    if (lame_init_params(gf) < 0) {
        lame_close(gf);
        return {};
    }

    std::vector<std::uint8_t> out;
    const int chunk = 8192;
    // LAME's worst case for n samples is 1.25 * n + 7200 bytes, here 17440, so a chunk's output
    // fits.
    std::vector<unsigned char> buffer(static_cast<size_t>(chunk * 5 / 4 + 7200));
    const size_t frames = pcm.size() / static_cast<size_t>(channels);
    for (size_t at = 0; at < frames; at += chunk) {
        int n = static_cast<int>(std::min<size_t>(chunk, frames - at));
        const float* src = pcm.data() + at * static_cast<size_t>(channels);
        int written = channels == 1 ? lame_encode_buffer_ieee_float(gf, src, src, n, buffer.data(),
                                                                    static_cast<int>(buffer.size()))
                                    : lame_encode_buffer_interleaved_ieee_float(
                                          gf, src, n, buffer.data(), static_cast<int>(buffer.size()));
        if (written < 0) {
            lame_close(gf);
            return {};
        }
        out.insert(out.end(), buffer.begin(), buffer.begin() + written);
    }
    // LAME holds back samples between calls; without the flush the end of the sound would be lost.
    int written = lame_encode_flush(gf, buffer.data(), static_cast<int>(buffer.size()));
    if (written > 0) out.insert(out.end(), buffer.begin(), buffer.begin() + written);

    // The first frame was reserved for the tag; now that the counts are known it can be filled in.
    size_t tag = lame_get_lametag_frame(gf, buffer.data(), buffer.size());
    // The tag replaces as many bytes as it has, so the stream keeps its length.
    if (tag > 0 && tag <= out.size())
        std::copy(buffer.begin(), buffer.begin() + static_cast<long>(tag), out.begin());
    lame_close(gf);
    return out;
}

} // namespace songgen
