/*
 * Checks the URL helpers with fixed inputs and expected outputs: escaping paths and undoing it,
 * filling a template's slot, turning file addresses into paths, and telling local hosts from
 * others. The tests share no state and can run in any order.
 */
#include "engine/net/Url.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(UrlTest, PathSegmentsArePercentEncodedAndSlashesKept) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"resources/notes/song01.txt", "resources/notes/song01.txt"},
        {"a b/c#d?e", "a%20b/c%23d%3Fe"},
        {"100%/x", "100%25/x"},
        {"tables/{0}.txt", "tables/%7B0%7D.txt"},
        {"\xE6\xAD\x8C/1", "%E6%AD%8C/1"},
    };
    // The percent sign must itself be escaped, as "100%/x" to "100%25/x", or decoding could not
    // give the input back. Characters beyond ASCII are escaped byte by byte, so one of three bytes
    // becomes three escapes.
    for (const auto& c : cases) {
        EXPECT_EQ(PercentEncodePath(c.in), c.out) << c.in;
        EXPECT_EQ(PercentDecode(PercentEncodePath(c.in)), c.in) << c.in;
    }
}

TEST(UrlTest, TemplateSlotIsFilledByPlainReplacement) {
    EXPECT_EQ(FillUrlTemplate("http://h/{0}", "a/b.txt"), "http://h/a/b.txt");
    // Neither the template's other braces nor the text's format characters mean anything.
    EXPECT_EQ(FillUrlTemplate("http://h/{1}/{0}?q=%s", "x%d{0}"), "http://h/{1}/x%d{0}?q=%s");
    // A template without the slot comes back unchanged and the text is dropped.
    EXPECT_EQ(FillUrlTemplate("http://h/", "x"), "http://h/");
}

TEST(UrlTest, FileAddressesGiveTheirPath) {
    EXPECT_EQ(FileUrlToPath("file:///tmp/a%20b.txt")->string(), "/tmp/a b.txt");
    EXPECT_EQ(FileUrlToPath("file://localhost/tmp/x")->string(), "/tmp/x");
    EXPECT_FALSE(FileUrlToPath("http://h/x"));
    // An escaped zero byte is refused, since it would end the path early in calls that take C
    // strings.
    EXPECT_FALSE(FileUrlToPath("file:///tmp/a%00b"));
}

} // namespace
} // namespace engine

// The whole host decides, after any user name and port are set aside: "127.0.0.1.example.com" only
// begins like a local address. A private network address is still another machine, and text that
// is no address counts as not local.
TEST(UrlTest, AnAddressOnThisMachineIsToldFromOneElsewhere) {
    const struct {
        const char* url;
        bool local;
    } cases[] = {
        {"http://127.0.0.1:8765/{0}", true},      {"http://localhost/{0}", true},
        {"https://[::1]:443/x", true},            {"file:///srv/content/{0}", true},
        {"http://user@127.0.0.1/x", true},        {"http://cdn.example.com/{0}", false},
        {"http://127.0.0.1.example.com/x", false}, {"http://localhost.example.com/x", false},
        {"http://10.0.0.2/x", false},             {"not a url", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(engine::IsOnThisMachine(c.url), c.local) << c.url;
}
