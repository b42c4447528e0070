/*
 * Streams a response body into a temporary file and renames it over the target once the body is
 * complete and passes the size and hash checks. The constructor opens and measures the temporary
 * file, then asks the server for the rest through the Range header. CheckResponse decides whether
 * the reply continues that file, and both ReceiveData and CompleteContent depend on its stored
 * verdict. A refused reply leaves the partial file for a later resume, while a failed write or a
 * mismatch deletes it.
 */
#include "game/resources/DownloadTaskHandler.h"

#include "engine/core/WorldState.h"
#include "engine/files/Crypto.h"
#include "engine/net/WebRequest.h"
#include "game/resources/FileUtility.h"
#include "game/resources/ManifestText.h"
#include "game/shell/GameLog.h"

#include <cerrno>
#include <charconv>
#include <system_error>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace TernGameRes {

using TernGameLibs::GameLog;

namespace {
// A steady clock ignores changes to the wall time, and counting from startup keeps the values
// small enough for the float timestamps below.
const auto kStart = std::chrono::steady_clock::now();

std::optional<std::uint64_t> ParseU64(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    std::uint64_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must be digits that fit 64 bits: "12a", "-5", an empty string and an
    // overflowing number all give nullopt.
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// The first byte of "bytes S-E/T".
std::optional<std::uint64_t> RangeStart(const std::string& contentRange) {
    std::string_view s = contentRange;
    if (s.substr(0, 6) != "bytes ") return std::nullopt;
    s.remove_prefix(6);
    size_t dash = s.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    return ParseU64(s.substr(0, dash));
}
} // namespace

namespace {
double SecondsSinceStart() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - kStart).count();
}
} // namespace

engine::WorldLocal<std::function<double()>> DownloadTaskHandler::Now{std::function<double()>(SecondsSinceStart)};

void DownloadTaskHandler::SetClock(std::function<double()> clock) {
    // An empty function restores the default clock, so Now stays callable.
    Now = clock ? std::move(clock) : std::function<double()>(SecondsSinceStart);
}

DownloadTaskHandler::DownloadTaskHandler(std::string path, engine::WebRequest* request)
    : mPath(std::move(path)), www(request), m_buffer(kReceiveBufferSize) {
    FileUtility::CheckFileAndCreateDirWhenNeeded(TempPath());
    // Append mode keeps the bytes of an earlier attempt and creates the file if it is missing; its
    // length then becomes the resume offset.
    OpenTemp("ab");
    struct stat st {};
    if (mFileStream && ::fstat(::fileno(mFileStream), &st) == 0) mLocalFileSize = static_cast<std::uint64_t>(st.st_size);
    CurFileSize = mLocalFileSize;
    if (www) www->SetRequestHeader("Range", "bytes=" + std::to_string(mLocalFileSize) + "-");
}

DownloadTaskHandler::~DownloadTaskHandler() {
    // The stream must close here, in the destructor body, because it still uses m_buffer, which is
    // destroyed afterwards.
    Clean();
}

void DownloadTaskHandler::OpenTemp(const char* mode) {
    if (mFileStream) std::fclose(mFileStream);
    mFileStream = std::fopen(TempPath().c_str(), mode);
    if (!mFileStream) {
        GameLog::Error("(DownTaskHandler) cannot open " + TempPath());
        return;
    }
    // The buffer has to be set before the first read or write on the stream, and must outlive it.
    std::setvbuf(mFileStream, m_buffer.data(), _IOFBF, m_buffer.size());
}

bool DownloadTaskHandler::CheckResponse() {
    if (m_verdict != 0) return m_verdict > 0;
    // Refusal is stored first, so every early return and every status other than 200 or 206 stays
    // refused on later calls.
    m_verdict = -1;
    if (!mFileStream || !www) return false;
    long code = www->ResponseCode();
    if (code == 200) {
        if (mLocalFileSize > 0) {
            // The server ignored the range: the body is the whole file, so the file starts again.
            GameLog::Info("(DownTaskHandler) whole file sent to a resume, starting again: " + TempPath());
            OpenTemp("wb");
            if (!mFileStream) return false;
            // The announced total already had the old length added: with 400 bytes on disk and a
            // 1000-byte body, 1400 goes back to 1000. The test prevents unsigned wraparound when
            // no total has been set yet, and the subtraction must come before mLocalFileSize is
            // zeroed.
            if (TotalFileSize >= mLocalFileSize) TotalFileSize -= mLocalFileSize;
            mLocalFileSize = CurFileSize = 0;
            LastDataSize = 0;
        }
        m_verdict = 1;
    } else if (code == 206) {
        auto start = RangeStart(www->GetResponseHeader("Content-Range").value_or(""));
        // With 400 bytes on disk only a start of 400 fits; 300 would repeat bytes and 500 would
        // leave a gap.
        if (start && *start == mLocalFileSize) {
            m_verdict = 1;
        } else {
            GameLog::Error("(DownTaskHandler) range does not continue " + TempPath() + " at " +
                           std::to_string(mLocalFileSize) + ": " + www->GetResponseHeader("Content-Range").value_or("none"));
        }
    }
    return m_verdict > 0;
}

void DownloadTaskHandler::ReceiveContentLengthHeader(std::uint64_t contentLength) {
    std::optional<std::uint64_t> header;
    if (www)
        if (auto h = www->GetResponseHeader("Content-Length")) header = ParseU64(*h);
    TotalFileSize = header.value_or(contentLength);
    GameLog::Info("(ResmgrNative)Total File Size  " + std::to_string(TotalFileSize) + "  " +
                  std::to_string(mLocalFileSize) + " " + std::to_string(contentLength));
    // A partial reply announces only the remaining bytes, so 600 announced plus 400 on disk makes
    // 1000.
    TotalFileSize += mLocalFileSize;
    CheckResponse();
    LastTime = static_cast<float>(Now());
    // Taken after CheckResponse, which may have reset CurFileSize to zero.
    LastDataSize = static_cast<float>(CurFileSize);
    if (StartDownloadEvent) StartDownloadEvent();
}

bool DownloadTaskHandler::ReceiveData(const std::uint8_t* data, std::size_t dataLength) {
    if (!data || dataLength == 0 || (www && www->ResponseCode() > 400)) return false;
    if (!CheckResponse()) {
        m_error = "the response does not continue " + TempPath();
        return false;
    }
    if (std::fwrite(data, 1, dataLength, mFileStream) != dataLength) {
        // A full disk: a partial file that cannot grow is no use for a resume either.
        m_error = "cannot write " + TempPath() + ": " + std::error_code(errno, std::generic_category()).message();
        GameLog::Error("(DownTaskHandler) " + m_error);
        WriteFailed = true;
        CleanTemp();
        return false;
    }
    CurFileSize += dataLength;
    float now = static_cast<float>(Now());
    // Speed is averaged over at least one second: 300000 bytes in 1.5 seconds gives 200000.
    // Between samples the last value stands.
    if (now - LastTime >= 1.f) {
        DownloadSpeed = (static_cast<float>(CurFileSize) - LastDataSize) / (now - LastTime);
        LastTime = now;
        LastDataSize = static_cast<float>(CurFileSize);
    }
    return true;
}

bool DownloadTaskHandler::CompleteContent() {
    // An empty body never reached ReceiveData; it still has to pass the same check.
    if (!CheckResponse()) {
        Clean();
        m_error = "the response does not continue " + TempPath();
        GameLog::Error("(DownTaskHandler) Download Failure " + TempPath());
        return false;
    }
    if (TotalFileSize < CurFileSize) TotalFileSize = CurFileSize; // no length was announced
    // Closing flushes the bytes still held in m_buffer, which the read below would otherwise miss.
    Clean();
    if (!FileUtility::IsFileExist(TempPath(), true)) {
        GameLog::Error("(DownTaskHandler) Download Failure " + TempPath());
        m_error = "no file at " + TempPath();
        return false;
    }
    auto bytes = FileUtility::LoadFile(TempPath(), true);
    if (!bytes) {
        m_error = "cannot read " + TempPath();
        return false;
    }
    bool sizeOk = ExpectedSize < 0 || static_cast<std::int64_t>(bytes->size()) == ExpectedSize;
    // The expected hash is the Base64 text of the raw SHA-1 digest, not hexadecimal.
    bool hashOk = ExpectedHash.empty() || engine::Base64Encode(engine::Sha1Bytes(*bytes)) == ExpectedHash;
    if (!sizeOk || !hashOk) {
        m_error = "downloaded file does not match its manifest: " + mPath + " (" + std::to_string(bytes->size()) +
                  " bytes)";
        GameLog::Error("(DownTaskHandler) " + m_error);
        VerifyFailed = true;
        CleanTemp();
        return false;
    }
    return MoveIntoPlace(std::move(bytes));
}

bool DownloadTaskHandler::MoveIntoPlace(std::optional<std::vector<std::uint8_t>> bytes) {
    if (!FileUtility::SafeRenameFile(TempPath(), mPath)) {
        m_error = "cannot move " + TempPath() + " into place";
        return false;
    }
    // Bytes already read for checking are reused; SaveTemp passes none, so the file is read back
    // from its new place. mData is filled only after the rename succeeds.
    mData = bytes ? std::move(*bytes) : FileUtility::LoadFile(mPath, true).value_or(std::vector<std::uint8_t>{});
    return true;
}

void DownloadTaskHandler::SaveTemp() {
    if (!FileUtility::IsFileExist(TempPath(), true)) {
        GameLog::Error("(DownTaskHandler) Download Failure " + TempPath());
        return;
    }
    MoveIntoPlace(std::nullopt);
}

float DownloadTaskHandler::GetProgress() const {
    // Avoids dividing by zero before a length is known. A resumed download starts above zero, at
    // 0.4 for 400 of 1000 bytes.
    if (TotalFileSize == 0) return 0.f;
    return static_cast<float>(static_cast<double>(CurFileSize) / static_cast<double>(TotalFileSize));
}

float DownloadTaskHandler::Speed() const {
    // The factor is 1/1024, so 1500000 bytes per second becomes 1464.84.
    return std::trunc(DownloadSpeed * 0.0009765625f * 100.f) / 100.f;
}

void DownloadTaskHandler::Clean() {
    DownloadSpeed = 0;
    if (mFileStream) {
        if (std::fflush(mFileStream) != 0) GameLog::Error("(DownTaskHandler) cannot write " + TempPath());
        std::fclose(mFileStream);
        // Clearing the pointer makes repeated calls harmless, such as the destructor's after
        // CompleteContent.
        mFileStream = nullptr;
    }
}

void DownloadTaskHandler::CleanTemp() {
    Clean();
    FileUtility::SafeDeleteFile(TempPath());
}

} // namespace TernGameRes
