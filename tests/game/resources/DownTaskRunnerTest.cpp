/*
 * Downloads a file from a local server that can be told to misbehave, and checks what ends up on
 * disk. A runner writes to a ".temp" file beside the target and moves it into place once the
 * transfer is complete, so a part left behind is what the next runner resumes from. Two things
 * drive a runner: polling the shared request manager brings in bytes, and Update advances the
 * countdown that restarts a silent request. The clock is a plain number that the tests raise, so
 * timeouts of many seconds pass without waiting.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Log.h"
#include "engine/net/WebRequest.h"
#include "engine/net/WebRequestManager.h"
#include "game/resources/DownTaskRunner.h"
#include "game/resources/TaskState.h"
#include "tests/engine/files/TempFolder.h"
#include "tests/support/FaultServer.h"
#include "tests/game/resources/TestFiles.h"

using namespace TernGameRes;
using tt::test::FaultServer;
using Fault = FaultServer::Fault;

namespace {

using tt::test::Put;
using tt::test::Slurp;

namespace fs = std::filesystem;

// Letters that make misplaced bytes visible. The step of 7 goes through the whole alphabet, and i
// / 251 shifts the sequence by one every 251 bytes: byte 0 is 'a', byte 1 'h', byte 251 'q' where
// the plain step would give 'p'. A piece written 1000 or 30000 bytes off therefore does not match.
std::string Pattern(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
    return s;
}

class DownTaskRunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock is shared by the handlers and reads this fixture's member, so it is set anew
        // for each test.
        DownloadTaskHandler::SetClock([this] { return now; });
        body = Pattern(100000);
        server.Serve("/res/file.bin", body);
    }
    void TearDown() override {
        server.Release();
        // The request manager outlives the test, while the server does not, so connections to it
        // are not kept for the next one.
        engine::WebRequestManager::Instance().CloseIdleConnections();
    }

    // The request starts as the runner is built. The file on disk must be prepared before this
    // call, because its size decides the range that is asked for.
    std::unique_ptr<DownTaskRunner> Start(const std::string& path = "res/file.bin") {
        auto task = std::make_shared<DownTask>(server.Url("/" + path), path, "tag", true, nullptr, nullptr);
        return std::make_unique<DownTaskRunner>(task, cache.Path().string());
    }
    // Frames of dt seconds on the manual clock, each polling the network, until the request is done or
    // the runner gives up; false when it gave up.
    bool RunToEnd(DownTaskRunner& r, float dt = 0.02f, int maxFrames = 20000) {
        auto& net = engine::WebRequestManager::Instance();
        for (int i = 0; i < maxFrames; ++i) {
            net.Wait(2);
            net.Poll();
            // Looked at before Update, so a request that has just finished is not counted as
            // silent. An HTTP or network error is also an end and gives true; the caller has to
            // check which it was.
            if (r.IsDone()) return true;
            now += dt;
            if (r.Update(dt)) return false;
        }
        ADD_FAILURE() << "the download did not end";
        return false;
    }
    fs::path Target() const { return cache.Path() / "res/file.bin"; }
    fs::path Temp() const { return cache.Path() / "res/file.bin.temp"; }

    FaultServer server;
    engine::test::TempFolder cache;
    std::string body;
    double now = 0;
};

// Even with nothing on disk the range is sent, from byte 0, so first and resumed downloads go the
// same way.
TEST_F(DownTaskRunnerTest, AFirstDownloadAsksFromByteZeroAndMovesTheFileIntoPlace) {
    auto r = Start();
    ASSERT_TRUE(RunToEnd(*r));
    EXPECT_FALSE(r->www->IsNetworkError() || r->www->IsHttpError()) << r->www->Error();
    EXPECT_EQ(server.Requests("/res/file.bin").at(0).range, "bytes=0-");
    EXPECT_EQ(Slurp(Target()), body);
    EXPECT_FALSE(fs::exists(Temp()));
    EXPECT_EQ(r->www->Data().size(), body.size());
    EXPECT_FLOAT_EQ(r->www->DownloadProgress(), 1.f);
}

TEST_F(DownTaskRunnerTest, AnInterruptedDownloadResumesFromWhatIsOnDisk) {
    Put(Temp(), body.substr(0, 1000));
    auto r = Start();
    std::uint64_t total = 0;
    // Set after the start but before the first poll, so it is in place when the headers arrive.
    r->handler->StartDownloadEvent = [&] { total = r->handler->TotalFileSize; };
    ASSERT_TRUE(RunToEnd(*r));
    EXPECT_EQ(server.Requests("/res/file.bin").at(0).range, "bytes=1000-");
    // The server announces 99000 bytes for the rest; together with the part that makes the full
    // 100000. Without the part, progress would be measured against too small a total.
    EXPECT_EQ(total, body.size()) << "announced remainder plus the 1000 bytes on disk";
    EXPECT_EQ(server.BodyBytes("/res/file.bin"), body.size() - 1000);
    EXPECT_EQ(Slurp(Target()), body);
}

// The connection breaks after 30000 bytes. They must survive, and the second runner asks for the
// remaining 70000 only.
TEST_F(DownTaskRunnerTest, ADisconnectKeepsThePartAndTheResumeCompletesTheFileByteForByte) {
    server.SetFault("/res/file.bin", FaultServer::Make(Fault::DropMidBody, 0, "", 30000));
    auto first = Start();
    ASSERT_TRUE(RunToEnd(*first));
    EXPECT_TRUE(first->www->IsNetworkError());
    EXPECT_FALSE(fs::exists(Target()));
    // The first runner is gone before its part is measured and before another one opens the same
    // file.
    first.reset();
    EXPECT_EQ(fs::file_size(Temp()), 30000u);

    server.ClearFault("/res/file.bin");
    auto second = Start();
    ASSERT_TRUE(RunToEnd(*second));
    EXPECT_EQ(server.Requests("/res/file.bin").at(1).range, "bytes=30000-");
    EXPECT_EQ(Slurp(Target()), body);
}

// A part as long as the file asks for bytes from 100000 on, which the server cannot give. Unless
// the part is removed, each new attempt would ask for the same range and fail in the same way.
TEST_F(DownTaskRunnerTest, A416IsRecognisedAndTheNextAttemptStartsFromZero) {
    Put(Temp(), body); // already whole: the range starts at the end
    auto r = Start();
    ASSERT_TRUE(RunToEnd(*r));
    EXPECT_TRUE(r->www->IsHttpError());
    EXPECT_TRUE(r->RangeNotSatisfiable());
    EXPECT_EQ(Slurp(Temp()), body) << "nothing of the error page is written";
    r->CleanTemp(); // what the queue does on a 416
    r->Abort();
    EXPECT_FALSE(fs::exists(Temp()));

    auto again = Start();
    ASSERT_TRUE(RunToEnd(*again));
    EXPECT_EQ(server.Requests("/res/file.bin").at(1).range, "bytes=0-");
    EXPECT_EQ(Slurp(Target()), body);
}

TEST_F(DownTaskRunnerTest, AWholeFileSentToAResumeStartsTheFileAgain) {
    // '#' does not occur in the served letters, so any byte of the old part left in the result
    // would show.
    Put(Temp(), std::string(1000, '#'));
    server.SetFault("/res/file.bin", FaultServer::Make(Fault::IgnoreRange));
    auto r = Start();
    ASSERT_TRUE(RunToEnd(*r));
    EXPECT_FALSE(r->www->IsNetworkError());
    EXPECT_EQ(Slurp(Target()), body) << "not appended to the old part";
    EXPECT_EQ(r->handler ? r->handler->TotalFileSize : body.size(), body.size());
}

// The answer claims a place other than byte 1000. Appending it would spoil a good part, so it
// counts as a network error and the part stays as it was.
TEST_F(DownTaskRunnerTest, ARangeThatDoesNotContinueTheFileWritesNothing) {
    Put(Temp(), body.substr(0, 1000));
    server.SetFault("/res/file.bin", FaultServer::Make(Fault::WrongRange));
    auto r = Start();
    ASSERT_TRUE(RunToEnd(*r));
    EXPECT_TRUE(r->www->IsNetworkError());
    EXPECT_EQ(Slurp(Temp()), body.substr(0, 1000));
    EXPECT_FALSE(fs::exists(Target()));
}

TEST_F(DownTaskRunnerTest, ErrorStatusesWriteNothingAndKeepThePart) {
    for (int status : {403, 404, 500, 503}) {
        // The part is written again for each status, so one round cannot hide damage done in
        // another.
        Put(Temp(), body.substr(0, 500));
        server.SetFault("/res/file.bin", FaultServer::Make(Fault::Status, status, "<html>error page</html>"));
        auto r = Start();
        ASSERT_TRUE(RunToEnd(*r)) << status;
        EXPECT_TRUE(r->www->IsHttpError()) << status;
        EXPECT_EQ(r->www->ResponseCode(), status);
        // Only a 416 may lead to the part being deleted; these statuses say nothing about it.
        EXPECT_FALSE(r->RangeNotSatisfiable());
        EXPECT_EQ(Slurp(Temp()), body.substr(0, 500)) << status;
        EXPECT_FALSE(fs::exists(Target())) << status;
    }
}

TEST_F(DownTaskRunnerTest, ABodyWithoutContentLengthIsNotMistakenForAStall) {
    // Pieces come slowly on the manual clock (a second a frame), so a countdown that only looked at the
    // sink's progress, 0 without a length, would restart it.
    server.SetFault("/res/file.bin", FaultServer::Make(Fault::NoContentLength, 0, "", 5000, 5));
    auto r = Start();
    ASSERT_TRUE(RunToEnd(*r, 1.0f));
    // At a second a frame, the 5 s limit is only about five frames away, so still being on the
    // first attempt shows that arriving bytes were noticed.
    EXPECT_EQ(r->Attempts(), 1);
    EXPECT_FALSE(r->www->IsNetworkError());
    EXPECT_EQ(Slurp(Target()), body);
    EXPECT_FLOAT_EQ(r->www->DownloadProgress(), 1.f);
}

// The server takes the request and never answers. Each of the three attempts gets 5 s; after the
// first two the request is sent again, after the third Update returns true.
TEST_F(DownTaskRunnerTest, AStalledRequestIsRestartedAtFiveAndTenSecondsAndGivenUpAtFifteen) {
    server.SetFault("/res/file.bin", FaultServer::Make(Fault::StallBeforeHeaders));
    auto r = Start();
    auto& net = engine::WebRequestManager::Instance();
    std::vector<double> restarts;
    double gaveUp = -1;
    const float dt = 0.1f;
    // At 0.1 s a frame the loop covers 40 s, far beyond the expected 15, and stops as soon as the
    // runner gives up.
    for (int frame = 0; frame < 400 && gaveUp < 0; ++frame) {
        net.Poll();
        // Before the last attempt, a request that ends without a network error would mean that the
        // server did answer.
        ASSERT_FALSE(r->IsDone() && r->Attempts() < 3 && !r->www->IsNetworkError());
        int before = r->Attempts();
        now += dt;
        if (r->Update(dt)) gaveUp = now;
        if (r->Attempts() != before) restarts.push_back(now);
    }
    // Each attempt ends on the first frame past its 5 s, so within a frame per attempt.
    ASSERT_EQ(restarts.size(), 2u);
    EXPECT_NEAR(restarts[0], 5.0, 1 * dt + 0.01);
    EXPECT_NEAR(restarts[1], 10.0, 2 * dt + 0.01);
    // Each attempt can overrun by up to one frame and the overruns add up: 0.1 s at the first
    // restart, 0.2 at the second, 0.3 here, plus 0.01 for rounding.
    EXPECT_NEAR(gaveUp, 15.0, 3 * dt + 0.01);
    EXPECT_TRUE(r->www->IsDone()) << "the last request is left aborted for onload";
    EXPECT_EQ(r->www->Error(), "Request aborted");
    // One request per attempt at the most. Fewer are accepted.
    EXPECT_EQ(server.Requests("/res/file.bin").size() <= 3u, true);
}

// The countdown is for requests that have brought nothing. Once a byte has come it is off for
// good, so the long silence afterwards causes neither a restart nor an end.
TEST_F(DownTaskRunnerTest, ProgressStopsTheCountdown) {
    server.SetFault("/res/file.bin", FaultServer::Make(Fault::StallMidBody, 0, "", 2000));
    auto r = Start();
    auto& net = engine::WebRequestManager::Instance();
    for (int frame = 0; frame < 40; ++frame) { // 4 s with no network turn: no byte has come
        now += 0.1;
        EXPECT_FALSE(r->Update(0.1f));
    }
    // The clock stands still here and Update is not called, so the real time spent waiting for the
    // first bytes does not count.
    for (int i = 0; i < 2000 && r->www->DownloadedBytes() == 0; ++i) {
        net.Wait(2);
        net.Poll();
    }
    ASSERT_GT(r->www->DownloadedBytes(), 0u);
    // Longer than the 15 s after which a request without any bytes is given up.
    for (int frame = 0; frame < 200; ++frame) { // then 20 s of silence
        net.Poll();
        now += 0.1;
        EXPECT_FALSE(r->Update(0.1f));
    }
    EXPECT_EQ(r->Attempts(), 1);
}

// The path is refused while the runner is built: it is done at once with a network error, no
// request goes out, and no temp file appears next to the cache folder.
TEST_F(DownTaskRunnerTest, APathThatLeavesTheCacheFolderNeverTouchesTheDisk) {
    engine::LogCapture log;
    auto task = std::make_shared<DownTask>(server.Url("/x"), "../outside.bin", "", true, nullptr, nullptr);
    DownTaskRunner r(task, cache.Path().string());
    EXPECT_TRUE(r.IsDone());
    EXPECT_TRUE(r.www->IsNetworkError());
    EXPECT_TRUE(log.Contains("unsafe download path refused: ../outside.bin"));
    EXPECT_FALSE(fs::exists(cache.Path().parent_path() / "outside.bin.temp"));
    EXPECT_TRUE(server.Requests("/x").empty());
}

TEST(DownloadTaskHandlerTest, SpeedAndProgressFigures) {
    engine::test::TempFolder dir;
    DownloadTaskHandler h((dir.Path() / "f").string(), nullptr);
    EXPECT_EQ(h.GetProgress(), 0.f);
    h.DownloadSpeed = 1536;
    EXPECT_FLOAT_EQ(h.Speed(), 1.5f);
    h.DownloadSpeed = 1000;
    // Speed is in units of 1024 bytes, cut to two decimals and not rounded: 1000 / 1024 is 0.9766
    // and gives 0.97. The 1536 above is exactly 1.5.
    EXPECT_FLOAT_EQ(h.Speed(), 0.97f);
    h.TotalFileSize = 200;
    h.CurFileSize = 50;
    EXPECT_FLOAT_EQ(h.DownloadProgress(), 0.25f);
    EXPECT_EQ(h.FileSize(), 200u);

    TaskState s;
    // With no tasks the share is 0, not a division by zero.
    EXPECT_EQ(s.per(), 0.f);
    s.taskcount = 4;
    s.downloadcount = 1;
    EXPECT_EQ(s.ToString(), "1/4");
    EXPECT_FLOAT_EQ(s.per(), 0.25f);
    // The total becomes the sum of both arguments, 3 + 2 = 5, with the second as the number
    // already done. The earlier 1 of 4 is forgotten.
    s.Clear(3, 2);
    EXPECT_EQ(s.ToString(), "2/5");
}

} // namespace
