#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/WorldState.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerEventData.h"
#include "game/ui/Window.h"

namespace engine::ui {
class InputField;
class Text;
} // namespace engine::ui

namespace TernGames {

class CheatScrollView;

// The developer console, opened by eight quick taps on the coins: a command line, run / close /
// language-switcher buttons and the twelve tunables. Built into developer builds only.
class CheatWnd2 : public Window<CheatWnd2> {
public:
    static WindowTemplateAttribute WindowTemplate() { return {"CheatWnd2"}; }

    // What a command line does: its effects in command order, whether it closes the console or clears
    // the profile, and what was wrong with it. A line with anything wrong changes nothing.
    struct Plan {
        std::vector<std::function<void()>> effects;
        bool close = false;
        bool clear = false;
        std::vector<std::string> problems;
    };
    static Plan Interpret(const std::string& text);

    // Registers the console's components and hooks it to the resource bar's taps.
    static void Install();
    // Whether an install channel row has this id (the channel table's, unless a test puts its own).
    static inline engine::WorldLocal<std::function<bool(int)>> HasChannelRow;

    void CheatClick();
    void SwitchLang();
    // One line under the command input, for what went wrong; empty hides it.
    void ShowMessage(const std::string& text);
    std::string Message() const;

    engine::ui::InputField* InputField() const { return mInputField.Get(); }
    CheatScrollView* ScrollView() const { return m_CheatScrollView.Get(); }

protected:
    bool OnOpen() override;

private:
    void OnRunBtn(engine::ui::PointerEventData& e);
    void OnCloseBtn(engine::ui::PointerEventData& e);
    void OnLangBtn(engine::ui::PointerEventData& e);
    void SetLabel(const char* name, const std::string& text);

    engine::Ref<engine::ui::InputField> mInputField;
    engine::Ref<engine::GameObject> mButtonL;
    engine::Ref<CheatScrollView> m_CheatScrollView;
    engine::Ref<engine::ui::Text> m_message;
};

} // namespace TernGames
