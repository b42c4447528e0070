/*
 * Measures and places children along one main axis, x for a row and y for a column, using vector
 * indices so the same code serves both. ChildSize gives each child's starting size to Preferred
 * and Arrange alike. Arrange then fits the cross axis, shares spare main-axis room by flexible
 * weight, and places the children in order from the leading padding.
 */
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"

#include <algorithm>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/ui/LayoutUtility.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

void HorizontalOrVerticalLayoutGroup::Fields(FieldVisitor& v) {
    LayoutGroup::Fields(v);
    v("spacing", spacing);
    v("childControlWidth", childControlWidth);
    v("childControlHeight", childControlHeight);
    v("childForceExpandWidth", childForceExpandWidth);
    v("childForceExpandHeight", childForceExpandHeight);
}

glm::vec2 HorizontalOrVerticalLayoutGroup::ChildSize(RectTransform& child, float crossAvailable) const {
    // A column gives its children its inner width, which wrapped text needs to know its height.
    const float widthHint = m_vertical ? crossAvailable : 0.f;
    const glm::vec2 pref = LayoutUtility::Preferred(child.GetGameObject(), widthHint);
    // Without control on an axis the child keeps its resolved size, or its sizeDelta before the
    // first resolve.
    glm::vec2 size = child.Resolved() ? child.Rect().size : child.sizeDelta;
    if (childControlWidth) size.x = pref.x;
    if (childControlHeight) size.y = pref.y;
    return size;
}

glm::vec2 HorizontalOrVerticalLayoutGroup::Preferred(float width) const {
    const int main = m_vertical ? 1 : 0, cross = 1 - main;
    // Zero stands for an unknown width, in which case a column's children are measured without a
    // width hint.
    const float innerWidth = width > 0.f ? width - padding.x - padding.y : 0.f;
    glm::vec2 total(0.f);
    int n = 0;
    for (RectTransform* c : LayoutChildren()) {
        const glm::vec2 s = ChildSize(*c, innerWidth);
        total[main] += s[main];
        total[cross] = std::max(total[cross], s[cross]);
        ++n;
    }
    if (n > 1) total[main] += spacing * static_cast<float>(n - 1);
    return total + glm::vec2(padding.x + padding.y, padding.z + padding.w);
}

void HorizontalOrVerticalLayoutGroup::Arrange(RectTransform& self) {
    const int main = m_vertical ? 1 : 0, cross = 1 - main;
    const glm::vec2 inner = self.Rect().size - glm::vec2(padding.x + padding.y, padding.z + padding.w);
    const auto children = LayoutChildren();
    if (children.empty()) return;
    std::vector<glm::vec2> sizes;
    std::vector<float> flex;
    // Starts with the gaps, one fewer than the children; the early return for an empty list keeps
    // the subtraction from wrapping.
    float used = spacing * static_cast<float>(children.size() - 1), flexSum = 0.f;
    const bool forceMain = m_vertical ? childForceExpandHeight : childForceExpandWidth;
    const bool forceCross = m_vertical ? childForceExpandWidth : childForceExpandHeight;
    const bool controlMain = m_vertical ? childControlHeight : childControlWidth;
    const bool controlCross = m_vertical ? childControlWidth : childControlHeight;
    for (RectTransform* c : children) {
        glm::vec2 s = ChildSize(*c, m_vertical ? inner.x : 0.f);
        // Force expand on the cross axis stretches only controlled children. The next step also
        // caps a controlled child at the inner size, so it cannot stick out sideways.
        if (controlCross && forceCross) s[cross] = inner[cross];
        if (controlCross) s[cross] = std::min(s[cross], inner[cross]);
        float f = LayoutUtility::Flexible(c->GetGameObject())[main];
        if (forceMain) f = std::max(f, 1.f);
        sizes.push_back(s);
        // A child whose main size the group does not control gets no weight, so it never grows.
        flex.push_back(controlMain ? f : 0.f);
        used += s[main];
        flexSum += flex.back();
    }
    float extra = inner[main] - used;
    // Inner width 300, sizes 50 and 100 and spacing 10 leave 140. Weights 1 and 3 add 35 and 105,
    // giving 85 and 205. Children are never shrunk: when room is short they run past the end.
    if (extra > 0.f && flexSum > 0.f) {
        for (size_t i = 0; i < sizes.size(); ++i)
            sizes[i][main] += extra * flex[i] / flexSum;
        // The spare room is now inside the children, so alignment must not shift them by it as
        // well.
        extra = 0.f;
    }
    // Alignment: column of the anchor along x, row along y (0 start, 0.5 middle, 1 end).
    const int a = static_cast<int>(childAlignment);
    const float along[2] = {(a % 3) * 0.5f, (a / 3) * 0.5f};
    // Children that overflow start at the leading padding whatever the alignment.
    float pos = (main == 0 ? padding.x : padding.z) + std::max(0.f, extra) * along[main];
    for (size_t i = 0; i < children.size(); ++i) {
        glm::vec2 topLeft;
        topLeft[main] = pos;
        // Each child is aligned separately across the axis. An uncontrolled child of 140 in an
        // inner 100, centred, overhangs by 20 on both sides.
        topLeft[cross] =
            (cross == 0 ? padding.x : padding.z) + (inner[cross] - sizes[i][cross]) * along[cross];
        Place(self, *children[i], topLeft, sizes[i]);
        pos += sizes[i][main] + spacing;
    }
}

} // namespace engine::ui
