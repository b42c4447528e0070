#pragma once
#include <any>
#include <string>

namespace TernGames {

class ITableManager {
public:
    virtual ~ITableManager() = default;
    // The record array, as a pointer to the manager's TableRecords<T>.
    virtual std::any TableData() = 0;
    // The table's name as listed in "LocalData/Tables.json".
    virtual std::string TableName() = 0;
};

} // namespace TernGames
