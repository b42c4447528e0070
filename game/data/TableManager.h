#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

#include "engine/core/Log.h"
#include "game/data/ITableManager.h"
#include "game/data/TableParser.h"
#include "game/shell/Singleton.h"

namespace TernGames {

// One designer table held by a lazily made singleton U: the records in file order, indexed by key. The
// table is read on the manager's first use (after start-up has preloaded the texts); a table that is
// missing or does not parse leaves an empty manager, never a half-filled one.
template <class T, class U> class TableManager : public TernGameLibs::Singleton<U>, public ITableManager {
public:
    std::any TableData() override {
        EnsureLoaded();
        return static_cast<const TableRecords<T>*>(&mItemArray);
    }
    // Called for each keyed record of the first load; nothing here needs it.
    virtual void OperateData(const std::shared_ptr<T>& record) { (void)record; }

    void Init() {
        EnsureLoaded();
        m_inited = true;
    }

    // Reads the table again and rebuilds the key map (OperateData is not called).
    void Reload() {
        m_loaded = true;
        Load(false);
    }

    std::shared_ptr<T> GetItem(int key) {
        EnsureLoaded();
        auto it = mKeyItemMap.find(key);
        return it == mKeyItemMap.end() ? nullptr : mItemArray[static_cast<size_t>(it->second)];
    }
    bool ContainsItem(int key) {
        EnsureLoaded();
        return mKeyItemMap.count(key) != 0;
    }
    const TableRecords<T>& GetAllItem() {
        EnsureLoaded();
        return mItemArray;
    }
    int GetAllCount() {
        EnsureLoaded();
        return static_cast<int>(mItemArray.size());
    }

protected:
    TableManager() = default;

    // After every load, for managers that index the records further.
    virtual void OnRecordsLoaded() {}

    void EnsureLoaded() {
        if (m_loaded) return;
        m_loaded = true;
        Load(true);
    }

    TableRecords<T> mItemArray;
    std::unordered_map<int, int> mKeyItemMap;
    bool m_inited = false;

private:
    void Load(bool first) {
        const std::string name = TableName();
        mKeyItemMap.clear();
        TableResult<TableRecords<T>> parsed = TableParser::Parse<T>(name);
        if (parsed.IsOk()) {
            mItemArray = std::move(parsed).Value();
        } else {
            // A table that fails to convert is as good as absent: the reader has logged why.
            mItemArray.clear();
            engine::Log::Error("Table paser err: " + name + " is null.");
        }
        for (size_t i = 0; i < mItemArray.size(); ++i) {
            const int key = mItemArray[i]->Key();
            if (key == 0) continue;
            mKeyItemMap[key] = static_cast<int>(i);
            if (first) OperateData(mItemArray[i]);
        }
        OnRecordsLoaded();
    }

    bool m_loaded = false;
};

} // namespace TernGames
