/*
 * Decodes audio files in two forms: Read gives averaged mono floats at a reduced rate for
 * analysis, and ReadClip gives a mono or stereo clip for playback. Both choose the decoder by
 * extension alone, with .mp3 going to an MP3 decoder and everything else to libsndfile. Read
 * reports failure through its error text, while ReadClip logs it on the libsndfile path and
 * returns null.
 */
#include "game/import/AudioFileReader.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <mutex>

#include <mpg123.h>
#include <sndfile.h>

#include "engine/audio/Mp3Decoder.h"
#include "engine/audio/Resampler.h"
#include "engine/core/Log.h"

namespace TernGames {
namespace {

std::string LowerExtension(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    // Lower-cased so that "Song.MP3" matches ".mp3"; the unsigned char parameter keeps tolower
    // defined for bytes above 127.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

// Averages pairs of samples: enough low-pass for onset and pitch analysis of a 44.1 or 48 kHz source.
void Halve(std::vector<float>& s) {
    // Works in place because the write index i never passes the read index 2 * i. An odd last
    // sample is dropped: 5 samples become 2.
    const size_t n = s.size() / 2;
    for (size_t i = 0; i < n; ++i)
        s[i] = 0.5f * (s[2 * i] + s[2 * i + 1]);
    s.resize(n);
}

bool ReadMp3(const std::string& path, MonoAudio& out, std::string& error) {
    static std::once_flag once;
    // The library is initialised once per process, even when several threads arrive together.
    std::call_once(once, [] { mpg123_init(); });
    int err = MPG123_OK;
    mpg123_handle* mh = mpg123_new(nullptr, &err);
    if (!mh) {
        error = mpg123_plain_strerror(err);
        return false;
    }
    // Closes and frees the handle on each return below, including the one after a failed open.
    struct Closer {
        mpg123_handle* mh;
        ~Closer() {
            mpg123_close(mh);
            mpg123_delete(mh);
        }
    } closer{mh};
    // Gapless decoding drops the encoder's padding, which would shift the sample times. Forced
    // float and mono output is what the format check and the cast below rely on.
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_FORCE_FLOAT | MPG123_MONO_MIX | MPG123_QUIET, 0);
    // Asks for 2:1 decoding, which turns 44100 Hz into 22050 Hz.
    mpg123_param(mh, MPG123_DOWN_SAMPLE, 1, 0);
    if (mpg123_open(mh, path.c_str()) != MPG123_OK) {
        error = mpg123_strerror(mh);
        return false;
    }
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_getformat(mh, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 || channels != 1 ||
        encoding != MPG123_ENC_FLOAT_32) {
        error = "no MPEG audio stream";
        return false;
    }
    out.rate = static_cast<int>(rate);
    out.samples.clear();
    std::vector<unsigned char> chunk(64 * 1024);
    for (;;) {
        size_t done = 0;
        err = mpg123_read(mh, chunk.data(), chunk.size(), &done);
        const auto* f = reinterpret_cast<const float*>(chunk.data());
        // Stored before err is examined, because a read can deliver bytes together with a status
        // other than OK.
        out.samples.insert(out.samples.end(), f, f + done / sizeof(float));
        if (err == MPG123_DONE) break;
        if (err == MPG123_NEW_FORMAT) continue;
        if (err != MPG123_OK) {
            if (out.samples.empty()) {
                error = mpg123_strerror(mh);
                return false;
            }
            break; // a damaged tail keeps what decoded before it
        }
    }
    // At most one halving here: the 22050 or 24000 Hz that 2:1 decoding gives for common sources
    // is left alone.
    if (out.rate >= 32000) {
        Halve(out.samples);
        out.rate /= 2;
    }
    return true;
}

bool ReadSndfile(const std::string& path, MonoAudio& out, std::string& error) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) {
        error = sf_strerror(nullptr);
        return false;
    }
    if (info.channels <= 0 || info.samplerate <= 0) {
        sf_close(f);
        error = "no audio stream";
        return false;
    }
    const int ch = info.channels;
    std::vector<float> block(static_cast<size_t>(4096 * ch));
    out.samples.clear();
    out.rate = info.samplerate;
    // The frame count only sizes the reservation; the loop below runs until a read returns
    // nothing.
    if (info.frames > 0) out.samples.reserve(static_cast<size_t>(info.frames));
    for (;;) {
        sf_count_t got = sf_readf_float(f, block.data(), 4096);
        if (got <= 0) break;
        for (sf_count_t i = 0; i < got; ++i) {
            float sum = 0;
            for (int c = 0; c < ch; ++c)
                sum += block[static_cast<size_t>(i * ch + c)];
            out.samples.push_back(sum / static_cast<float>(ch));
        }
    }
    sf_close(f);
    // Repeats for high rates: 96000 Hz goes to 48000 and then to 24000, while 44100 Hz stops at
    // 22050.
    while (out.rate >= 32000) {
        Halve(out.samples);
        out.rate /= 2;
    }
    return true;
}

} // namespace

bool AudioFileReader::IsAudioFile(const std::string& path) {
    const std::string ext = LowerExtension(path);
    return ext == ".mp3" || ext == ".ogg" || ext == ".oga" || ext == ".flac" || ext == ".wav";
}

std::shared_ptr<engine::AudioClip> AudioFileReader::ReadClip(const std::string& path, int frequency) {
    const std::string name = std::filesystem::path(path).stem().string();
    if (LowerExtension(path) == ".mp3") return engine::Mp3Decoder::DecodeFile(path, frequency);
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) {
        engine::Log::Error("import: cannot decode \"" + path + "\": " + sf_strerror(nullptr));
        return nullptr;
    }
    const int ch = info.channels;
    engine::SampleBuffer pcm;
    std::vector<float> block(static_cast<size_t>(4096 * std::max(1, ch)));
    // Testing ch first keeps a file without channels out of the loop; it then fails the empty
    // check below.
    for (sf_count_t got; ch > 0 && (got = sf_readf_float(f, block.data(), 4096)) > 0;) {
        for (sf_count_t i = 0; i < got; ++i) {
            const float* frame = block.data() + i * ch;
            // Kept as mono or stereo, the layouts a clip holds.
            if (ch == 1) {
                pcm.push_back(frame[0]);
            } else {
                // Of more than two channels the first two are kept and the rest dropped, without
                // mixing.
                pcm.push_back(frame[0]);
                pcm.push_back(frame[1]);
            }
        }
    }
    sf_close(f);
    const int channels = std::min(2, ch);
    if (pcm.empty() || channels <= 0) {
        engine::Log::Error("import: no audio in \"" + path + "\"");
        return nullptr;
    }
    // Process is given a frame count, not a sample count: 96000 stereo samples are 48000 frames. A
    // frequency of 0 or less keeps the file's own rate.
    if (frequency > 0 && frequency != info.samplerate)
        pcm = engine::Resampler::Process(pcm.data(), static_cast<std::int64_t>(pcm.size() / static_cast<size_t>(channels)),
                                         channels, info.samplerate, frequency);
    return engine::AudioClip::Create(name, std::move(pcm), channels, frequency > 0 ? frequency : info.samplerate);
}

bool AudioFileReader::Read(const std::string& path, MonoAudio& out, std::string& error) {
    // The error_code overload turns a file system error into false instead of an exception.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = "no such file";
        return false;
    }
    const bool ok = LowerExtension(path) == ".mp3" ? ReadMp3(path, out, error) : ReadSndfile(path, out, error);
    // A decoder can succeed without delivering a frame, so emptiness is tested here for both;
    // after a true result there is at least one sample.
    if (ok && out.samples.empty()) {
        error = "no audio frames";
        return false;
    }
    return ok;
}

} // namespace TernGames
