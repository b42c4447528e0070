#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace engine {
class GameObject;
}

namespace TernGames {

// Keeps the text label on its object in the current language: refreshed when created and after every
// language load.
class LocalizationText : public engine::Component {
public:
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnDestroy() override;

    void ChangeKey(const std::string& newKey);
    void Refresh();

    // Puts the text of `key` on the label of `go` and keeps it there across language switches.
    static LocalizationText* Set(engine::GameObject* go, const std::string& key);

    std::string key;
    bool toUpper = false;
    bool isHideSpecail = false; // removes every "{0}" from the text

private:
    bool m_listening = false;
};

// The same for a label placed in the scene rather than on the interface, without the two options.
class LocalizationTextMesh : public engine::Component {
public:
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnDestroy() override;

    void ChangeKey(const std::string& newKey);
    void Refresh();

    std::string key;

private:
    bool m_listening = false;
};

// Remembers the label's font size as the scene set it; the per-language sizes are data for later and
// are not applied.
class LocalizationFont : public engine::Component {
public:
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;

    std::vector<std::string> languages;
    std::vector<float> fontSizes;
    float originalFontSize = 0.f;
};

} // namespace TernGames

namespace TernGames {

// On a row or list whose parts read in order: in a right-to-left language its children are laid out
// mirrored (first on the right, labels aligned right). Follows every language switch.
class RightToLeftLayout : public engine::Component {
public:
    void Awake() override;
    void OnDestroy() override;
    void Refresh();

private:
    bool m_listening = false;
};

} // namespace TernGames
