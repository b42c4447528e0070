/*
 * Connects one row of the cheat list to the value it tunes. Start hooks the row's button to
 * OnClick, which parses the typed text and passes it to Write under the row's number. Read and
 * Write share one numbering: the first rows go through a table of member pointers into the
 * GameManager instance, the last two to DataManager.
 */
#include "game/ui/cheat/CheatItem.h"

#include "engine/core/GameObject.h"
#include "game/data/DataManager.h"
#include "game/data/UILocalization.h"
#include "game/level/GameManager.h"
#include "game/shell/GameLog.h"
#include "game/ui/EventTriggerListener.h"
#include "game/ui/cheat/CheatNumbers.h"
#include "game/ui/cheat/CheatWnd2.h"

namespace TernGames {
namespace {
// Rows 1 to 10, in the list's order.
constexpr float GameManager::* kLevelTunables[] = {
    &GameManager::MinSpace,      &GameManager::horizontalSpace, &GameManager::MinVerticalDis,
    &GameManager::JumpUpAngle,   &GameManager::StepDownDis,     &GameManager::OffsetXRatio,
    &GameManager::StepUpDelayTime, &GameManager::ChangeColorRatio, &GameManager::RunSpeed,
    &GameManager::BpmRatio};
// Rows 11 and 12 are counted from this, so a longer table shifts their numbers.
constexpr int kLevelRows = static_cast<int>(std::size(kLevelTunables));
} // namespace

void CheatItem::Fields(engine::FieldVisitor& v) {
    v("m_nameTxt", m_nameTxt);
    v("m_currentValueTxt", m_currentValueTxt);
    v("m_rts", m_rts);
    v("m_button", m_button);
    v("m_inputField", m_inputField);
}

void CheatItem::Start() {
    if (engine::GameObject* label = m_button.Get() ? m_button->FindChild("ApplyText") : nullptr)
        if (auto* t = label->GetComponent<engine::ui::Text>()) t->SetText(UILocalization::Name("apply"));
    if (engine::GameObject* button = m_button.Get())
        EventTriggerListener::Get(button)->onPointerClick.Add(
            engine::Delegate<void(engine::ui::PointerEventData&)>::Owned(
                this, [this](engine::ui::PointerEventData&) { OnClick(); }));
}

// Row numbers start at 1 and the table at 0, so row 9 reads entry 8, RunSpeed. None also comes
// back when there is no GameManager instance.
std::optional<float> CheatItem::Read(int num) {
    if (num >= 1 && num <= kLevelRows) {
        GameManager* gm = GameManager::Instance();
        if (!gm) return std::nullopt;
        return gm->*kLevelTunables[num - 1];
    }
    if (num == kLevelRows + 1) return DataManager::DragSensitive();
    if (num == kLevelRows + 2) return DataManager::CameraXDelay();
    return std::nullopt;
}

// Must map numbers exactly as Read does. The value is stored without a range check; false means
// nothing was stored.
bool CheatItem::Write(int num, float value) {
    if (num >= 1 && num <= kLevelRows) {
        GameManager* gm = GameManager::Instance();
        if (!gm) return false;
        gm->*kLevelTunables[num - 1] = value;
        return true;
    }
    if (num == kLevelRows + 1) {
        DataManager::SetDragSensitive(value);
        return true;
    }
    if (num == kLevelRows + 2) {
        DataManager::SetCameraXDelay(value);
        return true;
    }
    return false;
}

// Empty input is ignored, but blanks alone count as a bad number and are reported. "+1.5" stores
// 1.5, while "1.5x" is rejected and the tunable keeps its value. The warning is logged even when
// no console window exists to show it.
void CheatItem::OnClick() {
    engine::ui::InputField* input = m_inputField.Get();
    if (!input || input->GetText().empty()) return;
    auto value = CheatNumbers::ReadNumber(input->GetText());
    if (!value) {
        const std::string why = UILocalization::Name("cheat_not_a_number") + ": \"" + input->GetText() + "\"";
        TernGameLibs::GameLog::Warn("CheatItem " + std::to_string(m_num) + ": " + why);
        if (CheatWnd2::Exist()) CheatWnd2::Instance()->ShowMessage(why);
        return;
    }
    Write(m_num, *value);
}

} // namespace TernGames
