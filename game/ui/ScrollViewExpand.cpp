/*
 * Keeps a vector of song models and fills recycled card objects from it on demand. Edits change
 * the vector first and then give the base list the new item count; the list calls back through
 * onBindItem with an object and an index, and the model at that index goes to the object's card.
 * SetTableItems is the delayed way in, through a routine, while the other edits take effect at
 * once. The card of each object is looked up once and kept in a holder keyed by the object's
 * address.
 */
#include "game/ui/ScrollViewExpand.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "game/ui/EmptyForRaycast.h"
#include "game/ui/ISongCard.h"

namespace TernGames {

void ScrollViewExpand::Awake() {
    // Per instance: a prototype's binding would point at the prototype.
    onBindItem = [this](engine::GameObject* go, int index) { OnBind(go, index); };
    EnsureScroll();
}

void ScrollViewExpand::EnsureScroll() {
    if (GetComponent<engine::ui::ScrollRect>()) return;
    engine::World& world = GetWorld();
    engine::GameObject* viewport = world.CreateObject("Viewport", &GetTransform());
    engine::ui::RectTransform::Of(viewport)->Stretch();
    viewport->AddComponent<engine::ui::RectMask>();
    viewport->AddComponent<EmptyForRaycast>(); // drags anywhere in the view scroll it
    engine::GameObject* content = world.CreateObject("Content", &viewport->GetTransform());
    auto* contentRt = engine::ui::RectTransform::Of(content);
    // Anchored along the viewport's top edge with the pivot on that edge, so the content grows
    // downwards when its height changes and the first card stays at the top.
    contentRt->anchorMin = glm::vec2(0.f, 1.f);
    contentRt->anchorMax = glm::vec2(1.f, 1.f);
    contentRt->pivot = glm::vec2(0.5f, 1.f);
    contentRt->sizeDelta = glm::vec2(0.f);
    auto* scroll = GetGameObject()->AddComponent<engine::ui::ScrollRect>();
    scroll->viewport.Set(engine::ui::RectTransform::Of(viewport));
    scroll->content.Set(contentRt);
}

void ScrollViewExpand::Start() {
    Data();
}

std::vector<MyListItemModel>& ScrollViewExpand::Data() {
    if (!m_data) m_data = std::make_unique<std::vector<MyListItemModel>>();
    return *m_data;
}

void ScrollViewExpand::SetTableItems(const std::vector<std::shared_ptr<ITableItem>>& datas) {
    // Holds the items of the latest call only, while the models in Data() accumulate from call to
    // call.
    m_tableItems = datas;
    // The count is the one at the call: the routine appends exactly these items.
    if (!IsActiveAndEnabled()) {
        engine::Log::Warn("ScrollViewExpand: not active; " + std::to_string(datas.size()) +
                          " items are not shown");
        return;
    }
    m_append = StartRoutine(AppendLater(datas));
}

void ScrollViewExpand::ReplaceTableItems(const std::vector<std::shared_ptr<ITableItem>>& datas) {
    StopRoutine(m_append);
    m_append = {};
    m_tableItems = datas;
    std::vector<MyListItemModel>& data = Data();
    data.clear();
    for (auto& item : datas)
        data.push_back(MyListItemModel{item});
    Changed();
}

// The items are taken by value because the routine resumes after the caller has returned, when a
// reference could point at a vector that is gone.
engine::Routine ScrollViewExpand::AppendLater(std::vector<std::shared_ptr<ITableItem>> datas) {
    co_await engine::WaitSeconds(kAppendDelay);
    // The routine is the view's own, so it cannot outlive it; the view may have no list set-up though.
    std::vector<MyListItemModel>& data = Data();
    for (auto& item : datas)
        data.push_back(MyListItemModel{item});
    Changed();
}

void ScrollViewExpand::AddItemsAt(int index, const std::vector<MyListItemModel>& items) {
    std::vector<MyListItemModel>& data = Data();
    // An index of -1 inserts at the front and one past the end appends, so the iterator stays
    // valid for insert.
    const auto at = data.begin() + std::clamp(index, 0, static_cast<int>(data.size()));
    data.insert(at, items.begin(), items.end());
    Changed();
}

void ScrollViewExpand::RemoveItemsFrom(int index, int count) {
    std::vector<MyListItemModel>& data = Data();
    const int n = static_cast<int>(data.size());
    const int from = std::clamp(index, 0, n);
    // With 10 models, index 8 and count 5 give from 8 and to 10, so the last two go. A negative
    // count gives to equal to from and erases nothing.
    const int to = std::clamp(from + std::max(0, count), from, n);
    data.erase(data.begin() + from, data.begin() + to);
    Changed();
}

void ScrollViewExpand::SetItems(const std::vector<MyListItemModel>& items) {
    // Replaces the models only; TableItems() still returns what the last table call stored.
    Data() = items;
    Changed();
}

void ScrollViewExpand::RetrieveDataAndUpdate(int count) {
    const int n = static_cast<int>(Data().size());
    // The models beyond the count are kept: of 30, a count of 10 shows ten, and the next edit that
    // ends in Changed shows the full list again.
    SetItemCount(count >= 0 && count <= n ? count : n);
}

void ScrollViewExpand::Changed() {
    SetItemCount(static_cast<int>(Data().size()));
}

// Goes from index to visible object to holder, and gives null if either step finds nothing or the
// object has no song card.
ISongCard* ScrollViewExpand::CardAt(int index) const {
    auto visible = VisibleItems();
    auto it = visible.find(index);
    if (it == visible.end()) return nullptr;
    auto h = m_holders.find(it->second);
    return h == m_holders.end() ? nullptr : h->second.SongCard.Get();
}

MyListItemViewsHolder& ScrollViewExpand::HolderFor(engine::GameObject* go) {
    // Holders of objects that are gone are dropped before a new one is kept under a reused address.
    std::erase_if(m_holders, [](const auto& kv) { return !kv.second.root; });
    auto it = m_holders.find(go);
    if (it != m_holders.end()) return it->second;
    MyListItemViewsHolder holder;
    holder.root.Reset(go);
    // Looked up once per object; later binds of a recycled object reuse the holder. An object
    // without a card is kept too, so the error is logged once for it and its binds do nothing.
    holder.SongCard.Reset(go->GetComponent<ISongCard>());
    if (!holder.SongCard) engine::Log::Error("ScrollViewExpand: item " + go->GetName() + " has no song card");
    return m_holders[go] = holder;
}

void ScrollViewExpand::UpdateViewsHolder(MyListItemViewsHolder& holder, int index) {
    ISongCard* card = holder.SongCard.Get();
    const std::vector<MyListItemModel>& data = Data();
    // An index outside the models leaves the card showing what it had.
    if (!card || index < 0 || index >= static_cast<int>(data.size())) return;
    card->SetTableItem(data[static_cast<size_t>(index)].TableItem);
}

void ScrollViewExpand::OnBind(engine::GameObject* go, int index) {
    if (!go) return;
    UpdateViewsHolder(HolderFor(go), index);
}

} // namespace TernGames
