/*
 * Opens a zip archive held in memory and serves its entries by asset name. LoadFromFile reads the
 * bytes and passes them to LoadFromBytes, which opens the archive and fills two maps, one to the
 * entry's number and one to its file name. Lookups go through those maps, and LoadBytes unpacks an
 * entry only when asked.
 */
#include "engine/files/ContentPackage.h"

#include "engine/files/Files.h"

#include <map>
#include <zip.h>

namespace engine {

struct ContentPackage::Impl {
    // The open archive reads straight from this buffer, so it must not be resized or freed before
    // the archive is closed.
    std::vector<std::uint8_t> bytes;
    zip_t* archive = nullptr;
    std::map<std::string, zip_uint64_t, std::less<>> index; // asset name -> entry
    std::map<std::string, std::string, std::less<>> entryNames;
};

namespace {
std::string AssetName(const std::string& entry) {
    size_t slash = entry.find_last_of('/');
    std::string file = slash == std::string::npos ? entry : entry.substr(slash + 1);
    size_t dot = file.rfind('.');
    // Cuts the last extension only: "a/b.tar.gz" gives "b.tar", while ".hidden" keeps its whole
    // name.
    return dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
}
} // namespace

std::shared_ptr<ContentPackage> ContentPackage::LoadFromBytes(std::vector<std::uint8_t> bytes, std::string* error) {
    if (bytes.empty()) { // the archive library would take it for an empty archive
        if (error) *error = "no bytes";
        return nullptr;
    }
    auto pkg = std::shared_ptr<ContentPackage>(new ContentPackage());
    pkg->m = std::make_unique<Impl>();
    pkg->m->bytes = std::move(bytes);
    zip_error_t zerr;
    zip_error_init(&zerr);
    // The 0 tells libzip not to free the buffer, which stays owned by the package.
    zip_source_t* src = zip_source_buffer_create(pkg->m->bytes.data(), pkg->m->bytes.size(), 0, &zerr);
    zip_t* z = src ? zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &zerr) : nullptr;
    if (!z) {
        if (error) *error = zip_error_strerror(&zerr);
        // A successful open hands the source over to the archive; after a failed one it is still
        // ours to free.
        if (src) zip_source_free(src);
        zip_error_fini(&zerr);
        return nullptr;
    }
    zip_error_fini(&zerr);
    pkg->m->archive = z;
    zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* name = zip_get_name(z, static_cast<zip_uint64_t>(i), 0);
        if (!name) continue;
        std::string entry = name;
        if (entry.empty() || entry.back() == '/') continue; // a folder
        std::string asset = AssetName(entry);
        // Folders and extensions are not part of the key, so "a/x.png" followed by "b/x.mp3" keeps
        // just the first as "x".
        if (pkg->m->index.count(asset)) continue;
        pkg->m->index[asset] = static_cast<zip_uint64_t>(i);
        pkg->m->entryNames[asset] = entry.substr(entry.find_last_of('/') == std::string::npos ? 0 : entry.find_last_of('/') + 1);
    }
    return pkg;
}

std::shared_ptr<ContentPackage> ContentPackage::LoadFromFile(const std::string& path, std::string* error) {
    auto bytes = ReadFileBytes(path);
    if (!bytes) {
        if (error) *error = "cannot read " + path;
        return nullptr;
    }
    return LoadFromBytes(std::move(*bytes), error);
}

ContentPackage::~ContentPackage() {
    Unload();
}

void ContentPackage::Unload() {
    if (!m) return;
    // Must come before the bytes are cleared, as the archive still points into them. A second call
    // finds a null archive and empty maps and changes nothing, so the destructor can follow an
    // explicit Unload.
    if (m->archive) zip_discard(m->archive);
    m->archive = nullptr;
    m->index.clear();
    m->entryNames.clear();
    m->bytes.clear();
}

std::vector<std::string> ContentPackage::AssetNames() const {
    std::vector<std::string> out;
    for (const auto& [name, i] : m->index) out.push_back(name);
    return out;
}

bool ContentPackage::Contains(std::string_view assetName) const {
    return m->index.find(assetName) != m->index.end();
}

std::optional<std::string> ContentPackage::EntryName(std::string_view assetName) const {
    auto it = m->entryNames.find(assetName);
    if (it == m->entryNames.end()) return std::nullopt;
    return it->second;
}

std::optional<std::vector<std::uint8_t>> ContentPackage::LoadBytes(std::string_view assetName) const {
    auto it = m->index.find(assetName);
    if (it == m->index.end() || !m->archive) return std::nullopt;
    zip_stat_t st;
    // The size must be known because it sets the output buffer and is what the read is checked
    // against.
    if (zip_stat_index(m->archive, it->second, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) return std::nullopt;
    zip_file_t* f = zip_fopen_index(m->archive, it->second, 0);
    if (!f) return std::nullopt;
    std::vector<std::uint8_t> out(static_cast<size_t>(st.size));
    zip_int64_t got = zip_fread(f, out.data(), out.size());
    zip_fclose(f);
    if (got < 0 || static_cast<size_t>(got) != out.size()) return std::nullopt; // a damaged entry
    return out;
}

std::optional<std::string> ContentPackage::LoadText(std::string_view assetName) const {
    auto bytes = LoadBytes(assetName);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

} // namespace engine
