#pragma once
#include <any>
#include <map>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/Delegate.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
struct TemplateNode;
namespace ui {
class CanvasGroup;
class LayoutElement;
class RectTransform;
class PointerEventData;
} // namespace ui
} // namespace engine

namespace TernGames {

// A UI piece that is not a window: one scene object made from the template named TemplateName() (or an
// object adopted as it is). Made in two steps by Create/Adopt, so a derived item's template name is
// known before it builds and initialises. An engine object only for its life token: a Ref<T> to an item
// reads as null once the item is deleted.
class UIItem : public engine::Object {
public:
    using VoidDelegate = engine::Delegate<void(engine::GameObject*)>;
    using PointerDataDelegate = engine::Delegate<void(engine::ui::PointerEventData&)>;

    virtual ~UIItem() = default;
    UIItem(const UIItem&) = delete;
    UIItem& operator=(const UIItem&) = delete;

    // A new T built from its template under `Parent` (the Main layer when null).
    template <class T>
    static std::unique_ptr<T> Create(engine::GameObject* Parent = nullptr, const std::string& name = "") {
        std::unique_ptr<T> item(new T());
        item->CreateItem(Parent, name);
        item->RunInitialize();
        return item;
    }
    // A T over an existing object.
    template <class T>
    static std::unique_ptr<T> Adopt(engine::GameObject* in_self, engine::GameObject* Parent = nullptr,
                                    const std::string& name = "") {
        std::unique_ptr<T> item(new T());
        item->SetObject(in_self, Parent, name);
        item->RunInitialize();
        return item;
    }

    virtual std::string TemplateName() const = 0;
    // Item templates live under "UI/Item/".
    std::string TemplatePath() const { return "UI/Item/" + TemplateName(); }
    virtual bool IsWaitingRequestReturn() const { return false; }
    virtual bool IsLayoutElement() const;
    virtual const engine::TemplateNode* TemplateInstance();
    virtual void DestroyTemplateInstance();
    virtual void SetObject(engine::GameObject* in_self, engine::GameObject* Parent, const std::string& name);
    virtual void CreateItem(engine::GameObject* Parent, const std::string& name);
    virtual bool Initialize();
    virtual bool OnUpdate() { return true; }
    virtual bool OnOpen() { return true; }
    virtual bool OnClose() { return true; }
    virtual bool OnShow() { return true; }
    virtual bool OnHide() { return true; }
    virtual void Show();
    virtual void Hide();
    virtual void Close();

    engine::GameObject* SelfObject() const { return self.Get(); }
    engine::ui::RectTransform* rectTransform();
    engine::ui::LayoutElement* layoutElement();
    engine::ui::CanvasGroup* CanvasGroup();
    glm::vec2 Size() const { return mSize; }
    void SetSize(glm::vec2 size);
    const std::any& Data() const { return mData; }
    void SetData(std::any data);
    void SetActive(bool active);
    void SetName(const std::string& name);
    bool NeedShow() const;
    void Fade(engine::Action onDone = {});
    bool Initialized() const { return bInitialized; }

    engine::GameObject* Control(const std::string& name, bool IncludeInactive = true) const {
        return Control(name, self.Get(), IncludeInactive);
    }
    static engine::GameObject* Control(const std::string& name, engine::GameObject* parent,
                                       bool IncludeInactive = true);
    static void SetGray(engine::GameObject* target, bool bGray);
    static void DestroyAllTemplateInstance();

    std::any tag;

protected:
    UIItem() = default;
    void RunInitialize();

    std::any mData;
    bool bInitialized = false;
    bool bGray = false;
    glm::vec2 mSize{0.f};
    engine::Ref<engine::ui::RectTransform> mRectTransform;
    engine::Ref<engine::ui::LayoutElement> mLayoutElement;
    engine::Ref<engine::GameObject> self;
    engine::Ref<engine::ui::CanvasGroup> canvasGroup;

    static std::map<std::string, const engine::TemplateNode*>& ItemTemplate();
};

} // namespace TernGames
