/*
 * Passes each log line through one level filter, then to stderr, an optional file and the
 * registered listeners. All of them share a single mutex-guarded state, so lines from different
 * threads do not interleave within a sink. Warnings and errors logged before the first file is
 * opened are buffered and written at its head. The capture class is an ordinary listener that
 * registers on construction and unregisters on destruction.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace engine {
namespace {

struct Sink {
    std::mutex mutex;
    LogLevel level = LogLevel::Debug;
    bool toStderr = true;
    std::FILE* file = nullptr;
    // Stays true after CloseFile, so lines logged between two files are not buffered.
    bool fileOpened = false;           // a file was opened at some time
    std::vector<std::string> early;    // warnings and errors from before it, for the file
    int nextId = 1;
    std::vector<std::pair<int, Log::Listener>> listeners;
};

// The earliest lines win: of 40 warnings before the first file, the first 32 are kept and the last
// 8 never reach it.
constexpr size_t kEarlyLines = 32;

Sink& sink() {
    // Built on first call, so logging works even from another file's static initialisers.
    static Sink s;
    return s;
}

} // namespace

void Log::Write(LogLevel level, std::string_view text) {
    Sink& s = sink();
    std::vector<Listener> listeners;
    {
        std::lock_guard lock(s.mutex);
        if (level < s.level) return;
        if (s.toStderr) {
            std::fwrite(text.data(), 1, text.size(), stderr);
            std::fputc('\n', stderr);
        }
        if (s.file) {
            std::fwrite(text.data(), 1, text.size(), s.file);
            std::fputc('\n', s.file);
            // Flushed per line so the text has left the process's buffer if it crashes next.
            std::fflush(s.file);
        } else if (!s.fileOpened && level >= LogLevel::Warn && s.early.size() < kEarlyLines) {
            s.early.emplace_back(text);
        }
        if (s.listeners.empty()) return;
        listeners.reserve(s.listeners.size());
        for (auto& [id, l] : s.listeners)
            listeners.push_back(l);
    }
    // Called outside the lock so a listener may log or unregister.
    for (auto& l : listeners)
        l(level, text);
}

void Log::SetLevel(LogLevel level) {
    std::lock_guard lock(sink().mutex);
    sink().level = level;
}

LogLevel Log::GetLevel() {
    std::lock_guard lock(sink().mutex);
    return sink().level;
}

void Log::SetStderr(bool on) {
    std::lock_guard lock(sink().mutex);
    sink().toStderr = on;
}

bool Log::OpenFile(const std::string& path) {
    // Opened before the old file is closed, so a failure leaves the current one in use.
    std::FILE* f = std::fopen(path.c_str(), "a");
    if (!f) {
        std::fprintf(stderr, "log: cannot open %s\n", path.c_str());
        return false;
    }
    std::lock_guard lock(sink().mutex);
    Sink& s = sink();
    if (s.file) std::fclose(s.file);
    s.file = f;
    // What went wrong before the data folder was known (opening the sound device) lands in the file too.
    if (!s.fileOpened) {
        for (const std::string& line : s.early) {
            std::fwrite(line.data(), 1, line.size(), f);
            std::fputc('\n', f);
        }
        std::fflush(f);
        s.early.clear();
        s.early.shrink_to_fit();
        s.fileOpened = true;
    }
    return true;
}

void Log::CloseFile() {
    std::lock_guard lock(sink().mutex);
    if (sink().file) std::fclose(sink().file);
    sink().file = nullptr;
}

int Log::AddListener(Listener listener) {
    std::lock_guard lock(sink().mutex);
    // Ids are not reused, so removing a stale one does nothing.
    int id = sink().nextId++;
    sink().listeners.emplace_back(id, std::move(listener));
    return id;
}

void Log::RemoveListener(int id) {
    std::lock_guard lock(sink().mutex);
    auto& ls = sink().listeners;
    std::erase_if(ls, [id](auto& p) { return p.first == id; });
}

LogCapture::LogCapture() {
    // The text is copied because the view need not outlive the call.
    m_id = Log::AddListener([this](LogLevel, std::string_view text) { m_lines.emplace_back(text); });
}

LogCapture::~LogCapture() {
    Log::RemoveListener(m_id);
}

bool LogCapture::Contains(std::string_view fragment) const {
    return Count(fragment) > 0;
}

size_t LogCapture::Count(std::string_view fragment) const {
    size_t n = 0;
    // Counts matching lines, not occurrences: "aa" in the line "aa aa" adds one.
    for (auto& l : m_lines)
        if (l.find(fragment) != std::string::npos) ++n;
    return n;
}

} // namespace engine
