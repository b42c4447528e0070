/*
 * The constructor writes a configuration, forks, execs nginx and polls the port until a connection
 * succeeds; only then is m_pid set, which is what availability rests on. Every failure leaves
 * m_pid at -1 and a reason in m_why. The byte and range queries keep no counters: they parse the
 * access log again on each call, so they depend on the log_format line in the constructor. The
 * destructor stops the process before it deletes the folder holding its logs.
 */
#include "tests/support/NginxServer.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tt::test {

namespace fs = std::filesystem;

namespace {
// Binds to port 0, so the kernel picks an unused port, and reads the choice back with getsockname.
// The socket is closed before returning, so the port is not reserved and another process may take
// it before nginx listens. Returns 0 on failure.
int FreePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return 0;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

bool Accepts(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}
} // namespace

std::string NginxServer::Binary() {
    for (const char* p : {"/usr/sbin/nginx", "/usr/bin/nginx", "/usr/local/sbin/nginx"})
        if (::access(p, X_OK) == 0) return p;
    return {};
}

// The root is made absolute because nginx resolves a relative root against its prefix, which -p
// sets to the private folder.
NginxServer::NginxServer(fs::path root) : m_root(fs::absolute(std::move(root))) {
    std::string nginx = Binary();
    if (nginx.empty()) {
        m_why = "nginx is not installed (Debian package nginx-light)";
        return;
    }
    std::string pattern = (fs::temp_directory_path() / "tt-nginx-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        m_why = "cannot make a folder for nginx";
        return;
    }
    // Set only once mkdtemp has filled in the name, so the destructor deletes nothing but a folder
    // made here, even when nginx never starts.
    m_dir = pattern;
    fs::create_directories(m_dir / "tmp");
    // Each attempt takes a new port and rewrites the configuration.
    for (int attempt = 0; attempt < 5 && m_pid < 0; ++attempt) {
        m_port = FreePort();
        std::ofstream conf(m_dir / "nginx.conf");
        std::string d = m_dir.string();
        // With no daemon and no master process, the forked pid is the server itself, so signals
        // and waitpid reach it directly. The temp paths keep nginx out of system folders that a
        // normal user cannot write.
        conf << "daemon off;\nmaster_process off;\nworker_processes 1;\npid " << d << "/nginx.pid;\n"
             << "error_log " << d << "/error.log warn;\n"
             << "events { worker_connections 64; }\n"
             << "http {\n"
             << "  log_format bytes '$uri $status $body_bytes_sent \"$http_range\"';\n"
             << "  access_log " << d << "/access.log bytes;\n"
             << "  client_body_temp_path " << d << "/tmp/body;\n  proxy_temp_path " << d << "/tmp/proxy;\n"
             << "  fastcgi_temp_path " << d << "/tmp/fastcgi;\n  uwsgi_temp_path " << d << "/tmp/uwsgi;\n"
             << "  scgi_temp_path " << d << "/tmp/scgi;\n"
             << "  default_type application/octet-stream;\n  sendfile on;\n  keepalive_timeout 30;\n"
             << "  server {\n    listen 127.0.0.1:" << m_port << ";\n    root " << m_root.string() << ";\n  }\n"
             << "}\n";
        // Closing flushes the file before the fork, so nginx reads a complete configuration.
        conf.close();
        pid_t pid = ::fork();
        // If exec fails, _exit ends the child without running the parent's destructors or flushing
        // its copied buffers.
        if (pid == 0) {
            std::string conf = (m_dir / "nginx.conf").string();
            std::string err = (m_dir / "error.log").string();
            ::execl(nginx.c_str(), nginx.c_str(), "-q", "-p", d.c_str(), "-e", err.c_str(), "-c", conf.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        if (pid < 0) break;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        bool up = false;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) break; // exited: port taken or bad config
            if (Accepts(m_port)) {
                up = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (up) {
            m_pid = pid;
        } else {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    if (m_pid < 0) {
        std::ifstream err(m_dir / "error.log");
        std::stringstream ss;
        ss << err.rdbuf();
        m_why = "nginx would not start: " + ss.str();
    }
}

NginxServer::~NginxServer() {
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
    }
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    if (!m_dir.empty()) {
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
}

std::string NginxServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

// Compares with nginx's $uri, which has no query string. Lines with status 200 and 1000 bytes,
// then 206 and 500 bytes, add up to 1500. No log or no match gives 0.
std::size_t NginxServer::BodyBytesSent(const std::string& path) const {
    std::ifstream log(m_dir / "access.log");
    std::string uri, status, range;
    std::size_t bytes = 0, total = 0;
    std::string line;
    while (std::getline(log, line)) {
        std::istringstream ls(line);
        if (ls >> uri >> status >> bytes && uri == path) total += bytes;
    }
    return total;
}

std::string NginxServer::RangesSeen(const std::string& path) const {
    std::ifstream log(m_dir / "access.log");
    std::string line, out;
    while (std::getline(log, line)) {
        std::istringstream ls(line);
        std::string uri, status, bytes;
        ls >> uri >> status >> bytes;
        if (uri != path) continue;
        std::string rest;
        // The rest of the line is taken whole because a Range header may contain spaces; the text
        // between the outer quotes is kept.
        std::getline(ls, rest);
        size_t a = rest.find('"'), b = rest.rfind('"');
        std::string range = (a != std::string::npos && b > a) ? rest.substr(a + 1, b - a - 1) : "-";
        out += (out.empty() ? "" : " ") + range;
    }
    return out;
}

} // namespace tt::test
