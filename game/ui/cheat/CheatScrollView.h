#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/ui/RectTransform.h"

namespace TernGames {

class CheatItem;

// The console's list of twelve tunables, one CheatItem row each, made from the row template under the
// content rectangle.
class CheatScrollView : public engine::Component {
public:
    static constexpr int kRows = 12;

    void Fields(engine::FieldVisitor& v) override;
    void CreateItems();

    // The label of row `num` (1 to 12) and the tunable's current value as the row shows it.
    static const char* Label(int num);
    static std::string CurrentValueText(int num);

    const std::vector<engine::Ref<CheatItem>>& Items() const { return m_items; }

    std::string m_template = "UI/Item/CheatItem";
    engine::ComponentRef<engine::ui::RectTransform> m_contentRts;

private:
    std::vector<engine::Ref<CheatItem>> m_items;
};

} // namespace TernGames
