#pragma once
#include <string>
#include <vector>

struct ImportOptions {
    std::vector<std::string> files;
    std::string dataDir;
    std::string difficulty = "normal";
    bool verbose = false;
};

// `tempotrail import`: each file becomes an imported song (chart in "DIYNotes", records in the profile),
// one JSON line per file. Exit status 0 when every file was imported, 1 when any was refused, 2 on usage.
int RunImport(const ImportOptions& options);
