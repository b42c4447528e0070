/*
 * Indexes the region rows by name after a load and answers lookups from that index, falling back
 * to row 0.
 */
#include "game/data/SongConfigManager.h"

namespace TernGames {

void SongConfigManager::OnRecordsLoaded() {
    mStringIdMap.clear();
    // A region listed twice resolves to its later row, since the assignment overwrites.
    for (size_t i = 0; i < mItemArray.size(); ++i)
        mStringIdMap[mItemArray[i]->Region] = static_cast<int>(i);
}

std::shared_ptr<SongConfig> SongConfigManager::GetItem(const std::string& region) {
    EnsureLoaded();
    if (mItemArray.empty()) {
        engine::Log::Error("config has no rows; no region for " + region);
        return nullptr;
    }
    auto it = mStringIdMap.find(region);
    return mItemArray[it == mStringIdMap.end() ? 0 : static_cast<size_t>(it->second)];
}

} // namespace TernGames
