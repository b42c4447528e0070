/*
 * Fills labels from the language table and sets layout direction, again after each language
 * change. Awake subscribes a component's Refresh to OnLanguageChange and also calls it once, so a
 * component created after the last load is filled in too; OnDestroy takes the subscription off.
 * Refresh looks the stored key up afresh, so ChangeKey and Set need only store a key and call it.
 * LocalizationFont does not subscribe and only records a size.
 */
#include "game/ui/LocalizationText.h"

#include "engine/core/Delegate.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/data/LanguagesManager.h"
#include "game/shell/Utils.h"

namespace TernGames {
namespace {

// Only ASCII letters change: the other scripts of the table have no case, and bytes of multi-byte
// characters stay as they are.
void ToUpperAscii(std::string& text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

} // namespace

void LocalizationText::Fields(engine::FieldVisitor& v) {
    v("key", key);
    v("toUpper", toUpper);
    v("isHideSpecail", isHideSpecail);
}

void LocalizationText::Awake() {
    // The flag keeps a repeated Awake from adding a second handler, which a single Remove might
    // not clear.
    if (!m_listening) {
        LanguagesManager::Instance().OnLanguageChange.Add(
            engine::Action::Bind(this, &LocalizationText::Refresh));
        m_listening = true;
    }
    Refresh();
}

void LocalizationText::OnDestroy() {
    // HasInstance is asked first because the manager may already be gone at shutdown. The binding
    // has to name the same object and method as the one added in Awake.
    if (m_listening && LanguagesManager::HasInstance())
        LanguagesManager::Instance().OnLanguageChange.Remove(
            engine::Action::Bind(this, &LocalizationText::Refresh));
    m_listening = false;
}

void LocalizationText::ChangeKey(const std::string& newKey) {
    key = newKey;
    Refresh();
}

void LocalizationText::Refresh() {
    // With no key the label keeps the text it already has.
    if (key.empty()) return;
    auto* label = GetGameObject()->GetComponent<engine::ui::Text>();
    if (!label) return;
    std::string text = LanguagesManager::Instance().Name(key);
    // Works on a copy of the table's text: "Level {0}" becomes "Level " and then, with toUpper,
    // "LEVEL ". The space before the placeholder stays.
    if (isHideSpecail) TernGameLibs::Utils::ReplaceAll(text, "{0}", "");
    if (toUpper) ToUpperAscii(text);
    label->SetText(std::move(text));
}

LocalizationText* LocalizationText::Set(engine::GameObject* go, const std::string& key) {
    // Checked before anything is added, so an object without a label gets no component and the
    // caller gets null.
    if (!go || !go->GetComponent<engine::ui::Text>()) return nullptr;
    auto* l = go->GetComponent<LocalizationText>();
    // An existing component is reused, so repeated calls change its key instead of stacking
    // components. A new one starts with an empty key, which Refresh ignores; its text comes from
    // ChangeKey below.
    if (!l) l = go->AddComponent<LocalizationText>();
    l->ChangeKey(key);
    return l;
}

void LocalizationTextMesh::Fields(engine::FieldVisitor& v) {
    v("key", key);
}

void LocalizationTextMesh::Awake() {
    if (!m_listening) {
        LanguagesManager::Instance().OnLanguageChange.Add(
            engine::Action::Bind(this, &LocalizationTextMesh::Refresh));
        m_listening = true;
    }
    Refresh();
}

void LocalizationTextMesh::OnDestroy() {
    if (m_listening && LanguagesManager::HasInstance())
        LanguagesManager::Instance().OnLanguageChange.Remove(
            engine::Action::Bind(this, &LocalizationTextMesh::Refresh));
    m_listening = false;
}

void LocalizationTextMesh::ChangeKey(const std::string& newKey) {
    key = newKey;
    Refresh();
}

void LocalizationTextMesh::Refresh() {
    if (key.empty()) return;
    if (auto* label = GetGameObject()->GetComponent<engine::ui::Text>())
        label->SetText(LanguagesManager::Instance().Name(key));
}

void LocalizationFont::Fields(engine::FieldVisitor& v) {
    v("languages", languages);
    v("fontSizes", fontSizes);
}

void LocalizationFont::Awake() {
    // Without a label the recorded size stays 0.
    if (auto* label = GetGameObject()->GetComponent<engine::ui::Text>()) originalFontSize = label->fontSize;
}

} // namespace TernGames

namespace TernGames {

void RightToLeftLayout::Awake() {
    if (!m_listening) {
        LanguagesManager::Instance().OnLanguageChange.Add(
            engine::Action::Bind(this, &RightToLeftLayout::Refresh));
        m_listening = true;
    }
    Refresh();
}

void RightToLeftLayout::OnDestroy() {
    if (m_listening && LanguagesManager::HasInstance())
        LanguagesManager::Instance().OnLanguageChange.Remove(
            engine::Action::Bind(this, &RightToLeftLayout::Refresh));
    m_listening = false;
}

void RightToLeftLayout::Refresh() {
    LanguagesManager& m = LanguagesManager::Instance();
    // The loaded language decides the direction; the one from Language() counts only while no
    // loaded name is set.
    const std::string& shown = m.LoadedLanguage().empty() ? m.Language() : m.LoadedLanguage();
    engine::ui::RectTransform::Of(GetGameObject())->mirrorChildren = LanguagesManager::IsRightToLeft(shown);
}

} // namespace TernGames
