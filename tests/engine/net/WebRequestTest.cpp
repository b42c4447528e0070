/*
 * Runs web requests against a test server and checks what each one reports when it ends. Send
 * starts a request and polling the shared WebRequestManager carries it on, so the tests do the
 * polling: through Pump when the end takes time, or by single Poll calls when the exact step
 * matters. The server can be told for each path to serve a body or to misbehave, for example by
 * redirecting, dropping or stalling. All tests share one manager, so idle connections are closed
 * after each.
 */
#include "engine/net/WebRequest.h"
#include "engine/net/WebRequestManager.h"
#include "tests/engine/files/TempFolder.h"
#include "tests/support/FaultServer.h"

#include <chrono>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>

namespace engine {
namespace {

using tt::test::FaultServer;
using Fault = FaultServer::Fault;

// Polls as the frame loop does until the condition holds; the wall-clock cap only keeps a broken test
// from hanging.
bool Pump(const std::function<bool()>& done, int capSeconds = 20) {
    auto& net = WebRequestManager::Instance();
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(capSeconds);
    while (!done()) {
        // The condition is tested before the clock, so work that is already done succeeds even
        // when the cap has run out.
        if (std::chrono::steady_clock::now() > end) return false;
        net.Wait(10);
        net.Poll();
    }
    return true;
}

// Gives false when Send refuses or the cap runs out. True means only that the request ended,
// perhaps with an error, so callers still have to check how.
bool SendAndWait(WebRequest& r) {
    if (!r.Send()) return false;
    return Pump([&] { return r.IsDone(); });
}

class WebRequestTest : public ::testing::Test {
protected:
    // Runs before the server member is destroyed, so the shared manager keeps no idle connection
    // to a server that is gone.
    void TearDown() override { WebRequestManager::Instance().CloseIdleConnections(); }
    FaultServer server;
};

TEST_F(WebRequestTest, BodyCodeAndHeadersOfAPlainGet) {
    server.Serve("/a.txt", "hello world");
    WebRequest r(server.Url("/a.txt"));
    int calls = 0;
    r.SetOnCompleted([&](WebRequest&) { ++calls; });
    ASSERT_TRUE(SendAndWait(r));
    EXPECT_FALSE(r.IsNetworkError());
    EXPECT_FALSE(r.IsHttpError());
    EXPECT_EQ(r.ResponseCode(), 200);
    EXPECT_EQ(r.Text(), "hello world");
    // The header and the parsed length have to agree: "hello world" is 11 bytes.
    EXPECT_EQ(r.GetResponseHeader("content-length").value_or(""), "11");
    EXPECT_EQ(r.ContentLength().value_or(0), 11u);
    EXPECT_FLOAT_EQ(r.DownloadProgress(), 1.f);
    EXPECT_EQ(calls, 1);
    // Bodies come as stored: nothing asks for a compressed one.
    EXPECT_EQ(server.Requests("/a.txt").at(0).acceptEncoding, "");
}

TEST_F(WebRequestTest, ErrorStatusesKeepTheirBodyAndStatusLine) {
    for (int status : {404, 416, 500, 503}) {
        std::string path = "/e" + std::to_string(status);
        server.SetFault(path, FaultServer::Make(Fault::Status, status, "error page " + std::to_string(status)));
        WebRequest r(server.Url(path));
        ASSERT_TRUE(SendAndWait(r)) << status;
        // The server did answer, so this is an HTTP error and not a network error, and the page it
        // sent stays readable.
        EXPECT_TRUE(r.IsHttpError()) << status;
        EXPECT_FALSE(r.IsNetworkError()) << status;
        EXPECT_EQ(r.ResponseCode(), status);
        // rfind with position 0 can match only at the very start, so this tests that the error
        // begins with the status line.
        EXPECT_EQ(r.Error().rfind("HTTP/1.1 " + std::to_string(status), 0), 0u) << r.Error();
        EXPECT_EQ(r.Text(), "error page " + std::to_string(status));
    }
}

TEST_F(WebRequestTest, ConnectionsAreReusedAcrossRequests) {
    server.Serve("/1", "one");
    server.Serve("/2", "two");
    WebRequest a(server.Url("/1"));
    ASSERT_TRUE(SendAndWait(a));
    WebRequest b(server.Url("/2"));
    ASSERT_TRUE(SendAndWait(b));
    EXPECT_EQ(b.Text(), "two");
    // The server saw the same client port both times, which shows that the second request went
    // over the first one's connection.
    EXPECT_EQ(server.Requests("/1").at(0).remotePort, server.Requests("/2").at(0).remotePort);
}

TEST_F(WebRequestTest, RedirectsAreFollowedButNeverIntoLocalFiles) {
    server.Serve("/target", "arrived");
    server.SetFault("/moved", FaultServer::Make(Fault::Redirect, 0, server.Url("/target")));
    WebRequest ok(server.Url("/moved"));
    ASSERT_TRUE(SendAndWait(ok));
    EXPECT_EQ(ok.ResponseCode(), 200);
    EXPECT_EQ(ok.Text(), "arrived");

    test::TempFolder dir;
    std::ofstream(dir / "secret") << "local";
    server.SetFault("/sly", FaultServer::Make(Fault::Redirect, 0, "file://" + (dir.Path() / "secret").string()));
    WebRequest sly(server.Url("/sly"));
    ASSERT_TRUE(SendAndWait(sly));
    // The redirect ends the request as a network error, and the file's content must not appear as
    // the body.
    EXPECT_TRUE(sly.IsNetworkError());
    EXPECT_NE(sly.Text(), "local");
}

TEST_F(WebRequestTest, ADisconnectMidBodyIsANetworkError) {
    server.Serve("/big", std::string(100000, 'x'));
    server.SetFault("/big", FaultServer::Make(Fault::DropMidBody, 0, "", 30000));
    WebRequest r(server.Url("/big"));
    ASSERT_TRUE(SendAndWait(r));
    EXPECT_TRUE(r.IsNetworkError());
    EXPECT_FALSE(r.IsHttpError());
    // The bytes that came before the drop stay counted: 30000 of the 100000.
    EXPECT_EQ(r.DownloadedBytes(), 30000u);
}

TEST_F(WebRequestTest, ABodyWithoutContentLengthArrivesWhole) {
    std::string body(50000, 'y');
    server.Serve("/chunked", body);
    server.SetFault("/chunked", FaultServer::Make(Fault::NoContentLength, 0, "", 0, 7000));
    WebRequest r(server.Url("/chunked"));
    ASSERT_TRUE(SendAndWait(r));
    EXPECT_FALSE(r.IsNetworkError());
    // With no length announced there is none to report, yet all 50000 bytes have to arrive.
    EXPECT_FALSE(r.ContentLength());
    EXPECT_EQ(r.Text(), body);
}

TEST_F(WebRequestTest, AServerThatStallsAfterItsHeadersFreesTheSlot) {
    server.Serve("/stall", std::string(1000, 'z'));
    server.SetFault("/stall", FaultServer::Make(Fault::StallAfterHeaders));
    WebRequest r(server.Url("/stall"));
    // One second is far below Pump's cap of 20, so it is the request that gives up and not the
    // test.
    r.SetLowSpeedTimeout(1);
    ASSERT_TRUE(SendAndWait(r));
    EXPECT_TRUE(r.IsNetworkError());
    // The failed transfer has to leave the manager as well, or a stalled server would hold its
    // place for good.
    EXPECT_EQ(WebRequestManager::Instance().ActiveCount(), 0);
}

TEST_F(WebRequestTest, AbortEndsAtOnceWithoutACallback) {
    server.Serve("/slow", std::string(1000, 'z'));
    server.SetFault("/slow", FaultServer::Make(Fault::StallBeforeHeaders));
    WebRequest r(server.Url("/slow"));
    int calls = 0;
    r.SetOnCompleted([&](WebRequest&) { ++calls; });
    ASSERT_TRUE(r.Send());
    // One poll while the server holds back its headers, so that Abort meets a request in flight.
    WebRequestManager::Instance().Poll();
    r.Abort();
    EXPECT_TRUE(r.IsDone());
    EXPECT_TRUE(r.IsNetworkError());
    EXPECT_EQ(r.Error(), "Request aborted");
    // Another poll gives a late callback the chance to fire; the count has to stay at 0.
    WebRequestManager::Instance().Poll();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(WebRequestManager::Instance().ActiveCount(), 0);

    // A request dropped while in flight takes its transfer with it.
    auto dropped = std::make_unique<WebRequest>(server.Url("/slow"));
    ASSERT_TRUE(dropped->Send());
    WebRequestManager::Instance().Poll();
    // Destroying the request must also take it out of the manager, which would otherwise keep a
    // transfer for an object that no longer exists.
    dropped.reset();
    EXPECT_EQ(WebRequestManager::Instance().ActiveCount(), 0);
    server.Release();
}

TEST_F(WebRequestTest, ASinkThatRefusesTheBodyEndsTheRequestAsAnError) {
    struct Refuse : DownloadHandler {
        bool ReceiveData(const std::uint8_t*, std::size_t) override { return false; }
        bool CompleteContent() override {
            completed = true;
            return true;
        }
        bool completed = false;
    };
    server.Serve("/r", "data");
    WebRequest r(server.Url("/r"));
    auto sink = std::make_unique<Refuse>();
    // The sink is moved into the request, so a plain pointer is kept to read its flag. It may be
    // used only while the request lives.
    auto* raw = sink.get();
    r.SetDownloadHandler(std::move(sink));
    ASSERT_TRUE(SendAndWait(r));
    EXPECT_TRUE(r.IsNetworkError());
    // After a refusal the sink must not be told that its content is complete.
    EXPECT_FALSE(raw->completed);
}

TEST_F(WebRequestTest, FileAddressesAreReadDirectlyOnTheNextPoll) {
    test::TempFolder dir;
    std::ofstream(dir / "a b.txt") << "local text";
    // The %20 has to be decoded to reach the file, whose name has a real space.
    WebRequest r("file://" + (dir.Path() / "a%20b.txt").string());
    ASSERT_TRUE(r.Send());
    // Send alone does not finish even a local file; the request ends inside Poll, as one over the
    // network does.
    EXPECT_FALSE(r.IsDone());
    WebRequestManager::Instance().Poll();
    ASSERT_TRUE(r.IsDone());
    EXPECT_FALSE(r.IsNetworkError());
    EXPECT_EQ(r.Text(), "local text");

    WebRequest missing("file://" + (dir.Path() / "none.txt").string());
    ASSERT_TRUE(SendAndWait(missing));
    EXPECT_TRUE(missing.IsNetworkError());
    EXPECT_TRUE(missing.Data().empty());
}

TEST_F(WebRequestTest, ACallbackMaySendTheNextRequest) {
    test::TempFolder dir;
    std::ofstream(dir / "1") << "1";
    std::ofstream(dir / "2") << "2";
    // Declared before the first request and so destroyed after it, which keeps the callback's
    // reference valid.
    WebRequest second("file://" + (dir.Path() / "2").string());
    WebRequest first("file://" + (dir.Path() / "1").string());
    first.SetOnCompleted([&](WebRequest&) { second.Send(); });
    ASSERT_TRUE(first.Send());
    WebRequestManager::Instance().Poll();
    EXPECT_TRUE(first.IsDone());
    EXPECT_FALSE(second.IsDone()); // waits for the next poll
    WebRequestManager::Instance().Poll();
    EXPECT_EQ(second.Text(), "2");
}

} // namespace
} // namespace engine
