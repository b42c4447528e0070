#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
}

namespace engine::ui {

class ScrollRect;

// A vertical list over a scroll view that makes item objects (from the template `itemTemplate`) only for
// the items in view, and re-binds an object to another item when it scrolls back in. Every item is
// `itemSize` tall with `spacing` between; the content's height follows the item count.
class RecyclingListView : public Component {
public:
    void Fields(FieldVisitor& v) override;
    void LateUpdate() override;

    std::string itemTemplate;
    float itemSize = 200.f;
    float spacing = 0.f;
    float paddingTop = 0.f;
    float paddingBottom = 0.f;

    // Called for every object that starts showing item `index`: set everything the item shows.
    std::function<void(GameObject* item, int index)> onBindItem;

    void SetItemCount(int count);
    int ItemCount() const { return m_count; }
    // Binds every visible item again (the data changed).
    void Refresh();
    // Scrolls so that item `index` is at the top (as far as the content allows).
    void ScrollTo(int index);
    // Scrolls as little as needed for item `index` to show whole; nothing moves when it does already.
    void ScrollIntoView(int index);
    // The objects showing items now, by item index.
    std::map<int, GameObject*> VisibleItems() const;
    // Objects made so far, shown or kept for reuse.
    size_t CreatedCount() const { return m_created; }

    void UpdateVisible();

private:
    ScrollRect* Scroll() const;
    void Place(GameObject* item, int index) const;

    int m_count = 0;
    std::map<int, Ref<GameObject>> m_visible;
    std::vector<Ref<GameObject>> m_pool;
    size_t m_created = 0;
};

} // namespace engine::ui
