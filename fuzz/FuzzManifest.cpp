// Version manifests: the input is read as a version list and as a group file by the built-in, remote and
// stored readers (a NUL byte splits it into a list part and a group part). Beyond not crashing, every
// name that gets through must be a safe path inside the cache folder, and a stored group file that was
// read must read back the same after it is written again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/files/Files.h"
#include "engine/files/Paths.h"
#include "game/resources/LocalVersion.h"
#include "game/resources/ManifestText.h"
#include "game/resources/RemoteVersion.h"
#include "game/resources/VerInfo.h"
#include "game/shell/GameLog.h"

using namespace TernGameRes;
namespace fs = std::filesystem;

namespace {
fs::path g_dir;

void Require(bool ok) {
    if (!ok) std::abort();
}

void Put(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void RequireInsideCache(const std::string& group, const std::string& name) {
    Require(IsSafeFileName(name));
    auto joined = engine::SafeJoin(g_dir / "vercache", group + "/" + name);
    Require(joined.has_value());
    auto inside = joined->lexically_normal().lexically_relative((g_dir / "vercache").lexically_normal());
    Require(!inside.empty() && *inside.begin() != "..");
}

using Entry = std::tuple<std::string, std::string, std::int32_t, std::int32_t>;
std::vector<Entry> Entries(const VerInfo& info) {
    std::vector<Entry> out;
    for (const auto& e : info.listfiles) out.emplace_back(e->name, e->hash, e->size, e->StateCode());
    return out;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetStderr(false);
    TernGameLibs::GameLog::SetDebugLevel(TernGameLibs::EDebugLevel::Exception);
    g_dir = fs::temp_directory_path() / ("tt-fuzz-manifest-" + std::to_string(getpid()));
    fs::create_directories(g_dir / "vercache");
    engine::Paths::SetDataFolder(g_dir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t nul = input.find('\0');
    const std::string list = RemoveBom(input.substr(0, nul));
    const std::string groupText = nul == std::string::npos ? list : RemoveBom(input.substr(nul + 1));

    // Built-in: the list, then the group file for every group it names.
    LocalVersion local(nullptr);
    local.InitGroups(list);
    for (const auto& [name, info] : local.groups) {
        Require(IsSafeGroupName(info->groupname, info->grouppath));
        local.InitGroupOne(groupText, name);
        for (const auto& e : info->listfiles) RequireInsideCache(info->group(), e->name);
    }
    if (!local.groups.empty()) (void)local.GetResInfoList(local.groups.begin()->first + "/" + list.substr(0, 40));

    // Remote: the same texts as the server's.
    RemoteVersion remote(nullptr, &local);
    remote.ReadVerAll(list);
    for (const auto& [name, group] : remote.groups) {
        Require(IsSafeGroupName(group->groupname, group->grouppath));
        group->Read(groupText);
        for (const auto& [fileName, file] : group->files) RequireInsideCache(group->group(), fileName);
    }

    // Stored: the list and one group file per group it names, merged over the built-in view.
    std::error_code ec;
    fs::remove_all(g_dir / "vercache", ec);
    fs::create_directories(g_dir / "vercache");
    const fs::path cache = g_dir / "vercache";
    Put(cache / "vercache.ver.txt", list);
    for (const auto& line : SplitManifestLines(list)) {
        auto fields = SplitFields(line, "|");
        if (fields.size() >= 4 && IsSafeGroupName(fields[0], fields[1]))
            Put(cache / (fields[0] + ".ver.txt"), groupText);
    }
    std::string error;
    (void)local.ReadLocalVer(cache.string(), (cache / "vercache.ver.txt").string(), &error);
    for (const auto& [name, info] : local.groups) {
        Require(IsSafeGroupName(info->groupname, info->grouppath));
        for (const auto& e : info->listfiles) RequireInsideCache(info->group(), e->name);
    }

    // A stored group file that was read writes back to a file that reads the same.
    VerInfo stored("g", "", "", 0);
    Put(cache / "g.ver.txt", groupText);
    if (stored.ReadLocal((cache / "g.ver.txt").string())) {
        Require(stored.SaveLocal((cache / "again.ver.txt").string()));
        VerInfo again("g", "", "", 0);
        Require(again.ReadLocal((cache / "again.ver.txt").string()));
        Require(Entries(again) == Entries(stored));
        Require(again.listverid == stored.listverid && again.groupfilecount == stored.groupfilecount);
    }
    return 0;
}
