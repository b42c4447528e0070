/*
 * Edits a UTF-8 string and mirrors it in a label and a placeholder. A click or selection sets
 * m_focused, OnUpdateSelected then applies Backspace and typed text, and Return or deselection
 * leads to EndEdit. Show runs before listeners are invoked, so they see a label that matches the
 * text.
 */
#include "engine/ui/InputField.h"

#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"

namespace engine::ui {
namespace {
// UTF-8 continuation bytes look like 10xxxxxx, so counting the others counts code points: a
// two-byte accented letter counts once.
size_t CodePoints(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}
// Removes bytes up to and including a lead byte, so one Backspace never leaves half a character.
// An empty string stays empty.
void PopCodePoint(std::string& s) {
    while (!s.empty()) {
        const unsigned char c = static_cast<unsigned char>(s.back());
        s.pop_back();
        if ((c & 0xC0) != 0x80) break;
    }
}
// Keeps whole code points of `add` while the limit allows, and drops control characters.
std::string Accept(const std::string& add, size_t room) {
    std::string out;
    size_t i = 0;
    while (i < add.size() && room > 0) {
        const unsigned char c = static_cast<unsigned char>(add[i]);
        // The lead byte's top bits give the length: 0xE2 shifted right by 4 is 14, so three bytes.
        // Unrecognised bytes count as one, which keeps the loop advancing.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        // A sequence cut short at the end of the input is dropped.
        if (i + len > add.size()) break;
        if (c >= 0x20 && c != 0x7F) {
            out.append(add, i, len);
            --room;
        }
        i += len;
    }
    return out;
}
} // namespace

void InputField::Fields(FieldVisitor& v) {
    Selectable::Fields(v);
    v("textComponent", textComponent);
    v("placeholder", placeholder);
    v("text", text);
    v("characterLimit", characterLimit);
}

void InputField::Start() {
    Selectable::Start();
    Show();
}

void InputField::SetText(const std::string& t) {
    // Without a limit the byte count serves as room, since a string never has more code points
    // than bytes.
    std::string accepted = Accept(t, characterLimit > 0 ? static_cast<size_t>(characterLimit) : t.size());
    if (accepted == text) return Show();
    text = std::move(accepted);
    Show();
    onValueChanged.Invoke(text);
}

void InputField::Show() {
    if (Text* label = textComponent.Get()) label->SetText(m_focused ? text + "|" : text);
    if (GameObject* p = placeholder.Get()) p->SetActive(text.empty() && !m_focused);
}

void InputField::OnPointerClick(PointerEventData&) {
    if (!IsInteractable()) return;
    if (auto* es = EventSystem::Current(GetWorld())) es->SetSelectedGameObject(GetGameObject());
    // Set here as well as in OnSelect, so a click gives focus even when the world has no event
    // system.
    m_focused = true;
    Show();
}

void InputField::OnSelect(BaseEventData&) {
    if (!IsInteractable()) return;
    m_focused = true;
    Show();
}

void InputField::OnDeselect(BaseEventData&) {
    if (m_focused) EndEdit();
}

void InputField::EndEdit() {
    m_focused = false;
    Show();
    onEndEdit.Invoke(text);
}

void InputField::OnUpdateSelected(BaseEventData&) {
    if (!m_focused) return;
    // Edits go into a copy, so Backspace plus typing raises one onValueChanged, and edits that
    // cancel out raise none.
    std::string next = text;
    if (Input::GetKeyDown(Key::Backspace)) PopCodePoint(next);
    const std::string& typed = Input::InputString();
    if (!typed.empty()) {
        // Counted after Backspace: a full field with limit 5 drops to 4 and has room for one new
        // character.
        const size_t have = CodePoints(next);
        const size_t room = characterLimit > 0 ? (have < static_cast<size_t>(characterLimit)
                                                      ? static_cast<size_t>(characterLimit) - have
                                                      : 0)
                                               : typed.size();
        next += Accept(typed, room);
    }
    if (next != text) {
        text = std::move(next);
        Show();
        onValueChanged.Invoke(text);
    }
    // Handled after the typed text so onEndEdit carries it. Deselecting reaches EndEdit through
    // OnDeselect; a direct call is needed only when this object is not the selected one.
    if (Input::GetKeyDown(Key::Return)) {
        if (auto* es = EventSystem::Current(GetWorld());
            es && es->CurrentSelectedGameObject() == GetGameObject())
            es->SetSelectedGameObject(nullptr); // deselecting ends the edit
        else
            EndEdit();
    }
}

} // namespace engine::ui
