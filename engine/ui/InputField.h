#pragma once
#include <string>

#include "engine/core/DelegateList.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace engine::ui {

class Text;

// A single-line text entry: a click focuses it, typed text and Backspace edit it while focused, Return
// or a click elsewhere ends the edit. The label shows the text (with a caret while focused); the
// placeholder object shows while the text is empty and the field is not focused.
class InputField : public Selectable,
                   public IPointerClickHandler,
                   public ISelectHandler,
                   public IDeselectHandler,
                   public IUpdateSelectedHandler {
public:
    InputField() = default;
    InputField(const InputField& o)
        : Selectable(o), textComponent(o.textComponent), placeholder(o.placeholder), text(o.text),
          characterLimit(o.characterLimit) {}

    void Fields(FieldVisitor& v) override;
    void Start() override;

    ComponentRef<Text> textComponent;
    ObjectRef placeholder;
    std::string text;
    int characterLimit = 0; // code points; 0 is no limit

    DelegateList<std::string> onValueChanged;
    DelegateList<std::string> onEndEdit;

    const std::string& GetText() const { return text; }
    void SetText(const std::string& t);
    bool IsFocused() const { return m_focused; }

    void OnPointerClick(PointerEventData& e) override;
    void OnSelect(BaseEventData& e) override;
    void OnDeselect(BaseEventData& e) override;
    void OnUpdateSelected(BaseEventData& e) override;

private:
    void Show();
    void EndEdit();
    bool m_focused = false;
};

} // namespace engine::ui
