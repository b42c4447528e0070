#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/DelegateList.h"
#include "engine/core/Routine.h"

namespace TernGames {

// Start-up loading of every table named in "LocalData/Tables.json" into the text cache, so the table
// managers find their texts on first use. Progress goes to the start-up screen through the hooks. A table
// that fails to load counts as done (its name is logged), and after Timeout seconds without an answer the
// rest are given up, so start-up never waits forever.
class TablePreloader {
public:
    // The text cache's preload for one table: calls onLoad(0) when the text is available (at once or on a
    // later frame) and onLoad(-1) when it cannot be had. Default: the built-in "Tables/<name>", at once.
    using Preload = std::function<void(const std::string& name, std::function<void(int index)> onLoad)>;
    static void SetPreload(Preload preload);

    engine::DelegateList<int> OnLoadingTables; // tables still outstanding, once a frame while waiting
    engine::DelegateList<> OnLoadedAllTables;  // once, when loading is over
    double Timeout = 30;                       // seconds of real time

    int TableNums() const { return m_state->tableNums; }
    int Outstanding() const { return m_state->outstanding; }
    bool Finished() const { return m_state->finished; }

    // One step a frame; start it on the start-up scene object.
    engine::Routine LoadAllTables();

    // The names listed in "LocalData/Tables.json" (logged and empty when it is missing or not a list).
    static std::vector<std::string> ReadTableList();

private:
    struct State {
        int tableNums = 0;
        int outstanding = 0;
        bool finished = false;
        std::vector<std::string> names;
        std::vector<bool> answered;
    };
    // Shared with the cache's callbacks, which may arrive after this object is gone.
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace TernGames
