/*
 * Fills the cheat list with one row per tunable, cloned from a template and stacked downwards
 * inside the content rectangle. CreateItems numbers each row, and that number selects its label
 * here and its value through CheatItem::Read.
 */
#include "game/ui/cheat/CheatScrollView.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/shell/GameLog.h"
#include "game/ui/cheat/CheatItem.h"
#include "game/ui/cheat/CheatNumbers.h"

namespace TernGames {
namespace {
// Entry order must follow the row numbers of CheatItem::Read, or a label would name the wrong
// tunable.
constexpr const char* kLabels[CheatScrollView::kRows] = {
    "路面纵向之间的间距", "路面横向间距",       "路面高度差",   "起跳角度",
    "踩中路面后下降距离", "路面之间左右偏移率", "路面回弹等待时间", "踩中路面变灰比例",
    "跑步动作速度",       "场景速度比",         "灵敏度",       "摄像机左右延迟"};
constexpr float kTop = 15.f;
} // namespace

void CheatScrollView::Fields(engine::FieldVisitor& v) {
    v("m_template", m_template);
    v("m_contentRts", m_contentRts);
}

const char* CheatScrollView::Label(int num) {
    return num >= 1 && num <= kRows ? kLabels[num - 1] : "";
}

// With no value to read, only the prefix is shown.
std::string CheatScrollView::CurrentValueText(int num) {
    auto value = CheatItem::Read(num);
    return std::string("当前值：") + (value ? CheatNumbers::Format(*value) : std::string());
}

void CheatScrollView::CreateItems() {
    engine::ui::RectTransform* content = m_contentRts.Get();
    if (!content) {
        TernGameLibs::GameLog::Error("CheatScrollView: no content rectangle");
        return;
    }
    // Old rows are destroyed first, so a repeated call does not double the list.
    for (auto& item : m_items)
        if (CheatItem* old = item.Get()) GetWorld().Destroy(old->GetGameObject());
    m_items.clear();
    float rowHeight = 0.f;
    for (int i = 0; i < kRows; ++i) {
        engine::GameObject* go = GetWorld().Instantiate(m_template, &content->GetTransform());
        CheatItem* item = go ? go->GetComponent<CheatItem>() : nullptr;
        // A bad template ends the build: this clone is destroyed, and the content keeps its former
        // height.
        if (!item) {
            TernGameLibs::GameLog::Error("CheatScrollView: row template " + m_template + " has no CheatItem");
            if (go) GetWorld().Destroy(go);
            return;
        }
        go->SetActive(true);
        auto* rt = engine::ui::RectTransform::Of(go);
        rowHeight = rt->Resolved() ? rt->Size().y : rt->GetSizeDelta().y;
        // With a row height of 100, rows land at y 15, -85, -185 and so on.
        rt->SetAnchoredPosition({0.f, kTop - static_cast<float>(i) * rowHeight});
        item->SetNum(i + 1);
        if (auto* t = item->m_nameTxt.Get()) t->SetText(Label(i + 1));
        if (auto* t = item->m_currentValueTxt.Get()) t->SetText(CurrentValueText(i + 1));
        m_items.emplace_back(item);
    }
    // Tall enough to scroll through every row.
    content->SetSizeWithCurrentAnchors(1, static_cast<float>(kRows) * rowHeight + kTop);
}

} // namespace TernGames
