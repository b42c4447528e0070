/*
 * Stores analytics records and converts the ids and times they carry. JsonLinesLog reads the last
 * sequence number before it opens its file; each Write then rotates if the line would not fit,
 * opens the file if needed and appends. Open, Rotate and Write share m_fd, where a negative value
 * means closed, and m_size, which tracks the current file's length for the size limit. After a
 * failed open, the next Write tries again.
 */
#include "game/analytics/EventLog.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "engine/files/Files.h"
#include "game/shell/GameLog.h"

namespace TernGames {
namespace fs = std::filesystem;

// The filters combine, so a record must match each one that is not empty. The result holds copies,
// independent of later changes to records.
std::vector<nlohmann::json> EventRecorder::Find(const std::string& event, const std::string& service,
                                                const std::string& operation) const {
    std::vector<nlohmann::json> out;
    for (auto& r : records) {
        if (!event.empty() && r.value("event", "") != event) continue;
        if (!service.empty() && r.value("service", "") != service) continue;
        if (!operation.empty() && r.value("operation", "") != operation) continue;
        out.push_back(r);
    }
    return out;
}

namespace {

fs::path Rotated(const fs::path& file, int n) {
    return fs::path(file.string() + "." + std::to_string(n));
}

std::string ErrorText(int err) {
    return std::error_code(err, std::generic_category()).message();
}

// The seq of the last whole line in text; 0 when none parses. A line cut short by a crash has no newline
// and is skipped.
std::int64_t LastSeqIn(const std::string& text) {
    // Walks backwards one line at a time. For the lines {"seq":7} and bad, followed by an
    // unfinished tail, the tail is ignored, bad fails to parse and 7 is returned.
    size_t end = text.rfind('\n');
    while (end != std::string::npos) {
        // At end == 0 the expression end - 1 would wrap round and search the whole text again, so
        // a leading newline has to end the walk here.
        const size_t prev = end == 0 ? std::string::npos : text.rfind('\n', end - 1);
        const size_t start = prev == std::string::npos ? 0 : prev + 1;
        auto j = nlohmann::json::parse(text.substr(start, end - start), nullptr, false);
        if (j.is_object() && j.contains("seq") && j["seq"].is_number_integer()) return j["seq"].get<std::int64_t>();
        end = prev;
    }
    return 0;
}

} // namespace

// keepFiles is raised to at least 1, because Rotate always needs the ".1" name to move the current
// file to.
JsonLinesLog::JsonLinesLog(fs::path file, std::uintmax_t maxBytes, int keepFiles)
    : m_file(std::move(file)), m_maxBytes(maxBytes), m_keepFiles(keepFiles < 1 ? 1 : keepFiles) {
    m_lastSeq = ReadLastSeq(m_file, m_keepFiles);
    Open();
}

JsonLinesLog::~JsonLinesLog() {
    if (m_fd >= 0) ::close(m_fd);
}

bool JsonLinesLog::Open() {
    if (m_fd >= 0) return true;
    engine::CreateDirectories(m_file.parent_path());
    // Read access is needed as well as append, because the last byte is read back below.
    m_fd = ::open(m_file.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (m_fd < 0) {
        // Said once; the game goes on without its local log.
        if (!m_failed) TernGameLibs::GameLog::Error("analytics: cannot open " + m_file.string() + ": " + ErrorText(errno));
        m_failed = true;
        return false;
    }
    struct stat st {};
    m_size = ::fstat(m_fd, &st) == 0 ? static_cast<std::uintmax_t>(st.st_size) : 0;
    // A line cut short (a crash, a full disk) is closed off so the next record starts a line of its own.
    char last = '\n';
    if (m_size > 0 && ::pread(m_fd, &last, 1, static_cast<off_t>(m_size - 1)) == 1 && last != '\n' &&
        ::write(m_fd, "\n", 1) == 1)
        ++m_size;
    return true;
}

void JsonLinesLog::Rotate() {
    // Closed first, since an open descriptor would follow the renamed file and later lines would
    // land in the rotated one.
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    std::error_code ec;
    fs::remove(Rotated(m_file, m_keepFiles), ec);
    // Runs from the highest number down so that no file overwrites one not yet moved. With
    // keepFiles 3, ".3" is removed, ".2" becomes ".3", ".1" becomes ".2", and the current file
    // becomes ".1".
    for (int n = m_keepFiles - 1; n >= 1; --n)
        if (fs::exists(Rotated(m_file, n), ec)) fs::rename(Rotated(m_file, n), Rotated(m_file, n + 1), ec);
    fs::rename(m_file, Rotated(m_file, 1), ec);
    if (ec) TernGameLibs::GameLog::Error("analytics: cannot rotate " + m_file.string() + ": " + ec.message());
    Open();
}

void JsonLinesLog::Write(const nlohmann::json& record) {
    // Invalid UTF-8 is replaced rather than throwing, and the compact form escapes newlines inside
    // strings, so a record always stays on one line.
    std::string line = record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    line += '\n';
    // An empty file is never rotated, so a record larger than the limit is still written. With a
    // limit of 100 and 90 bytes used, a 10-byte line fits and an 11-byte line rotates.
    if (m_fd >= 0 && m_size > 0 && m_size + line.size() > m_maxBytes) Rotate();
    if (!Open()) return;
    // One write per record: with O_APPEND the line lands whole at the end.
    ssize_t n;
    do {
        n = ::write(m_fd, line.data(), line.size());
    } while (n < 0 && errno == EINTR);
    if (n < 0 || static_cast<size_t>(n) != line.size()) {
        TernGameLibs::GameLog::Error("analytics: cannot write " + m_file.string() + ": " +
                                     (n < 0 ? ErrorText(errno) : std::string("short write")));
        return;
    }
    m_size += line.size();
    // Moves on only after a complete write, so LastSeq() follows the records written as well as
    // what was found at open.
    if (record.contains("seq") && record["seq"].is_number_integer()) m_lastSeq = record["seq"].get<std::int64_t>();
}

std::vector<fs::path> JsonLinesLog::Files(const fs::path& file, int keepFiles) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (int n = keepFiles; n >= 1; --n)
        if (fs::is_regular_file(Rotated(file, n), ec)) out.push_back(Rotated(file, n));
    if (fs::is_regular_file(file, ec)) out.push_back(file);
    return out;
}

std::int64_t JsonLinesLog::ReadLastSeq(const fs::path& file, int keepFiles) {
    auto files = Files(file, keepFiles);
    // Goes from newest to oldest, because just after a rotation the current file may still be
    // empty and the last number is then in ".1".
    for (auto it = files.rbegin(); it != files.rend(); ++it) {
        auto text = engine::ReadFile(*it);
        if (!text) continue;
        if (std::int64_t seq = LastSeqIn(*text); seq > 0) return seq;
    }
    return 0;
}

std::string EventStamp::NewUuid() {
    static std::random_device device;
    std::uint8_t b[16];
    for (int i = 0; i < 16; i += 4) {
        const std::uint32_t r = device();
        for (int k = 0; k < 4; ++k)
            b[i + k] = static_cast<std::uint8_t>(r >> (8 * k));
    }
    // Sets the version and variant bits and leaves the others random: 0xAB in byte 6 becomes 0x4B,
    // and 0xFF in byte 8 becomes 0xBF.
    b[6] = static_cast<std::uint8_t>((b[6] & 0x0f) | 0x40);
    b[8] = static_cast<std::uint8_t>((b[8] & 0x3f) | 0x80);
    char out[37];
    std::snprintf(out, sizeof out, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1],
                  b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return out;
}

std::string EventStamp::UtcText(std::int64_t unixMs) {
    // Rounds down for times before 1970 so the milliseconds stay within 0 to 999: -1 gives second
    // -1 and 999 ms, written as 1969-12-31T23:59:59.999Z.
    std::int64_t secs = unixMs >= 0 ? unixMs / 1000 : (unixMs - 999) / 1000;
    const int ms = static_cast<int>(unixMs - secs * 1000);
    std::time_t t = static_cast<std::time_t>(secs);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char out[64];
    std::snprintf(out, sizeof out, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
    return out;
}

std::optional<std::int64_t> EventStamp::ParseUtc(const std::string& text) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    char sep = 0;
    int used = 0;
    std::string rest;
    // The field widths are only maximums, so the consumed length enforces the zero padding:
    // "2026-1-5" uses 8 characters and is refused.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%n", &y, &mo, &d, &used) != 3 || used != 10) return std::nullopt;
    rest = text.substr(10);
    if (!rest.empty()) {
        int n = 0;
        if (std::sscanf(rest.c_str(), "%c%2d:%2d:%2d%n", &sep, &h, &mi, &s, &n) != 4 || (sep != 'T' && sep != ' ') ||
            n != 9)
            return std::nullopt;
        rest = rest.substr(9);
        if (!rest.empty() && rest[0] == '.') {
            int m = 0;
            // Exactly three digits are required; ".5" consumes 2 characters and is refused rather
            // than read as 5 ms.
            if (std::sscanf(rest.c_str(), ".%3d%n", &ms, &m) != 1 || m != 4) return std::nullopt;
            rest = rest.substr(4);
        }
        if (rest == "Z") rest.clear();
        if (!rest.empty()) return std::nullopt;
    }
    // Second 60 is let through for leap seconds and comes out as the first second of the next
    // minute.
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60) return std::nullopt;
    // Days from civil date (proleptic Gregorian).
    const std::int64_t yy = y - (mo <= 2 ? 1 : 0);
    const std::int64_t era = (yy >= 0 ? yy : yy - 399) / 400;
    const std::int64_t yoe = yy - era * 400;
    // Years are counted from March, so a leap day falls at the end. For 1970-01-01, yy is 1969,
    // era 4, yoe 369, doy 306 and doe 135080, which makes days 0.
    const std::int64_t doy = (153 * ((mo + 9) % 12) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const std::int64_t days = era * 146097 + doe - 719468;
    return ((days * 86400 + h * 3600 + mi * 60 + s) * 1000) + ms;
}

} // namespace TernGames
