#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Debug = 1, Info = 2, Warn = 3, Error = 4 };

// The process-wide levelled log sink: stderr, plus a file in the data folder once one is opened.
// Listeners see every line that passes the level filter; tests use LogCapture.
class Log {
public:
    using Listener = std::function<void(LogLevel, std::string_view)>;

    static void Write(LogLevel level, std::string_view text);
    static void Debug(std::string_view text) { Write(LogLevel::Debug, text); }
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warn(std::string_view text) { Write(LogLevel::Warn, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }

    // Lines below this level are dropped before they reach any sink.
    static void SetLevel(LogLevel level);
    static LogLevel GetLevel();
    // Stderr output on or off (tests and the simulator's --json keep stdout/stderr clean).
    static void SetStderr(bool on);
    // Appends to the file; false (and a line on stderr) when it cannot be opened.
    static bool OpenFile(const std::string& path);
    static void CloseFile();

    static int AddListener(Listener listener);
    static void RemoveListener(int id);
};

// Collects log lines for the lifetime of the object; level filtering still applies.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& Lines() const { return m_lines; }
    bool Contains(std::string_view fragment) const;
    size_t Count(std::string_view fragment) const;
    void Clear() { m_lines.clear(); }

private:
    std::vector<std::string> m_lines;
    int m_id;
};

} // namespace engine
