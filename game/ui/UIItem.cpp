/*
 * Gives a UI piece its scene object, either instantiated from a template or taken over as it
 * stands, and then carries it through initialising, data, showing, fading and closing. Template
 * nodes are cached by name in a map that all item kinds share. Component handles are fetched on
 * first use and dropped together with the object handle on closing, and methods such as Show and
 * Hide tolerate an item without an object. Data reaches a derived item by being stored first and
 * then announced through OnUpdate.
 */
#include "game/ui/UIItem.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Templates.h"
#include "engine/core/World.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/data/UIConstDataManger.h"
#include "game/shell/GameLog.h"
#include "game/ui/UIRoot.h"

namespace TernGames {

using TernGameLibs::GameLog;

std::map<std::string, const engine::TemplateNode*>& UIItem::ItemTemplate() {
    static std::map<std::string, const engine::TemplateNode*> m;
    return m;
}

void UIItem::RunInitialize() {
    if (!Initialize()) GameLog::Warn("Failed to initialize UIItem {0}", TemplateName());
}

// An override that skips this base call leaves bInitialized false, so the next SetData runs
// Initialize again.
bool UIItem::Initialize() {
    bInitialized = true;
    return true;
}

const engine::TemplateNode* UIItem::TemplateInstance() {
    const std::string name = TemplateName();
    auto& cache = ItemTemplate();
    // A failed load is not cached, so the next request tries again; a null entry would also count
    // as a miss.
    if (auto it = cache.find(name); it != cache.end() && it->second) return it->second;
    engine::World* world = engine::World::Current();
    const engine::TemplateNode* node = world ? world->Templates().Load(TemplatePath()) : nullptr;
    if (!node)
        GameLog::Error("Can not load template: " + name);
    else
        cache[name] = node;
    return node;
}

void UIItem::DestroyTemplateInstance() {
    ItemTemplate().erase(TemplateName());
}

void UIItem::DestroyAllTemplateInstance() {
    ItemTemplate().clear();
}

void UIItem::CreateItem(engine::GameObject* Parent, const std::string& name) {
    if (!Parent)
        if (UIRoot* root = UIRoot::Instance()) Parent = root->RootLayer(ECanvasLayer::Main);
    // A template that cannot be loaded ends creation here, leaving self empty while Create still
    // returns the item.
    if (!TemplateInstance()) return;
    engine::World* world = engine::World::Current();
    engine::GameObject* go = world->Instantiate(TemplatePath());
    if (!go) return;
    self.Reset(go);
    if (Parent) go->GetTransform().SetParent(&Parent->GetTransform(), false);
    go->SetName(TemplateName());
    if (!name.empty()) go->SetName(name);
}

void UIItem::SetObject(engine::GameObject* in_self, engine::GameObject* Parent, const std::string& name) {
    if (!in_self) {
        GameLog::Warn("'In_self' is null, no SelfObject will be set for " + TemplateName());
        return;
    }
    self.Reset(in_self);
    engine::Transform& t = in_self->GetTransform();
    if (!Parent) {
        // Without a Parent, only an object that has none is moved to the Main layer; one already
        // placed somewhere keeps its place.
        if (!t.GetParent())
            if (UIRoot* root = UIRoot::Instance())
                if (engine::GameObject* main = root->RootLayer(ECanvasLayer::Main))
                    t.SetParent(&main->GetTransform(), true);
    } else if (!t.IsChildOf(&Parent->GetTransform())) {
        t.SetParent(&Parent->GetTransform(), true);
    }
    if (!name.empty()) in_self->SetName(name);
}

bool UIItem::IsLayoutElement() const {
    engine::GameObject* go = self.Get();
    return go && go->GetComponent<engine::ui::LayoutElement>();
}

engine::ui::RectTransform* UIItem::rectTransform() {
    if (!mRectTransform) mRectTransform.Reset(engine::ui::RectTransform::Of(self.Get()));
    return mRectTransform.Get();
}

engine::ui::LayoutElement* UIItem::layoutElement() {
    if (!mLayoutElement && self) {
        auto* le = self->GetComponent<engine::ui::LayoutElement>();
        // Adds the component when the object has none, unlike SetSize, which only updates one that
        // exists.
        mLayoutElement.Reset(le ? le : self->AddComponent<engine::ui::LayoutElement>());
    }
    return mLayoutElement.Get();
}

engine::ui::CanvasGroup* UIItem::CanvasGroup() {
    if (!canvasGroup) canvasGroup.Reset(engine::ui::CanvasGroup::Of(self.Get()));
    return canvasGroup.Get();
}

void UIItem::SetSize(glm::vec2 size) {
    if (size == mSize) return;
    mSize = size;
    if (auto* rt = rectTransform()) rt->sizeDelta = size;
    if (engine::GameObject* go = self.Get())
        if (auto* le = go->GetComponent<engine::ui::LayoutElement>()) {
            le->preferredWidth = size.x;
            le->preferredHeight = size.y;
        }
}

// The data is stored before Initialize may run, so an override can already read mData, and
// OnUpdate follows even if initialising failed.
void UIItem::SetData(std::any data) {
    mData = std::move(data);
    if (!bInitialized && !Initialize()) GameLog::Warn("Failed to initialize UIItem {0}", TemplateName());
    OnUpdate();
}

void UIItem::SetActive(bool active) {
    if (engine::GameObject* go = self.Get()) go->SetActive(active);
}

void UIItem::SetName(const std::string& name) {
    if (engine::GameObject* go = self.Get()) go->SetName(name);
}

bool UIItem::NeedShow() const {
    engine::GameObject* go = self.Get();
    return go && !go->ActiveSelf();
}

void UIItem::Show() {
    engine::GameObject* go = self.Get();
    if (!go) {
        GameLog::Warn("Try to show a instance of '{0}' with no 'SelfObject'.", TemplateName());
        return;
    }
    OnShow();
    go->SetActive(true);
    auto* g = CanvasGroup();
    // Fade switches raycasts off and takes alpha to 0, so both are restored here.
    if (g->alpha < 1.f) g->alpha = 1.f;
    g->blocksRaycasts = true;
}

void UIItem::Hide() {
    engine::GameObject* go = self.Get();
    if (!go) return;
    OnHide();
    go->SetActive(false);
    auto* g = CanvasGroup();
    if (g->alpha > 0.f) g->alpha = 0.f;
}

void UIItem::Fade(engine::Action onDone) {
    if (!self) return;
    auto* g = CanvasGroup();
    // Input stops at once rather than when the tween ends. The object stays active afterwards, and
    // onDone is not called when there is no object.
    g->blocksRaycasts = false;
    // The tween can outlast the group, so its callbacks go through a handle that reads null once
    // the group is gone.
    engine::Ref<engine::ui::CanvasGroup> ref(g);
    engine::TweenManager::Of(g->GetWorld())
        .To([ref] { return ref ? ref->alpha : 0.f; },
            [ref](float a) {
                if (ref) ref->alpha = a;
            },
            0.f, UIConstDataManger::Instance().UI_Fade_Time())
        .SetTarget(g)
        .OnComplete(engine::Action([onDone] {
            if (onDone) onDone();
        }));
}

void UIItem::Close() {
    // Runs even when the object is already gone; the early return below then skips only the
    // destruction and the resets.
    OnClose();
    engine::GameObject* go = self.Get();
    if (!go) return;
    GameLog::Info("Destroy {0}: {1}.", TemplateName(), go->GetName());
    go->GetWorld().Destroy(go);
    // The handle is dropped at once, so a later Show finds no object rather than a dying one.
    self.Reset();
    mRectTransform.Reset();
    mLayoutElement.Reset();
    canvasGroup.Reset();
}

// Depth-first search that starts with parent itself and ignores case, so the first match in child
// order wins. With IncludeInactive false, an inactive object cuts off its whole subtree.
engine::GameObject* UIItem::Control(const std::string& name, engine::GameObject* parent,
                                    bool IncludeInactive) {
    if (!parent) return nullptr;
    if (!IncludeInactive && !parent->ActiveInHierarchy()) return nullptr;
    const std::string& n = parent->GetName();
    if (n.size() == name.size() && std::equal(n.begin(), n.end(), name.begin(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        }))
        return parent;
    for (engine::Transform* c : parent->GetTransform().Children())
        if (engine::GameObject* f = Control(name, c->GetGameObject(), IncludeInactive)) return f;
    return nullptr;
}

void UIItem::SetGray(engine::GameObject* target, bool bGray) {
    if (!target) return;
    std::vector<engine::ui::Image*> images;
    std::vector<engine::ui::Text*> texts;
    target->GetComponentsInChildren(images, true);
    target->GetComponentsInChildren(texts, true);
    for (auto* i : images) {
        // Red alone carries the state: (0.5, 0.6, 0.7, 0.4) becomes (0, 0.6, 0.7, 1) when gray and
        // (1, 0.6, 0.7, 1) otherwise. The earlier red and alpha are not kept.
        i->color = glm::vec4(bGray ? 0.f : 1.f, i->color.g, i->color.b, 1.f);
        if (!bGray) i->material.clear();
    }
    for (auto* t : texts)
        t->color = glm::vec4(bGray ? 0.f : 1.f, t->color.g, t->color.b, 1.f);
}

} // namespace TernGames
