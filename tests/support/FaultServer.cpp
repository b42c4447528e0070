/*
 * Runs an HTTP server on its own thread and answers each GET from a map of in-memory bodies, bent
 * by the fault set for that path. The constructor returns once the server is running. From then on
 * a test can call Serve, SetFault and Release while worker threads run Handle; one mutex guards
 * the files, faults, request records and release flag. Handle records the request, then either
 * takes a fault's branch or falls through to the ordinary 200, 206 and 416 answers. Stalled
 * requests wait on a condition variable until Release sets the flag or 60 seconds pass.
 */
#include "tests/support/FaultServer.h"

#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace tt::test {

namespace {
// "bytes=N-" to N; -1 for anything else.
long long RangeFrom(const std::string& range) {
    // For "bytes=100-" the size is 10, so substr(6, 3) gives "100". A closed range such as
    // "bytes=5-10" does not end in a dash and gives -1, as does "bytes=-", which leaves no digits.
    if (range.rfind("bytes=", 0) != 0 || range.empty() || range.back() != '-') return -1;
    std::string n = range.substr(6, range.size() - 7);
    if (n.empty() || n.find_first_not_of("0123456789") != std::string::npos) return -1;
    return std::stoll(n);
}
} // namespace

FaultServer::FaultServer() : m_server(std::make_unique<httplib::Server>()) {
    // Held (stalled) requests and idle kept-alive connections each occupy a worker: enough of them that
    // held ones never queue the others, on a two-core machine too.
    m_server->new_task_queue = [] { return new httplib::ThreadPool(48); };
    m_server->set_keep_alive_max_count(100);
    m_server->set_keep_alive_timeout(2); // bounds how long stop() waits for a client's idle connection
    m_server->Get(".*", [this](const httplib::Request& req, httplib::Response& res) { Handle(&req, &res); });
    // Binding before the thread starts means the port is known to Url as soon as the constructor
    // returns.
    m_port = m_server->bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    while (!m_server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FaultServer::~FaultServer() {
    // Held handlers must be let go first, or stopping would wait for them for up to their 60
    // seconds. The join is needed because destroying a joinable std::thread ends the process.
    Release();
    m_server->stop();
    if (m_thread.joinable()) m_thread.join();
}

std::string FaultServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

void FaultServer::Serve(const std::string& path, std::string body) {
    std::lock_guard lock(m_mutex);
    m_files[path] = std::move(body);
}

// Takes no lock itself, since Serve locks the non-recursive mutex for each file. A missing folder
// makes the result false and leaves the loop unentered.
bool FaultServer::ServeFolder(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    bool all = fs::is_directory(folder, ec);
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        std::ifstream in(it->path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A file that cannot be opened turns the result false, but the walk goes on and the path
        // is still served with whatever was read.
        if (!in.good() && !in.eof()) all = false;
        // For the folder "assets", the file "assets/a/b.txt" is served at "/a/b.txt";
        // generic_string gives forward slashes on every platform, to match request paths.
        Serve(std::string("/").append(fs::relative(it->path(), folder).generic_string()), std::move(bytes));
    }
    return all && !ec;
}

// The release flag is shared by all paths and stays set after Release, so without the reset below
// a new stall would pass straight through. Requests already being handled keep their own copy of
// the old behaviour.
void FaultServer::SetFault(const std::string& path, Behaviour behaviour) {
    std::lock_guard lock(m_mutex);
    if (behaviour.fault == Fault::StallBeforeHeaders || behaviour.fault == Fault::StallAfterHeaders ||
        behaviour.fault == Fault::StallMidBody)
        m_releasedFlag = false; // a new stall holds until the next Release
    m_faults[path] = behaviour;
}

void FaultServer::Release() {
    std::lock_guard lock(m_mutex);
    m_releasedFlag = true;
    m_released.notify_all();
}

std::vector<FaultServer::Seen> FaultServer::Requests(const std::string& path) const {
    std::lock_guard lock(m_mutex);
    std::vector<Seen> out;
    for (const auto& s : m_seen)
        if (s.path == path) out.push_back(s);
    return out;
}

// Adds up every request for the path, error bodies included. It must not lock here, because
// Requests takes the same mutex.
std::size_t FaultServer::BodyBytes(const std::string& path) const {
    std::size_t n = 0;
    for (const auto& s : Requests(path)) n += s.bodyBytes;
    return n;
}

void FaultServer::Handle(const void* rq, void* rs) {
    auto& req = *const_cast<httplib::Request*>(static_cast<const httplib::Request*>(rq));
    auto& res = *static_cast<httplib::Response*>(rs);
    // The server library would apply ranges on its own; this server decides for itself.
    req.ranges.clear();

    std::unique_lock lock(m_mutex);
    Seen seen;
    seen.path = req.path;
    // Read from the raw header, so clearing the parsed ranges above does not lose what the client
    // asked for.
    seen.range = req.get_header_value("Range");
    seen.acceptEncoding = req.get_header_value("Accept-Encoding");
    seen.remotePort = req.remote_port;
    // An index and not a reference, because other requests can grow the vector and move its
    // elements while this one is held. Records are never erased, so the index stays valid.
    size_t index = m_seen.size();
    m_seen.push_back(seen);
    Behaviour b = m_faults.count(req.path) ? m_faults[req.path] : Behaviour{};
    auto file = m_files.find(req.path);
    // Comes before the file lookup matters, so a redirecting path need not be served.
    if (b.fault == Fault::Redirect) {
        m_seen[index].status = res.status = 302;
        res.set_header("Location", b.errorBody);
        return;
    }
    // A path without a file gets 404 even when a stall or drop is set for it; Status is let
    // through because it brings its own body.
    if (file == m_files.end() && b.fault != Fault::Status) {
        m_seen[index].status = res.status = 404;
        res.set_content("not here", "text/plain");
        m_seen[index].bodyBytes = res.body.size();
        return;
    }
    std::string body = file == m_files.end() ? std::string() : file->second;

    // For the content providers, which run after Handle has returned and so must take the lock
    // themselves. Calling it while Handle still holds the lock would deadlock, which is why the
    // other branches write bodyBytes directly. It captures by value to outlive this call.
    auto count = [this, index](size_t n) {
        std::lock_guard l(m_mutex);
        m_seen[index].bodyBytes += n;
    };

    switch (b.fault) {
    case Fault::Status:
        m_seen[index].status = res.status = b.status;
        res.set_content(b.errorBody, "text/plain");
        m_seen[index].bodyBytes = b.errorBody.size();
        return;
    case Fault::StallBeforeHeaders:
        // Once let go, the request is answered as if nothing had happened.
        m_released.wait_for(lock, std::chrono::seconds(60), [this] { return m_releasedFlag; });
        if (file == m_files.end()) {
            res.status = 500;
            m_seen[index].status = 500;
            return;
        }
        // Fetched again because the wait gave up the lock and Serve may have replaced the body
        // meanwhile. The iterator survives that, as map insertions do not invalidate it. With the
        // fault cleared, the Range header is then honoured below.
        body = file->second;
        b.fault = Fault::None;
        break;
    case Fault::StallAfterHeaders:
        m_seen[index].status = res.status = 200;
        lock.unlock();
        // The full length is announced, but the provider returns false after its wait, so the
        // connection ends without a body byte. This branch and the ones down to IgnoreRange pay no
        // attention to the Range header.
        res.set_content_provider(body.size(), "application/octet-stream",
                                 [this](size_t, size_t, httplib::DataSink&) {
                                     std::unique_lock l(m_mutex);
                                     m_released.wait_for(l, std::chrono::seconds(60), [this] { return m_releasedFlag; });
                                     return false;
                                 });
        return;
    case Fault::DropMidBody: {
        m_seen[index].status = res.status = 200;
        size_t cut = std::min(b.cutAt, body.size());
        lock.unlock();
        // The library calls the provider again with a growing offset until the announced length is
        // sent. With 1000 bytes and a cut at 300, the first call writes 300 and the second returns
        // false. A cut at or past the end sends the whole body.
        res.set_content_provider(body.size(), "application/octet-stream",
                                 [body, cut, count](size_t offset, size_t, httplib::DataSink& sink) {
                                     if (offset >= cut) return false; // closes the connection
                                     sink.write(body.data() + offset, cut - offset);
                                     count(cut - offset);
                                     return true;
                                 });
        return;
    }
    case Fault::StallMidBody: {
        m_seen[index].status = res.status = 200;
        size_t cut = std::min(b.cutAt, body.size());
        lock.unlock();
        res.set_content_provider(body.size(), "application/octet-stream",
                                 [this, body, cut, count](size_t offset, size_t, httplib::DataSink& sink) {
                                     if (offset < cut) {
                                         sink.write(body.data() + offset, cut - offset);
                                         count(cut - offset);
                                         return true;
                                     }
                                     // Reached on the call after the cut has been sent. The wait
                                     // gives up the mutex, so other requests carry on meanwhile.
                                     std::unique_lock l(m_mutex);
                                     m_released.wait_for(l, std::chrono::seconds(60), [this] { return m_releasedFlag; });
                                     return false;
                                 });
        return;
    }
    case Fault::NoContentLength: {
        m_seen[index].status = res.status = 200;
        lock.unlock();
        // Progress lives on the heap because the provider is called many times after Handle has
        // returned.
        auto sent = std::make_shared<size_t>(0);
        res.set_chunked_content_provider("application/octet-stream",
                                         [body, b, sent, count](size_t, httplib::DataSink& sink) {
                                             if (*sent >= body.size()) {
                                                 sink.done();
                                                 return true;
                                             }
                                             if (b.delayMs > 0 && *sent > 0)
                                                 std::this_thread::sleep_for(std::chrono::milliseconds(b.delayMs));
                                             // A body of 10000 bytes in chunks of 4096 goes out as
                                             // 4096, 4096 and 1808; the next call finds everything
                                             // sent and ends the stream. The chunk size must be
                                             // above zero, or no call would advance. The delay is
                                             // skipped before the first piece.
                                             size_t n = std::min(b.chunk, body.size() - *sent);
                                             sink.write(body.data() + *sent, n);
                                             *sent += n;
                                             count(n);
                                             return true;
                                         });
        return;
    }
    case Fault::IgnoreRange:
        m_seen[index].status = res.status = 200;
        res.set_content(body, "application/octet-stream");
        m_seen[index].bodyBytes = body.size();
        return;
    case Fault::WrongRange:
    case Fault::Redirect:
    case Fault::None:
        break;
    }

    long long from = RangeFrom(seen.range);
    if (from < 0) {
        m_seen[index].status = res.status = 200;
        res.set_content(body, "application/octet-stream");
        m_seen[index].bodyBytes = body.size();
        return;
    }
    if (static_cast<size_t>(from) >= body.size()) {
        m_seen[index].status = res.status = 416;
        res.set_header("Content-Range", "bytes */" + std::to_string(body.size()));
        res.set_content("<html>416 Requested Range Not Satisfiable</html>", "text/html");
        m_seen[index].bodyBytes = res.body.size();
        return;
    }
    // For "bytes=200-" on 1000 bytes the answer is "bytes 200-999/1000" with 800 bytes; WrongRange
    // makes it 201-999 with 799. When WrongRange is asked for the last byte, start equals the size
    // and the body is empty.
    size_t start = static_cast<size_t>(from) + (b.fault == Fault::WrongRange ? 1 : 0);
    m_seen[index].status = res.status = 206;
    res.set_header("Content-Range", "bytes " + std::to_string(start) + "-" + std::to_string(body.size() - 1) + "/" +
                                        std::to_string(body.size()));
    res.set_content(body.substr(std::min(start, body.size())), "application/octet-stream");
    m_seen[index].bodyBytes = res.body.size();
}

} // namespace tt::test
