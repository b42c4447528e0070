#pragma once

namespace TernGames {

// A table record with an integer key; 0 means the record has no key.
class ITableItem {
public:
    virtual ~ITableItem() = default;
    // Called exactly once per record while its table loads; a record may settle its defaults here.
    virtual int Key() = 0;
};

} // namespace TernGames
