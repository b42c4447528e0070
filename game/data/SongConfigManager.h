#pragma once
#include <memory>
#include <string>
#include <unordered_map>

#include "game/data/SongConfig.h"
#include "game/data/TableManager.h"

namespace TernGames {

// The region table "config", indexed by region name.
class SongConfigManager : public TableManager<SongConfig, SongConfigManager> {
public:
    std::string TableName() override { return "config"; }

    using TableManager::GetItem;
    // The row of that region, else the first row (none only when the table is empty).
    std::shared_ptr<SongConfig> GetItem(const std::string& region);

protected:
    void OnRecordsLoaded() override;

private:
    std::unordered_map<std::string, int> mStringIdMap;
};

} // namespace TernGames
