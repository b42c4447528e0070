#pragma once
#include <map>
#include <memory>
#include <vector>

#include "engine/ui/RecyclingListView.h"
#include "game/data/ITableItem.h"
#include "game/ui/MyListItemModel.h"
#include "game/ui/MyListItemViewsHolder.h"

namespace TernGames {

// The song cards' list view: a recycling list of song cards, shared by the song list and the settlement
// screen. Only the cards in view exist; a card scrolled back into view is bound to its item again.
class ScrollViewExpand : public engine::ui::RecyclingListView {
public:
    static constexpr double kAppendDelay = 0.1; // seconds between SetTableItems and the cards showing

    static constexpr const char* kCardTemplate = "UI/Item/NormalSongCard";

    // Song cards by default; a template may set its own item and sizes.
    ScrollViewExpand() {
        itemTemplate = kCardTemplate;
        itemSize = 220.f;
        spacing = 20.f;
    }
    ScrollViewExpand(const ScrollViewExpand& o) : RecyclingListView(o) {}

    void Awake() override;
    void Start() override;

    // Shows these items: appended after the ones given before, a moment later.
    void SetTableItems(const std::vector<std::shared_ptr<ITableItem>>& datas);
    void AddItemsAt(int index, const std::vector<MyListItemModel>& items);
    void RemoveItemsFrom(int index, int count);
    // The whole list at once, in place of what it showed and of any items still waiting to be appended.
    void ReplaceTableItems(const std::vector<std::shared_ptr<ITableItem>>& datas);
    void SetItems(const std::vector<MyListItemModel>& items);
    // Shows the first `count` models (all of them when count is out of range) and re-binds the cards.
    void RetrieveDataAndUpdate(int count);

    // The models, made when the view starts (or on first use before that).
    std::vector<MyListItemModel>& Data();
    const std::vector<std::shared_ptr<ITableItem>>& TableItems() const { return m_tableItems; }
    // The card showing item `index`, when it is in view.
    ISongCard* CardAt(int index) const;

private:
    // A bare view (no scroll set-up in its template) gets a clipped viewport and a content container.
    void EnsureScroll();
    engine::Routine AppendLater(std::vector<std::shared_ptr<ITableItem>> datas);
    MyListItemViewsHolder& HolderFor(engine::GameObject* go);
    void UpdateViewsHolder(MyListItemViewsHolder& holder, int index);
    void OnBind(engine::GameObject* go, int index);
    void Changed();

    std::vector<std::shared_ptr<ITableItem>> m_tableItems;
    engine::RoutineHandle m_append;
    std::unique_ptr<std::vector<MyListItemModel>> m_data;
    std::map<const engine::GameObject*, MyListItemViewsHolder> m_holders;
};

} // namespace TernGames
