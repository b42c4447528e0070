/*
 * Finds the player's audio files by walking the music folder and its subfolders, then serves their
 * paths by index from a list held in memory. The first count or read runs the scan, and later ones
 * use the same list until newclip() runs again or SetMusicFolder() drops it. A scan that fails is
 * remembered apart from one that finds nothing, so a caller can tell the two by the count. The
 * permission and notch answers are constants.
 */
#include "game/shell/NativeActivityLinux.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <exception>
#include <system_error>

#include "engine/core/Log.h"

namespace TernGames {

namespace fs = std::filesystem;

namespace {

// The formats a player's song may be imported from.
bool IsMp3(const fs::path& p) {
    // Lower-cased so that "Song.MP3" matches too. The lambda takes unsigned char because
    // std::tolower is undefined for negative char values.
    std::string ext = p.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".mp3" || ext == ".ogg" || ext == ".oga" || ext == ".flac" || ext == ".wav";
}

} // namespace

int NativeActivityLinux::GetPermission() {
    return 1;
}

void NativeActivityLinux::myRequestPersmission() {}

bool NativeActivityLinux::GetPermission1() {
    return true;
}

// Only drops the old list; the next listcount() or getMusic() does the scan.
void NativeActivityLinux::SetMusicFolder(std::optional<fs::path> folder) {
    m_musicFolder = std::move(folder);
    m_scanned = false;
    m_music.clear();
}

// A variable set to an empty string counts as unset. With neither usable the path is empty, which
// newclip() treats as no folder.
fs::path NativeActivityLinux::MusicFolder() const {
    if (m_musicFolder) return *m_musicFolder;
    if (const char* xdg = std::getenv("XDG_MUSIC_DIR"); xdg && *xdg) return xdg;
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / "Music";
    return {};
}

void NativeActivityLinux::newclip() {
    m_music.clear();
    // Set before the walk, so a scan that ends early or fails is not repeated on each count or
    // read.
    m_scanned = true;
    m_scanFailed = false;
    const fs::path folder = MusicFolder();
    try {
        std::error_code ec;
        const fs::file_status status = fs::status(folder, ec);
        // Tested before ec, which may also be set for a missing path: no folder means 0 songs, not
        // a failure.
        if (folder.empty() || status.type() == fs::file_type::not_found) {
            engine::Log::Info("newclip: no music folder " + folder.string());
            return;
        }
        if (!ec && !fs::is_directory(status)) ec = std::make_error_code(std::errc::not_a_directory);
        // The folder itself must be readable; unreadable subfolders are skipped.
        if (!ec) fs::directory_iterator probe(folder, ec);
        fs::recursive_directory_iterator it;
        if (!ec)
            it = fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, ec);
        // Holds the first error of the steps above, since each later step runs only while ec is
        // clear.
        if (ec) {
            engine::Log::Error("newclip: cannot read the music folder " + folder.string() + ": " +
                               ec.message());
            m_scanFailed = true;
            return;
        }
        std::vector<fs::path> found;
        while (it != fs::recursive_directory_iterator()) {
            // Separate from ec, so an entry whose type cannot be read is passed over without
            // ending the walk.
            std::error_code fileEc;
            if (it->is_regular_file(fileEc) && IsMp3(it->path())) found.push_back(it->path());
            it.increment(ec);
            if (ec) {
                // The songs found so far are kept, and the scan does not count as failed.
                engine::Log::Warn("newclip: scan stopped in " + folder.string() + ": " + ec.message());
                break;
            }
        }
        // Directory order is unspecified, so sorting keeps indexes steady between scans of the
        // same files. "b/1.mp3" comes before "a/2.mp3"; equal file names fall back to the full
        // path.
        std::sort(found.begin(), found.end(), [](const fs::path& a, const fs::path& b) {
            const std::string na = a.filename().string(), nb = b.filename().string();
            return na != nb ? na < nb : a < b;
        });
        m_music.reserve(found.size());
        for (auto& p : found)
            m_music.push_back(p.string());
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("newclip: scan failed: ") + e.what());
        m_music.clear();
        m_scanFailed = true;
    }
}

// Gives -1 when the folder could not be read and 0 when it is missing or holds no songs.
int NativeActivityLinux::listcount() {
    if (!m_scanned) newclip();
    return m_scanFailed ? -1 : static_cast<int>(m_music.size());
}

std::string NativeActivityLinux::getMusic(int index) {
    if (!m_scanned) newclip();
    if (index < 0 || static_cast<size_t>(index) >= m_music.size()) {
        engine::Log::Error("getMusic: index " + std::to_string(index) + " out of range (" +
                           std::to_string(m_music.size()) + " files)");
        return {};
    }
    return m_music[static_cast<size_t>(index)];
}

bool NativeActivityLinux::HasNotch() {
    return false;
}

int NativeActivityLinux::GetNotchHeight() {
    return 0;
}

} // namespace TernGames
