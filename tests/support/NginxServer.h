#pragma once
#include <cstddef>
#include <filesystem>
#include <string>
#include <sys/types.h>

namespace tt::test {

// Real nginx serving a folder on a free loopback port, with its own configuration, logs and pid file in
// a private folder; stopped when the object goes. Available() is false (and Why() says why) when nginx
// is not installed or would not start.
class NginxServer {
public:
    explicit NginxServer(std::filesystem::path root);
    ~NginxServer();
    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;

    bool Available() const { return m_pid > 0; }
    const std::string& Why() const { return m_why; }
    int Port() const { return m_port; }
    std::string Url(const std::string& path) const;
    // Body bytes nginx logged as sent for requests of this path so far.
    std::size_t BodyBytesSent(const std::string& path) const;
    // Range headers of the logged requests of this path, in order ("-" for none).
    std::string RangesSeen(const std::string& path) const;

    static std::string Binary();

private:
    std::filesystem::path m_root;
    std::filesystem::path m_dir;
    int m_port = 0;
    pid_t m_pid = -1;
    std::string m_why;
};

} // namespace tt::test
