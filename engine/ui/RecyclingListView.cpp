/*
 * Shows a long list using item objects for just the rows in view. UpdateVisible sizes the content
 * for the whole list, turns the scroll offset into a range of rows, moves objects that left the
 * range from m_visible to m_pool, and fills new rows from the pool or the template. The other
 * entry points change the count or position and then call it, and LateUpdate repeats it to follow
 * scrolling. It needs a ScrollRect on the same object with content and a viewport, and does
 * nothing without them.
 */
#include "engine/ui/RecyclingListView.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/CanvasWalker.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

namespace engine::ui {

void RecyclingListView::Fields(FieldVisitor& v) {
    v("itemTemplate", itemTemplate);
    v("itemSize", itemSize);
    v("spacing", spacing);
    v("paddingTop", paddingTop);
    v("paddingBottom", paddingBottom);
}

ScrollRect* RecyclingListView::Scroll() const {
    return GetComponent<ScrollRect>();
}

void RecyclingListView::LateUpdate() {
    UpdateVisible();
}

void RecyclingListView::SetItemCount(int count) {
    m_count = std::max(0, count);
    Refresh();
}

// UpdateVisible skips rows that already have an object, so everything is pooled first to make each
// visible row bind again after a data change. Objects that no longer exist are dropped.
void RecyclingListView::Refresh() {
    for (auto& [i, r] : m_visible)
        if (GameObject* go = r.Get()) {
            go->SetActive(false);
            m_pool.push_back(r);
        }
    m_visible.clear();
    UpdateVisible();
}

std::map<int, GameObject*> RecyclingListView::VisibleItems() const {
    std::map<int, GameObject*> out;
    for (auto& [i, r] : m_visible)
        if (GameObject* go = r.Get()) out[i] = go;
    return out;
}

void RecyclingListView::Place(GameObject* item, int index) const {
    RectTransform* rt = RectTransform::Of(item);
    rt->anchorMin = glm::vec2(0.f, 1.f);
    rt->anchorMax = glm::vec2(1.f, 1.f);
    rt->pivot = glm::vec2(0.5f, 1.f);
    rt->sizeDelta = glm::vec2(0.f, itemSize);
    // Rows hang from the content's top, so y is negative: row 3 with padding 10, size 40 and
    // spacing 5 sits at -145.
    rt->anchoredPosition = glm::vec2(0.f, -(paddingTop + index * (itemSize + spacing)));
}

void RecyclingListView::ScrollTo(int index) {
    ScrollRect* s = Scroll();
    RectTransform* c = s ? s->content.Get() : nullptr;
    if (!c) return;
    s->StopMovement();
    // A positive y lifts the content and brings later rows to the top. The inner maximum keeps the
    // clamp bounds in order when the list is empty.
    c->anchoredPosition.y =
        paddingTop + std::clamp(index, 0, std::max(0, m_count - 1)) * (itemSize + spacing);
    CanvasWalker::Relayout(*c);
    UpdateVisible();
}

void RecyclingListView::ScrollIntoView(int index) {
    ScrollRect* s = Scroll();
    RectTransform* c = s ? s->content.Get() : nullptr;
    RectTransform* viewport = s ? s->Viewport() : nullptr;
    if (!c || !viewport || m_count == 0) return;
    // The view height is unknown before the first resolve, so the row is simply put at the top.
    if (!c->Resolved() || !viewport->Resolved()) {
        ScrollTo(index);
        return;
    }
    const float top = paddingTop + std::clamp(index, 0, m_count - 1) * (itemSize + spacing);
    const float view = viewport->ScreenRect().size.y / std::max(1e-6f, c->ScreenScale().y);
    float y = c->anchoredPosition.y;
    // Moves the least distance that shows the row. With y 100 and a view of 200, a row from 280 to
    // 320 ends 20 too low, so y becomes 120; a row already in view changes nothing.
    if (top < y)
        y = top;
    else if (top + itemSize > y + view)
        y = top + itemSize - view;
    else
        return;
    s->StopMovement();
    c->anchoredPosition.y = y;
    CanvasWalker::Relayout(*c);
    UpdateVisible();
}

void RecyclingListView::UpdateVisible() {
    ScrollRect* s = Scroll();
    RectTransform* content = s ? s->content.Get() : nullptr;
    RectTransform* viewport = s ? s->Viewport() : nullptr;
    if (!content || !viewport) return;
    // Resetting only when the anchors or pivot differ keeps the scroll position on later calls.
    if (content->anchorMin != glm::vec2(0.f, 1.f) || content->anchorMax != glm::vec2(1.f, 1.f) ||
        content->pivot != glm::vec2(0.5f, 1.f)) {
        // The list hangs from the viewport's top; an offset meant for other anchors means nothing here.
        content->anchorMin = glm::vec2(0.f, 1.f);
        content->anchorMax = glm::vec2(1.f, 1.f);
        content->pivot = glm::vec2(0.5f, 1.f);
        content->anchoredPosition = glm::vec2(0.f);
    }
    // There is one gap fewer than rows: 10 rows of 40 with spacing 5 and paddings of 10 need 20 +
    // 400 + 45 = 465.
    const float height =
        m_count == 0 ? 0.f : paddingTop + paddingBottom + m_count * itemSize + (m_count - 1) * spacing;
    content->sizeDelta = glm::vec2(0.f, height);
    CanvasWalker::Relayout(*content);
    if (!content->Resolved() || !viewport->Resolved()) return;

    // How far the content's top has moved above the viewport's top, in content units.
    const float ky = std::max(1e-6f, content->ScreenScale().y);
    const float offset = (content->ScreenRect().Max().y - viewport->ScreenRect().Max().y) / ky;
    const float view = viewport->ScreenRect().size.y / ky;
    const float stride = itemSize + spacing;
    int first = 0, last = -1;
    // The initial range is empty, so with no rows, or a stride that cannot be divided by, every
    // shown item is put away.
    if (m_count > 0 && stride > 0.f) {
        first = std::max(0, static_cast<int>(std::floor((offset - paddingTop) / stride)));
        // With offset 100, view 200, padding 10 and stride 45, the range is rows 2 to 6. Rounding
        // down matters when the list is pulled far below the viewport: a negative quotient gives
        // -1 and so no rows, where truncation could give row 0.
        last = std::min(m_count - 1, static_cast<int>(std::floor((offset + view - paddingTop) / stride)));
    }
    // Done before filling, so objects that just left the view can serve new rows in the same pass.
    // Entries whose object is gone are erased too, and their row is filled again below.
    for (auto it = m_visible.begin(); it != m_visible.end();) {
        GameObject* go = it->second.Get();
        if (!go || it->first < first || it->first > last) {
            if (go) {
                go->SetActive(false);
                m_pool.push_back(it->second);
            }
            it = m_visible.erase(it);
        } else {
            ++it;
        }
    }
    for (int i = first; i <= last; ++i) {
        if (m_visible.count(i)) continue;
        GameObject* go = nullptr;
        // A pooled object may have been destroyed meanwhile, so dead references are discarded
        // until a live one turns up.
        while (!go && !m_pool.empty()) {
            go = m_pool.back().Get();
            m_pool.pop_back();
        }
        if (!go) {
            go = GetWorld().Instantiate(itemTemplate, &content->GetTransform());
            if (!go) {
                Log::Error("RecyclingListView: item template " + itemTemplate + " could not be made");
                // The remaining rows stay empty for now; the next LateUpdate tries again.
                return;
            }
            ++m_created;
        }
        go->SetActive(true);
        Place(go, i);
        // Recorded before binding, so VisibleItems already includes this row when onBindItem runs.
        m_visible[i].Reset(go);
        if (onBindItem) onBindItem(go, i);
        // Laid out after binding, because the callback may have changed the item's contents.
        CanvasWalker::Relayout(*RectTransform::Of(go));
    }
}

} // namespace engine::ui
