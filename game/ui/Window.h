/*
 * Carries a window through its life: made on demand, built from its template, shown, hidden and
 * closed, with hooks for the derived class at each stage. Open builds the scene object, runs
 * OnOpen, then registers with WindowManager; Close runs OnClose, unregisters, then destroys the
 * object. Around each such change the active window is read before and after, and Switch sends
 * Deactive and Active when the two differ. The held scene object is what counts as being open, so
 * much of the class starts by testing it. The instance, the template cache and the saved camera
 * mask are kept per window class and per world.
 */
#pragma once
#include "engine/anim/Animator.h"
#include <algorithm>
#include <any>
#include <atomic>
#include <cctype>
#include <concepts>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/Delegate.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Templates.h"
#include "engine/core/World.h"
#include "engine/core/WorldState.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/Camera.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/CanvasGroup.h"
#include "game/data/UIConstDataManger.h"
#include "game/shell/GameLog.h"
#include "game/shell/GlobalFunc.h"
#include "game/ui/IWindow.h"
#include "game/ui/UIRoot.h"
#include "game/ui/WindowManager.h"
#include "game/ui/WindowTemplateAttribute.h"

namespace TernGames {

// Lets TemplateName choose at compile time, so a class without a static WindowTemplate() still
// compiles and reports the problem when its name is asked for.
template <class T>
concept HasWindowTemplate = requires {
    { T::WindowTemplate() } -> std::convertible_to<WindowTemplateAttribute>;
};

// Serials for the windows made, shared by every window class.
inline std::atomic<uint64_t> g_windowSerial{0};

// The base of every window: `class PauseWnd : public Window<PauseWnd>`. Each class has one lazily made
// instance that owns its scene object from Open to Close; after a close the next Instance() is a new
// object. The template "UI/Window/" + name is instantiated on the window's layer ("SafeArea" child unless
// the style says InRootLayer), and the window manager is told so it can pick the active window.
template <class T> class Window : public IWindow {
public:
    using EventData = std::map<std::string, std::any>;

    // The pointer does not own the window. Until Open succeeds there is no scene object, so a
    // second call replaces the instance and may delete the first one; set a window up and open it
    // through the same pointer. The lock is recursive, so code run while T is being constructed
    // can call back in on the same thread.
    static T* Instance() {
        std::lock_guard lock(syncRoot());
        // A closed or never-opened window is never handed out twice.
        std::shared_ptr<T>& instance = *msInstance;
        if (instance && !instance->WndObject()) instance.reset();
        if (!instance) instance = std::make_shared<T>();
        return instance.get();
    }
    // Asks without creating anything, unlike Instance(). A hidden window still counts, because its
    // scene object remains.
    static bool Exist() {
        const std::shared_ptr<T>& instance = *msInstance;
        return instance && instance->WndObject();
    }
    static const std::vector<std::shared_ptr<IWindow>>& AllWindows() { return WindowManager::AllWindows(); }

    engine::GameObject* WndObject() const override { return mWndObject.Get(); }
    std::string TemplateName() const override {
        if constexpr (HasWindowTemplate<T>) {
            return T::WindowTemplate().TemplateeName();
        } else {
            TernGameLibs::GameLog::Error("Window must set WindowTemplateAttribute for get templatee name: " +
                                         ClassName());
            return {};
        }
    }
    // Looks at the object's own flag, so a window under an inactive layer still reports true.
    bool Visible() const override {
        engine::GameObject* go = WndObject();
        return go && go->ActiveSelf();
    }
    bool CanBeActiveWindow() const override { return true; }
    bool CloseByClickBackground() const override { return false; }
    const WindowStyle& WinStyle() const override { return mWindowStyle; }
    ECanvasLayer CanvasLayer() const override { return ECanvasLayer::SubWindow; }
    engine::GameObject* OwnCanvas() const override {
        UIRoot* root = UIRoot::Instance();
        return root ? root->RootLayer(CanvasLayer()) : nullptr;
    }
    int PopWndPriority() const override { return 100; }
    bool IsCutOff() const override { return false; }
    const std::type_info& WindowType() const final { return typeid(T); }
    uint64_t Serial() const final { return m_serial; }
    int CompareTo(const IWindow* other) const final { return WindowManager::Compare(this, other); }

    virtual bool LoadFromResources() const { return true; }
    virtual bool CheckGuide() const { return false; }
    // Stays 1 until the base OnActive first runs for this class, then 0 in the stored preferences.
    // OnOpen runs before activation, so it can still see the 1 on a first opening.
    int IsFirstShow() const { return engine::Prefs().GetInt(FirstShowKey(), 1); }
    void SetIsFirstShow(int v) { engine::Prefs().SetInt(FirstShowKey(), v); }
    // The key contains the class name, so renaming a window class makes it count as never shown.
    std::string FirstShowKey() const { return "show_" + ClassName() + "_first"; }

    // A window that already has its object is reactivated and brought to the front without running
    // OnOpen again. EventSubmit follows on both successful paths, but not when building fails.
    void Open() override {
        // Keeps the window alive through its own hooks, which may drop the other owners. It relies
        // on the window being held by a shared_ptr, as Instance() arranges.
        auto keep = shared_from_this();
        if (engine::GameObject* go = WndObject()) {
            IWindow* old = WindowManager::ActiveWindow();
            if (!go->ActiveInHierarchy()) go->SetActive(true);
            SetAsLastSibling();
            Switch(old, WindowManager::ActiveWindow());
        } else if (!Instantiate()) {
            return;
        }
        EventSubmit(nullptr);
    }

    void Close() override {
        engine::GameObject* go = WndObject();
        if (!go) return; // not open: nothing to close, no hook
        auto keep = shared_from_this();
        // Reset for each attempt, so a refusal from an earlier close does not linger. OnClose can
        // refuse this one by calling CancelClose(); its return value is not looked at.
        CanBeClosed = true;
        OnClose();
        if (!CanBeClosed) return;
        // Comes after the refusal check, so a window that stays open keeps its restricted camera
        // mask.
        if (mWindowStyle.Contains(WindowStyle::CullingMask))
            if (UIRoot* root = UIRoot::Instance())
                if (engine::Camera* cam = root->MainUICamera()) cam->cullingMask = *mCullingMask;
        IWindow* old = WindowManager::ActiveWindow();
        // Removed before the active window is read again, so that the second reading no longer has
        // this window to choose from.
        WindowManager::Remove(this);
        IWindow* now = WindowManager::ActiveWindow();
        // The deactivation hook still finds the scene object; it goes at the end of the frame.
        Switch(old, now);
        // Looked up again because the hooks run since the first lookup may already have got rid of
        // the object.
        if ((go = WndObject()) != nullptr) go->GetWorld().Destroy(go);
        mWndObject.Reset();
        ClearItemList();
    }

    // OnShow runs before the object is activated, and also when the window is not open. It never
    // builds the object; that is left to Open.
    void Show() override {
        OnShow();
        engine::GameObject* go = WndObject();
        if (go && !go->ActiveSelf()) {
            IWindow* old = WindowManager::ActiveWindow();
            go->SetActive(true);
            Switch(old, WindowManager::ActiveWindow());
        }
        EventSubmit(nullptr);
    }

    void Hide() override {
        engine::GameObject* go = WndObject();
        if (!go) return; // not open: no hook
        // BeforeDeactive runs while the object is still active, for work that needs it so. On a
        // window already hidden this block is skipped, yet OnHide still runs.
        if (go->ActiveSelf()) {
            IWindow* old = WindowManager::ActiveWindow();
            BeforeDeactive();
            go->SetActive(false);
            Switch(old, WindowManager::ActiveWindow());
        }
        OnHide();
    }

    void Active() final { OnActive(); }
    void Deactive() final { OnDeactive(); }

    // Returns at once; the closing happens when the tween completes. Without a canvas group
    // nothing is faded or closed, and fadeOverFunc is not called.
    virtual void FadeClose(bool needClose, engine::Action fadeOverFunc = {}) {
        engine::ui::CanvasGroup* group = CanvasGroup();
        if (!group) return;
        // A weak reference, so a pending fade does not keep a window alive that has been closed
        // and released meanwhile.
        std::weak_ptr<IWindow> self = weak_from_this();
        engine::Ref<engine::ui::CanvasGroup> ref(group);
        engine::TweenManager::Of(group->GetWorld())
            .To([ref] { return ref ? ref->alpha : 0.f; },
                [ref](float a) {
                    if (ref) ref->alpha = a;
                },
                0.f, FadeTime())
            .SetTarget(group)
            .OnComplete(engine::Action([self, needClose, fadeOverFunc] {
                // Close comes first, so fadeOverFunc normally finds the window gone. The callback
                // does not depend on needClose or on the window still existing.
                if (auto w = self.lock(); w && needClose) w->Close();
                if (fadeOverFunc) fadeOverFunc();
            }));
    }

    void FadeShow() {
        engine::ui::CanvasGroup* group = CanvasGroup();
        if (!group) return;
        // A fully opaque window starts again from transparent, while one caught partway, say at
        // 0.4, rises from there without a jump.
        if (group->alpha >= 1.f) group->alpha = 0.f;
        engine::Ref<engine::ui::CanvasGroup> ref(group);
        engine::TweenManager::Of(group->GetWorld())
            .To([ref] { return ref ? ref->alpha : 1.f; },
                [ref](float a) {
                    if (ref) ref->alpha = a;
                },
                1.f, FadeTime())
            .SetTarget(group);
    }

    // Cached on first use and looked up again if the held group has gone.
    engine::ui::CanvasGroup* CanvasGroup() {
        if (engine::ui::CanvasGroup* g = mCavnasGroup.Get()) return g;
        mCavnasGroup.Reset(engine::ui::CanvasGroup::Of(WndObject()));
        return mCavnasGroup.Get();
    }

    // Has an effect only from within OnClose, since Close sets the flag back to true just before
    // calling it.
    void CancelClose() { CanBeClosed = false; }
    void SetAsLastSibling() {
        if (engine::GameObject* go = WndObject()) go->GetTransform().SetAsLastSibling();
        WindowManager::SetSortingOrderDirty();
    }
    virtual void GotoPrevWindow() {
        TernGameLibs::GameLog::Debug("GotoPrevWindow {0}", mPrevWindow.size());
        // The earlier windows are shown before this one closes, so they are already visible when
        // Close asks for the next active window.
        for (auto& w : mPrevWindow)
            if (w) {
                TernGameLibs::GameLog::Debug(w->TemplateName());
                w->Show();
            }
        // Drops the shared ownership that kept the earlier windows alive for this return.
        mPrevWindow.clear();
        Close();
    }

    engine::GameObject* Control(const std::string& name, bool IncludeInactive = true) const {
        if (!WndObject()) {
            TernGameLibs::GameLog::Error("mWndObject==null");
            return nullptr;
        }
        return Control(name, WndObject(), IncludeInactive);
    }
    // Searches depth first, starting with the parent itself, and returns the first match in child
    // order. Upper and lower case are treated alike, so "icon" finds "Icon"; with duplicate names
    // the earlier branch wins. When IncludeInactive is false, an inactive object hides its whole
    // subtree from the search.
    static engine::GameObject* Control(const std::string& name, engine::GameObject* parent,
                                       bool IncludeInactive = true) {
        if (!parent) return nullptr;
        if (!IncludeInactive && !parent->ActiveInHierarchy()) return nullptr;
        if (EqualsIgnoreCase(parent->GetName(), name)) return parent;
        for (engine::Transform* c : parent->GetTransform().Children())
            if (engine::GameObject* found = Control(name, c->GetGameObject(), IncludeInactive)) return found;
        return nullptr;
    }

    // Plays the window object's animation: its default state for an empty name, else the named one.
    void PlayCustomAnim(const std::string& animName) {
        engine::GameObject* go = WndObject();
        engine::Animator* anim = go ? go->GetComponent<engine::Animator>() : nullptr;
        if (!anim) return;
        const engine::AnimatorController* graph = anim->GetController();
        if (animName.empty()) {
            // Without a controller the index is -1, and the range check below then leaves the
            // animator as it is.
            const int d = graph ? graph->DefaultState() : -1;
            if (d >= 0 && d < static_cast<int>(graph->States().size()))
                anim->Play(graph->States()[static_cast<size_t>(d)].name);
        } else {
            anim->Play(animName);
        }
    }
    // Quits the application.
    void OnClickedTimeOutQuit(engine::GameObject* /*go*/) {
        if (engine::World* world = engine::World::Current()) world->RequestQuit();
    }

    bool CanBeClosed = true;

protected:
    // The counter is shared and atomic, so windows of different classes get distinct serials,
    // starting at 1.
    Window() : m_serial(++g_windowSerial) {}

    // The bool results of OnOpen, OnClose, OnShow, OnHide and BeforeDeactive are ignored by this
    // class; returning false stops nothing.
    virtual bool OnOpen() { return true; }
    virtual bool OnClose() { return true; }
    virtual bool OnShow() { return true; }
    virtual bool OnHide() { return true; }
    virtual void OnUpdate() {}
    // An override that skips this base version loses both the raised resource layer and the
    // clearing of the first-show flag.
    virtual void OnActive() {
        UIRoot* root = UIRoot::Instance();
        // Puts the Common layer one step above this window's layer: with the window's layer at 20,
        // Common goes to 21.
        if (root && root->CommonComponentExists() && mWindowStyle.Contains(WindowStyle::ShowResources))
            root->SetLayerSortOrder(ECanvasLayer::Common, root->LayerSortOrder(CanvasLayer()) + 1);
        if (IsFirstShow() == 1) SetIsFirstShow(0);
    }
    virtual void OnDeactive() {}
    virtual bool BeforeDeactive() { return true; }
    virtual void EventSubmit(const EventData* data) { (void)data; }
    virtual void ClearItemList() {}

    static float FadeTime() { return UIConstDataManger::Instance().UI_Fade_Time(); }
    static std::string ClassName() { return GlobalFunc::ClassName(typeid(T)); }

    WindowStyle mWindowStyle;
    std::vector<std::shared_ptr<IWindow>> mPrevWindow;
    engine::Ref<engine::GameObject> mWndObject;
    engine::Ref<engine::ui::CanvasGroup> mCavnasGroup;

    // Per world: the templates are the world's, and so is the camera whose mask is kept.
    static inline engine::WorldLocal<int> mCullingMask;
    static inline engine::WorldLocal<std::map<std::string, const engine::TemplateNode*>> msWinTemplates;

private:
    static std::recursive_mutex& syncRoot() {
        static std::recursive_mutex m;
        return m;
    }
    static bool EqualsIgnoreCase(const std::string& a, const std::string& b) {
        // The size test must come first, because std::equal reads as many characters from b as a
        // has. The casts matter too: std::tolower is undefined for negative char values.
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return std::tolower(static_cast<unsigned char>(x)) ==
                          std::tolower(static_cast<unsigned char>(y));
               });
    }
    // The old window is told before the new one, and neither is told when the active window stays
    // the same. Either side may be null, as when the first window opens or the last one closes.
    static void Switch(IWindow* old, IWindow* now) {
        if (old == now) return;
        if (old) old->Deactive();
        if (now) now->Active();
    }

    // Returns false before anything is built or registered if the name, root, world, template or
    // layer is missing, so a later Open can try again.
    bool Instantiate() {
        const std::string name = TemplateName();
        if (name.empty()) return false;
        UIRoot* root = UIRoot::Ensure();
        engine::World* world = engine::World::Current();
        if (!root || !world) {
            TernGameLibs::GameLog::Error("Window " + name + " cannot open: no UI root");
            return false;
        }
        const std::string path = "UI/Window/" + name;
        auto& templates = *msWinTemplates;
        // A null entry counts as absent, so the template is loaded again rather than trusted from
        // the cache.
        if (!templates.count(name) || !templates[name]) {
            const engine::TemplateNode* node = world->Templates().Load(path);
            if (!node) {
                TernGameLibs::GameLog::Error("Window " + name + " cannot open: template " + path +
                                             " is missing");
                return false;
            }
            templates[name] = node;
            TernGameLibs::GameLog::Debug("Create Template Name " + name);
        }
        engine::GameObject* parent = mWindowStyle.Contains(WindowStyle::InRootLayer)
                                         ? root->RootLayer(CanvasLayer())
                                         : root->SafeLayer(CanvasLayer());
        if (!parent) {
            TernGameLibs::GameLog::Error("Window " + name + " cannot open: UI layer " +
                                         std::to_string(static_cast<int>(CanvasLayer())) + " is missing");
            return false;
        }
        engine::GameObject* go = world->Instantiate(path, &parent->GetTransform());
        if (!go) {
            TernGameLibs::GameLog::Error("Window " + name + " cannot open: template " + path +
                                         " did not build");
            return false;
        }
        go->SetName(name);
        // Set before OnOpen, because Control and WndObject need it there. The window joins
        // WindowManager after OnOpen, so its first Active call finds it already set up.
        mWndObject.Reset(go);
        OnOpen();
        engine::Camera* cam = root->MainUICamera();
        // Saved before the mask is narrowed below, since this is the value Close puts back.
        mCullingMask = cam ? cam->cullingMask : 0;
        if (mWindowStyle.Contains(WindowStyle::CullingMask)) {
            constexpr int kGuiLayer = 5;
            TernGameLibs::GameLog::Info("LayerMask GUI : = {0}", kGuiLayer);
            // Shifting 1 by 5 gives 32, a mask with just that layer's bit, so the UI camera draws
            // no other layer while the window is open.
            if (cam) cam->cullingMask = 1 << kGuiLayer;
        }
        IWindow* old = WindowManager::ActiveWindow();
        WindowManager::Add(this);
        Switch(old, WindowManager::ActiveWindow());
        return true;
    }

    // This world's instance: a new world opens its windows anew.
    static inline engine::WorldLocal<std::shared_ptr<T>> msInstance;
    uint64_t m_serial;
};

} // namespace TernGames
