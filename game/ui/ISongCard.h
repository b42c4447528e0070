#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "game/data/ITableItem.h"

namespace TernGames {

// A card of the song list: shows one record and is re-bound freely as the list recycles it, so a binding
// must set everything the card shows.
class ISongCard : public engine::Component {
public:
    const std::shared_ptr<ITableItem>& TableItem() const { return m_tableItem; }
    void SetTableItem(std::shared_ptr<ITableItem> item) {
        m_tableItem = std::move(item);
        OnSetTableItem();
    }

    void Awake() override { OnAwake(); }
    void Start() override { OnStart(); }

protected:
    virtual void OnSetTableItem() {}
    // When the card object is made, and on its first frame.
    virtual void OnAwake() {}
    virtual void OnStart() {}

    std::shared_ptr<ITableItem> m_tableItem;
};

} // namespace TernGames
