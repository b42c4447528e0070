#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/WorldState.h"
#include "engine/net/DownloadHandler.h"

namespace engine {
class WebRequest;
}

namespace TernGameRes {

// Streams a download into mPath + ".temp", resuming from what is already there, and moves the finished
// file to mPath. Only a body that continues the temporary file is written: a 200 when nothing is there
// yet (a 200 to a resume starts the file again), or a 206 whose range starts at the file's length.
class DownloadTaskHandler : public engine::DownloadHandler {
public:
    std::function<void()> StartDownloadEvent; // when the content length is known
    std::vector<std::uint8_t> mData;          // the completed file, empty until then
    std::string mPath;
    std::FILE* mFileStream = nullptr;
    engine::WebRequest* www = nullptr;
    std::uint64_t mLocalFileSize = 0;
    std::uint64_t TotalFileSize = 0;
    std::uint64_t CurFileSize = 0;
    float LastTime = 0;
    float LastDataSize = 0;
    float DownloadSpeed = 0; // bytes per second
    // What the remote manifest says the file is; checked before the file is moved into place (an empty
    // hash and a negative size check nothing).
    std::string ExpectedHash;
    std::int64_t ExpectedSize = -1;
    bool VerifyFailed = false; // the finished file did not match: it was deleted
    bool WriteFailed = false;  // the disk refused a write: the partial file was deleted

    static constexpr std::size_t kReceiveBufferSize = 204800;

    // Opens the temporary file and sets the request's Range header; install it on the request after.
    DownloadTaskHandler(std::string path, engine::WebRequest* request);
    ~DownloadTaskHandler() override;

    void ReceiveContentLengthHeader(std::uint64_t contentLength) override;
    bool ReceiveData(const std::uint8_t* data, std::size_t dataLength) override;
    bool CompleteContent() override;
    std::string ErrorText() const override { return m_error; }

    const std::vector<std::uint8_t>& GetData() const override { return mData; }
    std::string GetText() const override { return {}; }
    float GetProgress() const override;

    float Speed() const; // KiB per second, truncated to two decimals
    std::uint64_t FileSize() const { return TotalFileSize; }
    float DownloadProgress() const { return GetProgress(); }

    void Clean();
    void CleanTemp();
    void SaveTemp();
    void Dispose() { Clean(); }

    std::string TempPath() const { return mPath + ".temp"; }

    // Seconds since the app started; tests set a manual clock, which goes with the last world (and after
    // every test).
    static engine::WorldLocal<std::function<double()>> Now;
    static void SetClock(std::function<double()> clock);

private:
    bool CheckResponse();
    void OpenTemp(const char* mode);
    bool MoveIntoPlace(std::optional<std::vector<std::uint8_t>> bytes);

    std::vector<char> m_buffer;
    int m_verdict = 0; // 0 not checked, 1 accepted, -1 refused
    std::string m_error;
};

} // namespace TernGameRes
