/*
 * Runs the developer console: a text field for commands, a list of tunables and a language button.
 * Install registers the row components and the opener, and OnOpen binds the controls. A click on
 * the run button leads to CheatClick, which has Interpret turn the text into a Plan of problems,
 * deferred effects and close or clear flags. Nothing in the game changes until the whole text has
 * been accepted; otherwise the problems are shown and the console stays open.
 */
#include "game/ui/cheat/CheatWnd2.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "game/data/ChannelDataManager.h"
#include "game/data/DataManager.h"
#include "game/data/UILocalization.h"
#include "game/level/GameManager.h"
#include "game/shell/GameLog.h"
#include "game/shell/GlobalFunc.h"
#include "game/ui/EventTriggerListener.h"
#include "game/ui/UIResourceBar.h"
#include "game/ui/UIRoot.h"
#include "game/ui/WindowCallback.h"
#include "game/ui/cheat/CheatItem.h"
#include "game/ui/cheat/CheatNumbers.h"
#include "game/ui/cheat/CheatScrollView.h"

namespace TernGames {

using TernGameLibs::GameLog;

namespace {

// Matches anywhere in the text, not just at its start, so one input can trigger several commands.
bool Contains(const std::string& text, const char* prefix) {
    return text.find(prefix) != std::string::npos;
}

// The whole input with every occurrence of the prefix taken out.
std::string Rest(std::string text, const std::string& prefix) {
    // Searches from the start after each erase, so a match formed by joining the two sides goes as
    // well. "zs@12" leaves "12". The prefix must not be empty: an empty one is found every time
    // and the loop would never end.
    for (size_t at; (at = text.find(prefix)) != std::string::npos;)
        text.erase(at, prefix.size());
    return text;
}

// The unsigned char parameter matters: std::tolower is undefined for negative values, which plain
// char can give for non-ASCII bytes.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Joins the command, the localized reason and the quoted input. Commands without a prefix pass an
// empty string.
std::string Problem(const std::string& command, const std::string& key, const std::string& input) {
    return command + " " + UILocalization::Name(key) + ": \"" + input + "\"";
}

// Depth-first search that tests the object itself before its children and returns the first match,
// or null.
engine::GameObject* FindByName(engine::GameObject* go, const std::string& name) {
    if (!go) return nullptr;
    if (go->GetName() == name) return go;
    for (engine::Transform* t : go->GetTransform().Children())
        if (engine::GameObject* found = FindByName(t->GetGameObject(), name)) return found;
    return nullptr;
}

// A missing control is only logged, so the rest of the window still gets its handlers.
void OnClick(engine::GameObject* go, engine::Delegate<void(engine::ui::PointerEventData&)> handler,
             const char* name) {
    if (go)
        EventTriggerListener::Get(go)->onPointerClick.Add(std::move(handler));
    else
        GameLog::Error(std::string("CheatWnd2: no ") + name);
}

} // namespace

// HasChannelRow is a hook that keeps Interpret independent of the channel table. While it is
// unset, Interpret refuses every plain number.
void CheatWnd2::Install() {
    engine::ComponentRegistry::Register<CheatScrollView>("CheatScrollView");
    engine::ComponentRegistry::Register<CheatItem>("CheatItem");
    UIResourceBar::SetOpenCheatConsole(engine::Action([] { GlobalFunc::OpenWnd<CheatWnd2>(); }));
    HasChannelRow = [](int id) { return ChannelDataManager::Instance().ContainsItem(id); };
}

// Works out what a command would do without doing it. The checks are not exclusive: each one that
// matches adds to the same plan. Effects capture their text by value because they run after this
// function has returned.
CheatWnd2::Plan CheatWnd2::Interpret(const std::string& text) {
    Plan plan;
    auto number = [&](const char* prefix, bool integer) {
        const std::string rest = Rest(text, prefix);
        const bool ok = integer ? CheatNumbers::ReadInteger(rest).has_value()
                                : CheatNumbers::ReadNumber(rest).has_value();
        if (!ok)
            plan.problems.push_back(
                Problem(prefix, integer ? "cheat_not_a_whole_number" : "cheat_not_a_number", rest));
        plan.close = plan.close || ok;
    };

    if (Contains(text, "cameraxd@")) number("cameraxd@", false);
    if (Contains(text, "logshow")) {
        plan.effects.push_back([] {
            DataManager::SetDebugLevel(TernGameLibs::EDebugLevel::Debug);
            GameLog::SetDebugLevel(DataManager::DebugLevel());
        });
        plan.close = true;
    }
    if (Contains(text, "zhengdong@")) number("zhengdong@", false);
    if (Contains(text, "addebug")) plan.close = true;
    // Needs the exact text, with no blanks or capitals, as this command wipes the preferences.
    if (text == "clear") plan.clear = true;
    if (Contains(text, "zs@")) number("zs@", true);
    if (Contains(text, "channel@")) {
        const std::string channel = Rest(text, "channel@");
        // Trimming serves only this emptiness test; the channel is set as typed, blanks included.
        if (CheatNumbers::Trim(channel).empty()) {
            plan.problems.push_back(Problem("channel@", "cheat_no_channel_name", channel));
        } else {
            plan.effects.push_back([channel] { DataManager::SetChannel(channel); });
            plan.close = true;
        }
    }
    if (Contains(text, "DataChange@")) {
        const std::string data = Rest(text, "DataChange@");
        std::string why;
        // Checked now so that bad input becomes a problem before any effect runs. The effect
        // passes the same text on later, and does nothing if there is no GameManager by then.
        if (GameManager::ParseChangeData(data, why)) {
            plan.effects.push_back([data] {
                if (GameManager* gm = GameManager::Instance()) gm->ChangeData(data);
            });
            plan.close = true;
        } else {
            plan.problems.push_back(Problem("DataChange@", "cheat_six_numbers_needed", data));
        }
    }
    // These commands must be the whole text but may use any case. Full equality also keeps
    // "autorunno" from counting as "autorun".
    const std::string lower = Lower(text);
    if (lower == "autorun") {
        plan.effects.push_back([] { DataManager::SetAutoRun(true); });
        plan.close = true;
    }
    if (lower == "autorunno") {
        plan.effects.push_back([] { DataManager::SetAutoRun(false); });
        plan.close = true;
    }
    if (lower == "musicmaker") plan.close = true;
    // Applies when the whole text is an integer, with blanks and a leading plus allowed: " +7 "
    // asks for row 7.
    if (auto id = CheatNumbers::ReadInteger(text)) {
        if (HasChannelRow && HasChannelRow(*id))
            plan.close = true;
        else
            plan.problems.push_back(Problem("", "cheat_no_channel_row", text));
    }
    // Reached when no command matched, which includes empty input.
    if (!plan.close && !plan.clear && plan.problems.empty())
        plan.problems.push_back(Problem("", "cheat_unknown_command", text));
    // One problem voids the entire plan. "logshow zs@x" first queues the debug level change, then
    // fails on the number, so the change is dropped and the console stays open.
    if (!plan.problems.empty()) {
        plan.effects.clear();
        plan.close = plan.clear = false;
    }
    return plan;
}

// Binds the controls, fills in the labels and builds the rows before handing over to the base
// class. Missing controls do not stop the window from opening.
bool CheatWnd2::OnOpen() {
    // Both flags are single bits, 1 and 1024, so their sum 1025 sets exactly these two and leaves
    // the other style bits alone.
    mWindowStyle = mWindowStyle + (WindowStyle::KeepOriginal + WindowStyle::IgnoreBlur);
    engine::GameObject* input = Control("InputField");
    mInputField.Reset(input ? input->GetComponent<engine::ui::InputField>() : nullptr);
    if (!mInputField) GameLog::Error("CheatWnd2: no InputField");
    OnClick(Control("Button"), WindowCallback<CheatWnd2>::Pointer(this, &CheatWnd2::OnRunBtn), "Button");
    OnClick(Control("Button1"), WindowCallback<CheatWnd2>::Pointer(this, &CheatWnd2::OnCloseBtn), "Button1");
    mButtonL.Reset(Control("ButtonL"));
    OnClick(mButtonL.Get(), WindowCallback<CheatWnd2>::Pointer(this, &CheatWnd2::OnLangBtn), "ButtonL");
    engine::GameObject* message = Control("Message");
    m_message.Reset(message ? message->GetComponent<engine::ui::Text>() : nullptr);
    // Needs m_message bound first. The empty text also hides the message background.
    ShowMessage("");
    SetLabel("RunText", UILocalization::Name("cheat_run"));
    SetLabel("CloseText", UILocalization::Name("close"));
    SetLabel("LangText", UILocalization::Name("language"));
    SetLabel("Placeholder", UILocalization::Name("cheat_command"));

    engine::GameObject* list = Control("CheatScrollView");
    m_CheatScrollView.Reset(list ? list->GetComponent<CheatScrollView>() : nullptr);
    if (CheatScrollView* view = m_CheatScrollView.Get())
        view->CreateItems();
    else
        GameLog::Error("CheatWnd2: no CheatScrollView");
    return Window<CheatWnd2>::OnOpen();
}

// Does nothing when the control or its Text component is missing.
void CheatWnd2::SetLabel(const char* name, const std::string& text) {
    engine::GameObject* go = Control(name);
    if (auto* t = go ? go->GetComponent<engine::ui::Text>() : nullptr) t->SetText(text);
}

void CheatWnd2::OnRunBtn(engine::ui::PointerEventData& /*e*/) {
    CheatClick();
}

void CheatWnd2::OnCloseBtn(engine::ui::PointerEventData& /*e*/) {
    // Close may release the last other owner, so this reference keeps the window alive until the
    // handler returns.
    auto keep = shared_from_this();
    Close();
}

void CheatWnd2::OnLangBtn(engine::ui::PointerEventData& /*e*/) {
    SwitchLang();
}

// Interprets the text, then either shows the problems or runs the effects in the order they were
// queued.
void CheatWnd2::CheatClick() {
    // Held for the whole call, since the window may be closed before the catch block or the return
    // is reached.
    auto keep = shared_from_this();
    const std::string text = mInputField ? mInputField->GetText() : std::string();
    // A command is a developer's typing: whatever goes wrong in it stays in the console.
    try {
        Plan plan = Interpret(text);
        if (!plan.problems.empty()) {
            std::string all;
            for (auto& p : plan.problems)
                all += (all.empty() ? "" : "\n") + p;
            GameLog::Warn("CheatWnd2: " + all);
            ShowMessage(all);
            // Leaves the console open with the typed text untouched, so the command can be
            // corrected.
            return;
        }
        for (auto& effect : plan.effects)
            effect();
        // The text "clear" sets no close flag, so the window stays open while the world is asked
        // to quit.
        if (plan.clear) {
            GameLog::Warn("CheatWnd2: clear: every preference deleted, quitting");
            engine::PreferenceStore& prefs = engine::Prefs();
            prefs.DeleteAll();
            // Shutdown handlers save their state; none of it may bring keys back.
            prefs.Lock();
            prefs.Commit();
            if (engine::World* world = engine::World::Current()) world->RequestQuit();
        }
        if (plan.close) Close();
    } catch (const std::exception& e) {
        // Effects that ran before the exception are not undone.
        GameLog::Error(std::string("CheatWnd2: command failed: ") + e.what());
        ShowMessage(UILocalization::Name("cheat_command_failed"));
    }
}

// Searches from the UI root, as the switcher is not one of this window's controls, and flips its
// own active flag, so a second click hides it again.
void CheatWnd2::SwitchLang() {
    UIRoot* root = UIRoot::Instance();
    engine::GameObject* switcher = root ? FindByName(root->GetGameObject(), "UILangSwitcher") : nullptr;
    if (!switcher) {
        GameLog::Warn("CheatWnd2: no UILangSwitcher under the UI root");
        return;
    }
    switcher->SetActive(!switcher->ActiveSelf());
}

// The label's parent acts as the message background and is shown only while there is text.
void CheatWnd2::ShowMessage(const std::string& text) {
    engine::ui::Text* label = m_message.Get();
    if (!label) return;
    label->SetText(text);
    if (engine::Transform* bg = label->GetTransform().GetParent())
        bg->GetGameObject()->SetActive(!text.empty());
}

// Reads back from the label instead of a stored copy; without a label the result is empty.
std::string CheatWnd2::Message() const {
    const engine::ui::Text* label = m_message.Get();
    return label ? label->GetText() : std::string();
}

} // namespace TernGames
