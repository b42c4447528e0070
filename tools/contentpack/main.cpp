// Packs the content server folder and the matching built-in copy from the project's content.
#include "tools/contentpack/ContentPack.h"

#include <cstdio>
#include <cstdlib>
#include <string>

// Returns 2 for a bad command line, 1 when collecting or writing fails and 0 once both folders are
// written.
int main(int argc, char** argv) {
    contentpack::Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string key = argv[i], value = argv[i + 1];
        if (key == "--vercode") o.verCode = value;
        else if (key == "--list-version") o.listVersion = std::atoi(value.c_str());
        else if (key == "--tables") o.tables = value;
        else if (key == "--generated") o.generated = value;
        else if (key == "--songs") o.songs = value;
        else if (key == "--builtin-songs") {
            // Splits at commas and drops empty parts: "a,,b" gives a and b. Moving start to one
            // past the end of the text is what ends the loop, also after a trailing comma.
            for (size_t start = 0; start <= value.size();) {
                size_t end = value.find(',', start);
                if (end == std::string::npos) end = value.size();
                if (end > start) o.builtInSongs.push_back(value.substr(start, end - start));
                start = end + 1;
            }
        }
        else if (key == "--server") o.server = value;
        else if (key == "--shipped") o.shipped = value;
        else {
            std::fprintf(stderr, "contentpack: unknown option %s\n", key.c_str());
            return 2;
        }
    }
    // atoi gives 0 for text that is not a number, so a bad list version is caught here too. The
    // song list may be left out; then no song is built in, only tables and effects.
    if (o.verCode.empty() || o.tables.empty() || o.generated.empty() || o.songs.empty() || o.server.empty() || o.shipped.empty() ||
        o.listVersion <= 0) {
        std::fprintf(stderr, "usage: contentpack --vercode CODE --list-version N --tables DIR --generated DIR "
                             "--songs DIR [--builtin-songs a,b] --server DIR --shipped DIR\n"
                             "  N is the built-in copy's list version; the server folder's rises above it by\n"
                             "  itself whenever its content changes (recorded in DIR.pack beside it)\n");
        return 2;
    }
    std::string error;
    auto groups = contentpack::CollectGroups(o, error);
    int served = 0;
    // The order matters: groups is dereferenced only once it is known to hold a value. Whichever
    // step failed has filled in the message.
    if (!groups || !contentpack::WriteFolders(o, *groups, error, &served)) {
        std::fprintf(stderr, "contentpack: %s\n", error.c_str());
        return 1;
    }
    size_t files = 0;
    // Counts every packed file, including those that go to the server alone, so the built-in copy
    // may hold fewer.
    for (const auto& g : *groups) files += g.files.size();
    std::printf("contentpack: %zu files in %zu groups -> %s (list version %d, built-in copy %d)\n", files,
                groups->size(), o.server.c_str(), served, o.listVersion);
    return 0;
}
