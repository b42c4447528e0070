// The report page in headless Chromium: every chart draws and the page raises no error, offline.
#include "tools/collector/Report.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <unistd.h>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Chromium() {
    for (const char* name : {"chromium", "chromium-browser"}) {
        const std::string probe = std::string("command -v ") + name + " >/dev/null 2>&1";
        if (std::system(probe.c_str()) == 0) return name;
    }
    return {};
}

collector::ReportData Sample() {
    collector::ReportData d;
    d.events = 5210;
    d.players = 41;
    d.sessions = 97;
    d.days = {{"2026-12-01", 18, 30}, {"2026-12-02", 25, 41}, {"2026-12-03", 22, 26}};
    // A song name is the player's data as far as the page knows: it must show as text.
    d.songs = {{"1001", "Paper Lanterns", 60, 41, 15, 9}, {"1002", "<img src=x onerror=alert(1)></script>", 35, 20, 12, 4}};
    d.failBins = {{"1001", 2, 4}, {"1001", 7, 9}, {"1002", 5, 8}, {"1002", 6, 4}};
    d.consentAllowed = 33;
    d.consentDenied = 2;
    d.retention = {{"2026-12-01", 18, 7}, {"2026-12-02", 14, 5}, {"2026-12-03", 9, std::nullopt}};
    return d;
}

TEST(ReportPageTest, EveryChartDrawsWithoutAnError) {
    const std::string chromium = Chromium();
    if (chromium.empty()) GTEST_SKIP() << "chromium is not installed (scripts/setup installs it)";
    const std::string library = Read(TT_CHART_LIBRARY);
    if (library.empty()) GTEST_SKIP() << "the charting library was not fetched (the build needs npm)";

    const fs::path dir = fs::temp_directory_path() / ("tt-report-page-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path page = dir / "report.html";
    std::ofstream(page) << collector::ReportHtml(Sample(), library, "2026-12-04 09:00 UTC");

    // No network: the page must carry everything it needs.
    std::string base = chromium + " --headless=new --disable-gpu --no-first-run --user-data-dir=" + (dir / "profile").string() +
                       " --proxy-server=127.0.0.1:9 --enable-logging=stderr --v=0 --window-size=1280,1900";
    if (::geteuid() == 0) base += " --no-sandbox"; // Chromium's sandbox cannot run as root
    const fs::path dom = dir / "dom.html", log = dir / "chromium.log";
    const fs::path shot = fs::path(TT_BINARY_DIR) / "report-page.png";
    ASSERT_EQ(std::system((base + " --dump-dom file://" + page.string() + " >" + dom.string() + " 2>" + log.string()).c_str()), 0)
        << Read(log);
    ASSERT_EQ(std::system((base + " --screenshot=" + shot.string() + " file://" + page.string() + " >/dev/null 2>>" +
                           log.string()).c_str()), 0)
        << Read(log);

    const std::string body = Read(dom);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(body, m, std::regex("<body data-charts=\"(\\d+)\" data-drawn=\"(\\d+)\" data-errors=\"(\\d+)\"")))
        << body.substr(0, 400) << Read(log);
    EXPECT_EQ(m[1], "6");
    EXPECT_EQ(m[2], "6");
    EXPECT_EQ(m[3], "0");
    EXPECT_EQ(Read(log).find("CONSOLE"), std::string::npos) << Read(log);
    // The hostile name is in the table as text, not as an element (which would serialise with quotes).
    EXPECT_EQ(body.find("<img src=\"x\""), std::string::npos);
    EXPECT_NE(body.find("&lt;img src=x onerror=alert(1)&gt;&lt;/script&gt;"), std::string::npos);
    EXPECT_GT(fs::file_size(shot), 10000u);
    fs::remove_all(dir);
}

} // namespace
