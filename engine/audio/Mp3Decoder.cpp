/*
 * Turns MP3 data into audio clips through libmpg123, either decoded whole or streamed. Opening
 * scans the data for its exact length and a frame index, then streams a clip that is long enough
 * and indexed, and decodes the rest at once. A whole decode of a long clip is split into parts
 * that write to one buffer through separate handles sharing that index; if a part fails, the clip
 * is decoded again in a single pass. Streamed clips instead carry a function that opens a new
 * decoder with the saved index. Clip-level failures are logged and give a null clip.
 */
#include "engine/audio/Mp3Decoder.h"

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

#include <mpg123.h>

#include "engine/audio/ParallelRanges.h"
#include "engine/audio/Resampler.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// A read cursor over bytes it does not own, which must outlive the mpg123 handle reading them.
// Each handle needs its own, because reading moves pos. pos stays within 0..size.
struct MemoryStream {
    const std::uint8_t* data;
    size_t size;
    size_t pos;
};

mpg123_ssize_t ReadStream(void* handle, void* buffer, size_t bytes) {
    auto* s = static_cast<MemoryStream*>(handle);
    // Near the end the read is shortened: at pos 90 of 100 bytes, a request for 64 returns 10. At
    // the end it returns 0, which mpg123 takes as the end of the data.
    size_t n = std::min(bytes, s->size - s->pos);
    std::memcpy(buffer, s->data + s->pos, n);
    s->pos += n;
    return static_cast<mpg123_ssize_t>(n);
}

off_t SeekStream(void* handle, off_t offset, int whence) {
    auto* s = static_cast<MemoryStream*>(handle);
    off_t base = whence == SEEK_SET   ? 0
                 : whence == SEEK_CUR ? static_cast<off_t>(s->pos)
                                      : static_cast<off_t>(s->size);
    off_t target = base + offset;
    // Landing exactly on the end is valid. A rejected seek leaves pos where it was; for example,
    // offset -128 from the end of 1000 bytes gives 872, while -1128 gives -1.
    if (target < 0 || target > static_cast<off_t>(s->size)) return -1;
    s->pos = static_cast<size_t>(target);
    return target;
}

// Sole owner of an mpg123 handle, so every early return frees it, even when opening failed. Do not
// copy it: both copies would delete the same handle.
struct Handle {
    mpg123_handle* mh = nullptr;
    ~Handle() {
        if (mh) {
            mpg123_close(mh);
            mpg123_delete(mh);
        }
    }
};

// Long clips are decoded in parts of at least this many frames (about 20 s).
constexpr std::int64_t kPartFrames = 1 << 20;

void InitOnce() {
    // Concurrent callers wait here until the library is initialised, so none creates a handle too
    // early.
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
}

// A handle that reads from `stream`, or from the file at `path` when stream is null.
bool Open(Handle& h, MemoryStream* stream, const std::string& path, std::string& error) {
    InitOnce();
    int err = MPG123_OK;
    h.mh = mpg123_new(nullptr, &err);
    if (!h.mh) {
        // With no handle to ask, the message comes from the error code; later failures are read
        // from the handle itself.
        error = mpg123_plain_strerror(err);
        return false;
    }
    // Gapless mode trims the encoder's delay and padding where the stream records them, so lengths
    // and seek positions count only the trimmed audio. Forced float output matches the float
    // sample buffers used below.
    mpg123_param(h.mh, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_FORCE_FLOAT | MPG123_QUIET, 0);
    // Every rate and layout is accepted as 32-bit float, so the stream's own format is kept.
    mpg123_format_none(h.mh);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
        mpg123_format(h.mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    // The callbacks must be installed before the handle is opened on the memory stream. No cleanup
    // callback is given, since the caller keeps ownership of the stream.
    const bool opened =
        stream ? mpg123_replace_reader_handle(h.mh, ReadStream, SeekStream, nullptr) == MPG123_OK &&
                     mpg123_open_handle(h.mh, stream) == MPG123_OK
               : mpg123_open(h.mh, path.c_str()) == MPG123_OK;
    if (!opened) {
        error = mpg123_strerror(h.mh);
        return false;
    }
    return true;
}

bool Open(Handle& h, MemoryStream& stream, std::string& error) {
    return Open(h, &stream, {}, error);
}

// One channel's decoder of a streamed clip. Seeks go through the frame index the clip's scan made, so they
// are exact to the sample and cost a frame or two of decoding.
class Mp3Stream : public AudioStream {
public:
    // The memory cursor is built from the m_bytes member, not from the parameter, which has been
    // moved from by then. With null bytes the cursor is empty and Open reads the file instead.
    Mp3Stream(std::shared_ptr<const std::vector<std::uint8_t>> bytes, int channels)
        : m_bytes(std::move(bytes)), m_memory{m_bytes ? m_bytes->data() : nullptr,
                                              m_bytes ? m_bytes->size() : 0, 0},
          m_channels(channels) {}

    bool Open(const std::string& path, const std::vector<off_t>& index, off_t step, const std::string& name) {
        std::string error;
        if (!engine::Open(m_handle, m_bytes ? &m_memory : nullptr, path, error)) {
            Log::Error("Mp3Decoder: cannot stream \"" + name + "\": " + error);
            return false;
        }
        // mpg123 takes a non-const pointer, while the index is shared by every decoder the clip
        // opens, hence the copy.
        std::vector<off_t> copy = index;
        if (!copy.empty() && mpg123_set_index(m_handle.mh, copy.data(), step, copy.size()) != MPG123_OK) {
            Log::Error("Mp3Decoder: cannot stream \"" + name + "\": " + mpg123_strerror(m_handle.mh));
            return false;
        }
        return true;
    }

    bool Seek(std::int64_t frame) override {
        // mpg123 returns the position reached or a negative error, so anything but the requested
        // frame counts as failure.
        return mpg123_seek(m_handle.mh, static_cast<off_t>(frame), SEEK_SET) == static_cast<off_t>(frame);
    }

    // Fills out with up to the requested number of frames. A smaller result means the stream ended
    // or failed, and the caller is not told which.
    std::int64_t Read(float* out, std::int64_t frames) override {
        auto* dest = reinterpret_cast<unsigned char*>(out);
        const size_t frameBytes = static_cast<size_t>(m_channels) * sizeof(float);
        const size_t want = static_cast<size_t>(frames) * frameBytes;
        size_t got = 0;
        while (got < want) {
            size_t done = 0;
            int err = mpg123_read(m_handle.mh, dest + got, want - got, &done);
            // Counted before the status is checked, because a call may deliver bytes together with
            // a status other than OK.
            got += done;
            if (err == MPG123_NEW_FORMAT) continue;
            if (err != MPG123_OK) break;
        }
        // Only whole frames are reported: for stereo at 8 bytes a frame, 4004 bytes count as 500
        // frames.
        return static_cast<std::int64_t>(got / frameBytes);
    }

private:
    // Members are destroyed in reverse order, so the handle closes first, while the cursor and the
    // bytes it reads from still exist.
    std::shared_ptr<const std::vector<std::uint8_t>> m_bytes;
    MemoryStream m_memory;
    int m_channels;
    Handle m_handle;
};

// Frames [from, to) of the stream into out (interleaved, indexed from frame 0), on its own handle.
bool DecodePart(std::span<const std::uint8_t> bytes, std::vector<off_t> index, off_t step, int channels,
                std::int64_t from, std::int64_t to, float* out) {
    // A private cursor and handle let parts decode at the same time; they share only the input
    // bytes, which are not modified.
    MemoryStream stream{bytes.data(), bytes.size(), 0};
    Handle h;
    std::string error;
    if (!Open(h, stream, error)) return false;
    long rate = 0;
    int ch = 0, enc = 0;
    // The caller sized and offset the buffer for this channel count, so a different one would put
    // samples in the wrong place.
    if (mpg123_getformat(h.mh, &rate, &ch, &enc) != MPG123_OK || ch != channels) return false;
    if (mpg123_set_index(h.mh, index.data(), step, index.size()) != MPG123_OK) return false;
    if (from > 0 && mpg123_seek(h.mh, static_cast<off_t>(from), SEEK_SET) != static_cast<off_t>(from))
        return false;
    // For a stereo part starting at frame 1048576, writing begins 2097152 floats into the buffer.
    // Ranges that do not overlap therefore need no lock.
    auto* dest = reinterpret_cast<unsigned char*>(out + from * channels);
    const size_t want = static_cast<size_t>(to - from) * static_cast<size_t>(channels) * sizeof(float);
    size_t got = 0;
    while (got < want) {
        size_t done = 0;
        int err = mpg123_read(h.mh, dest + got, want - got, &done);
        got += done;
        if (err == MPG123_NEW_FORMAT) continue;
        if (err != MPG123_OK) break;
    }
    // A short part is a failure, as it would leave a gap inside the clip; the caller then decodes
    // everything in one pass.
    return got == want;
}

// The whole stream in one pass, appending to pcm.
bool DecodeAll(mpg123_handle* mh, int channels, long rate, SampleBuffer& pcm, const std::string& name,
               std::string& error) {
    // 64 KiB holds 16384 floats, or 8192 stereo frames.
    std::vector<unsigned char> chunk(64 * 1024);
    for (;;) {
        size_t done = 0;
        int err = mpg123_read(mh, chunk.data(), chunk.size(), &done);
        if (done > 0) {
            const auto* f = reinterpret_cast<const float*>(chunk.data());
            pcm.insert(pcm.end(), f, f + done / sizeof(float));
        }
        if (err == MPG123_DONE) return true;
        if (err == MPG123_NEW_FORMAT) {
            long r = 0;
            int c = 0, e = 0;
            mpg123_getformat(mh, &r, &c, &e);
            // The status can also announce the format already known, which is harmless. A real
            // change cannot be kept, because a clip has one rate and one channel count.
            if (r != rate || c != channels) {
                error = "format changes within the stream";
                return false;
            }
            continue;
        }
        if (err != MPG123_OK) {
            // A damaged tail keeps what decoded before it.
            if (pcm.empty()) {
                error = mpg123_strerror(mh);
                return false;
            }
            Log::Warn("Mp3Decoder: \"" + name + "\" ends early: " + mpg123_strerror(mh));
            return true;
        }
    }
}

std::shared_ptr<AudioClip> Fail(const std::string& name, const std::string& why) {
    Log::Error("Mp3Decoder: cannot decode \"" + name + "\": " + why);
    return nullptr;
}

} // namespace

std::shared_ptr<AudioClip> Mp3Decoder::DecodeBytes(std::span<const std::uint8_t> bytes, std::string name,
                                                   int frequency) {
    if (bytes.empty()) return Fail(name, "no data");

    MemoryStream stream{bytes.data(), bytes.size(), 0};
    Handle h;
    std::string error;
    if (!engine::Open(h, stream, error)) return Fail(name, error);
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_getformat(h.mh, &rate, &channels, &encoding) != MPG123_OK)
        return Fail(name, mpg123_strerror(h.mh));
    // The scan makes the length exact (gapless trims included) and indexes every frame, so long clips can be
    // decoded in parts at once: a seek through the index is exact to the sample.
    mpg123_scan(h.mh);
    // A negative result means the length is unknown. It then fails the test for parallel decoding
    // and skips the reserve, and the single pass finds the length by decoding.
    const off_t expected = mpg123_length(h.mh);

    SampleBuffer pcm;
    bool whole = false;
    off_t* offsets = nullptr;
    off_t indexStep = 0;
    size_t fill = 0;
    if (expected > kPartFrames && mpg123_index(h.mh, &offsets, &indexStep, &fill) == MPG123_OK && fill > 0) {
        // mpg123 hands out a pointer to the handle's own table, so the parts get copies.
        const std::vector<off_t> index(offsets, offsets + fill);
        // Sized in full before any part starts, since the parts write through pcm.data() and the
        // buffer must not move under them.
        pcm.resize(static_cast<size_t>(expected) * static_cast<size_t>(channels));
        std::atomic<bool> ok{true};
        ParallelRanges(expected, kPartFrames, [&](std::int64_t from, std::int64_t to) {
            // Parts only ever clear the flag, so the order in which they finish does not matter.
            if (!DecodePart(bytes, index, indexStep, channels, from, to, pcm.data())) ok = false;
        });
        whole = ok;
        if (!whole) Log::Warn("Mp3Decoder: \"" + name + "\" decodes again in one piece");
    }
    if (!whole) {
        // Drops whatever the failed parts wrote, because DecodeAll appends. The handle h has not
        // been read from yet: the parts used their own.
        pcm.clear();
        if (expected > 0) pcm.reserve(static_cast<size_t>(expected) * static_cast<size_t>(channels));
        if (!DecodeAll(h.mh, channels, rate, pcm, name, error)) return Fail(name, error);
    }
    // Cuts an incomplete last frame: 7 stereo samples become 6.
    pcm.resize(pcm.size() - pcm.size() % static_cast<size_t>(channels));
    if (pcm.empty()) return Fail(name, "no audio frames");

    // A frequency of 0 or less keeps the stream's own rate.
    int target = frequency > 0 ? frequency : static_cast<int>(rate);
    if (target != rate) {
        auto frames = static_cast<std::int64_t>(pcm.size() / static_cast<size_t>(channels));
        pcm = Resampler::Process(pcm.data(), frames, channels, static_cast<int>(rate), target);
    }
    return AudioClip::Create(std::move(name), std::move(pcm), channels, target);
}

std::shared_ptr<AudioClip> Mp3Decoder::Open(const std::string& path,
                                            std::shared_ptr<const std::vector<std::uint8_t>> bytes,
                                            std::string name, int frequency) {
    // Null bytes mean "read from path", while an empty buffer is an error.
    if (bytes && bytes->empty()) return Fail(name, "no data");
    MemoryStream memory{bytes ? bytes->data() : nullptr, bytes ? bytes->size() : 0, 0};
    Handle h;
    std::string error;
    if (!engine::Open(h, bytes ? &memory : nullptr, path, error)) return Fail(name, error);
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_getformat(h.mh, &rate, &channels, &encoding) != MPG123_OK)
        return Fail(name, mpg123_strerror(h.mh));
    // The scan reads only the frame headers: the exact length and an index for exact seeks.
    mpg123_scan(h.mh);
    const off_t frames = mpg123_length(h.mh);
    off_t* offsets = nullptr;
    off_t step = 0;
    size_t fill = 0;
    const bool indexed = mpg123_index(h.mh, &offsets, &step, &fill) == MPG123_OK && fill > 0;
    // The threshold is compared in frames at the stream's rate. An unknown length is negative and
    // so also takes the whole decode, as does a stream without an index, which exact seeks rely
    // on.
    if (frames < static_cast<off_t>(kStreamSeconds * static_cast<double>(rate)) || !indexed) {
        if (bytes) return DecodeBytes(*bytes, std::move(name), frequency);
        return DecodeFile(path, frequency);
    }
    // Copied because the table belongs to h, which is destroyed on return, while the clip goes on
    // opening streams.
    std::vector<off_t> index(offsets, offsets + fill);
    // The closure owns all it needs: path, shared bytes, index and a copy of the name, taken
    // before the name is moved into the clip below. Each call makes an independent decoder with
    // its own position, or null if it cannot be opened.
    auto open = [path, bytes, index = std::move(index), step, channels,
                 name]() -> std::unique_ptr<AudioStream> {
        auto stream = std::make_unique<Mp3Stream>(bytes, channels);
        if (!stream->Open(path, index, step, name)) return nullptr;
        return stream;
    };
    // A streamed clip keeps the file's own rate and ignores the requested frequency; the mixer
    // interpolates when its output rate differs.
    return AudioClip::CreateStreamed(std::move(name), static_cast<std::int64_t>(frames), channels,
                                     static_cast<int>(rate), std::move(open));
}

std::shared_ptr<AudioClip> Mp3Decoder::OpenFile(const std::string& path, std::string name, int frequency) {
    if (!std::filesystem::is_regular_file(path)) return Fail(name, "cannot open " + path);
    return Open(path, nullptr, std::move(name), frequency);
}

std::shared_ptr<AudioClip> Mp3Decoder::OpenBytes(std::shared_ptr<const std::vector<std::uint8_t>> bytes,
                                                 std::string name, int frequency) {
    // Checked here because Open would take null bytes as a request to read from the path, which is
    // empty in this case.
    if (!bytes) return Fail(name, "no data");
    return Open({}, std::move(bytes), std::move(name), frequency);
}

std::shared_ptr<AudioClip> Mp3Decoder::DecodeFile(const std::string& path, int frequency) {
    // The clip is named after the file without folder or extension: "music/theme.mp3" becomes
    // "theme".
    std::string name = std::filesystem::path(path).stem().string();
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail(name, "cannot open " + path);
    // The extra parentheses keep this from being parsed as a function declaration. The vector
    // outlives the decode, which only borrows its bytes.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return DecodeBytes(bytes, std::move(name), frequency);
}

} // namespace engine
