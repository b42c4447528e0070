#pragma once
#include <string>

namespace TernGameRes {

// Names of a build's output files, and the three-part version comparison.
class BuildUtils {
public:
    static inline const std::string ManifestBundleName = "ContentPacks";
    static inline const std::string ChannelNameFileName = "channel_name.bytes";
    static inline const std::string AppVersionFileName = "app_version.bytes";
    static inline const std::string ResVersionFileName = "res_version.bytes";
    static inline const std::string NoticeVersionFileName = "notice_version.bytes";
    static inline const std::string ContentPacksSizeFileName = "assetbundls_size.bytes";
    static inline const std::string UpdateNoticeFileName = "update_notice.bytes";

    // True exactly when target (major.minor.patch, later parts ignored) is newer than source; false for
    // fewer than three parts or a part that is not a number (logged).
    static bool CheckIsNewVersion(const std::string& sourceVersion, const std::string& targetVersion);
};

} // namespace TernGameRes
