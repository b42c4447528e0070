/*
 * Takes DownTaskRunner through five downloads in a row: a fresh one, a resumed one, one whose
 * partial file is already complete, an empty file and a missing one. The steps share one cache
 * folder and one nginx log, so their order matters: the .temp file found beside the target sets
 * where the requested range starts, and the byte counts add up over the test. Without nginx the
 * test is skipped.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "engine/net/WebRequest.h"
#include "engine/net/WebRequestManager.h"
#include "game/resources/DownTaskRunner.h"
#include "tests/engine/files/TempFolder.h"
#include "tests/support/NginxServer.h"
#include "tests/game/resources/TestFiles.h"

using namespace TernGameRes;

namespace {

using tt::test::Put;
using tt::test::Slurp;

namespace fs = std::filesystem;

// The downloader against real nginx on loopback, which answers ranges as a content server does.
TEST(NginxDownloadTest, DownloadsResumesAndRangesPastTheEnd) {
    engine::test::TempFolder root, cache;
    std::string body(300000, '\0');
    // 31 * i alone repeats every 256 bytes. The i / 977 term shifts the pattern along the file, so
    // a block written at the wrong offset is likely to show.
    for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 31 + i / 977);
    Put(root / "resources/sounds/song01", body);
    Put(root / "resources/empty.txt", "");
    tt::test::NginxServer nginx(root.Path());
    if (!nginx.Available()) GTEST_SKIP() << "skipped: " << nginx.Why();

    // Nothing runs in the background here: the loop must poll the network and update the runner
    // itself. The turn limit keeps a stuck download from hanging the test.
    auto run = [&](const std::string& path) {
        auto task = std::make_shared<DownTask>(nginx.Url("/" + path), path, "", true, nullptr, nullptr);
        auto r = std::make_unique<DownTaskRunner>(task, cache.Path().string());
        auto& net = engine::WebRequestManager::Instance();
        for (int i = 0; i < 5000 && !r->IsDone(); ++i) {
            net.Wait(5);
            net.Poll();
            r->Update(0.02f);
        }
        EXPECT_TRUE(r->IsDone()) << path;
        return r;
    };
    // nginx logs a request once it has sent it; the client may be a moment ahead.
    auto logged = [&](const std::string& uri, size_t bytes) {
        for (int i = 0; i < 200 && nginx.BodyBytesSent(uri) < bytes; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return nginx.BodyBytesSent(uri);
    };
    const std::string uri = "/resources/sounds/song01";
    const fs::path target = cache.Path() / "resources/sounds/song01";

    auto whole = run("resources/sounds/song01");
    // 206 even for a whole file, because a fresh download also asks for a range, "bytes=0-".
    EXPECT_EQ(whole->www->ResponseCode(), 206);
    EXPECT_EQ(Slurp(target), body);
    EXPECT_EQ(logged(uri, body.size()), body.size());

    fs::remove(target);
    Put(target.string() + ".temp", body.substr(0, body.size() / 2));
    auto resumed = run("resources/sounds/song01");
    EXPECT_EQ(Slurp(target), body);
    // The log total is cumulative: 300000 for the first download plus 150000 for the missing half.
    EXPECT_EQ(logged(uri, body.size() + body.size() / 2), body.size() + (body.size() - body.size() / 2))
        << "the resume fetched only the missing half";

    // The partial file holds all 300000 bytes, so the range would start just past the last byte,
    // 299999.
    Put(target.string() + ".temp", body);
    auto past = run("resources/sounds/song01");
    EXPECT_TRUE(past->RangeNotSatisfiable());
    EXPECT_TRUE(past->www->IsHttpError());
    EXPECT_EQ(past->www->Error().rfind("HTTP/1.1 416", 0), 0u) << past->www->Error();
    past->CleanTemp();
    EXPECT_FALSE(fs::exists(target.string() + ".temp"));

    // nginx answers 200, not 416, to "bytes=0-" on an empty file: that is a whole, empty file.
    auto empty = run("resources/empty.txt");
    EXPECT_EQ(empty->www->ResponseCode(), 200);
    EXPECT_FALSE(empty->www->IsNetworkError());
    EXPECT_TRUE(fs::exists(cache.Path() / "resources/empty.txt"));
    EXPECT_EQ(fs::file_size(cache.Path() / "resources/empty.txt"), 0u);

    auto missing = run("resources/none.bin");
    EXPECT_EQ(missing->www->ResponseCode(), 404);
    EXPECT_FALSE(fs::exists(cache.Path() / "resources/none.bin"));
    // The failed download leaves an empty .temp file, and the error page is not written into it.
    EXPECT_EQ(fs::file_size(cache.Path() / "resources/none.bin.temp"), 0u);
    for (int i = 0; i < 200 && nginx.RangesSeen("/resources/none.bin").empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(nginx.RangesSeen("/resources/none.bin"), "bytes=0-");
}

} // namespace
