/*
 * Keeps the one UI root and gives access to its layers. Awake claims the static instance and
 * copies the canvas references into a map keyed by layer; the layer methods read that map, so they
 * find nothing until Awake has run. Ensure builds the root on demand, while the camera is looked
 * up at first use and the language switcher is made by CreateCommonComponent.
 */
#include "game/ui/UIRoot.h"

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "game/shell/GameLog.h"
#include "game/shell/Utils.h"
#include "game/ui/UILangSwitcher.h"

namespace TernGames {

using TernGameLibs::GameLog;

void UIRoot::Fields(engine::FieldVisitor& v) {
    v("isFirstLoading", isFirstLoading);
    v("mSubWindowCanvas", mSubWindowCanvas);
    v("mMainCanvas", mMainCanvas);
    v("mPopupCanvas", mPopupCanvas);
    v("mMsgBoxCanvas", mMsgBoxCanvas);
    v("mGuideCanvas", mGuideCanvas);
    v("mCommonCanvas", mCommonCanvas);
}

void UIRoot::Awake() {
    if (msInstance && msInstance != this) {
        GameLog::Warn("WindowsRoot has exist! Destorying self {0}", GetGameObject()->GetName());
        m_rejected = true;
        GetWorld().Destroy(GetGameObject());
        return;
    }
    msInstance = this;
    mAllUICanvas[ECanvasLayer::SubWindow] = mSubWindowCanvas.Get();
    mAllUICanvas[ECanvasLayer::Main] = mMainCanvas.Get();
    mAllUICanvas[ECanvasLayer::Common] = mCommonCanvas.Get();
    mAllUICanvas[ECanvasLayer::Popup] = mPopupCanvas.Get();
    mAllUICanvas[ECanvasLayer::MessageBox] = mMsgBoxCanvas.Get();
    mAllUICanvas[ECanvasLayer::Guide] = mGuideCanvas.Get();
    GameLog::Info("WindowsRoot Awake");
    // Comes last because it walks the map filled above; a null canvas or one without a scaler is
    // skipped.
    if (TernGameLibs::Utils::IsPad())
        for (auto& [layer, go] : mAllUICanvas)
            if (auto* s = go ? go->GetComponent<engine::ui::CanvasScaler>() : nullptr)
                s->matchWidthOrHeight = 1.f;
}

void UIRoot::OnDestroy() {
    // A rejected duplicate is destroyed while the real root lives on, so it must leave the
    // instance alone.
    if (!m_rejected && msInstance == this) msInstance = nullptr;
    mLangSwitcher.reset();
}

UIRoot* UIRoot::Ensure() {
    if (msInstance) return msInstance;
    engine::World* world = engine::World::Current();
    if (!world) return nullptr;
    engine::GameObject* go = world->Instantiate(kTemplate);
    // Relies on Instantiate having run Awake, which sets msInstance; a template without a UIRoot
    // on it leaves that null and counts as a failure.
    if (!go || !msInstance) {
        GameLog::Error(std::string("UIRoot: cannot make the UI root from ") + kTemplate);
        return nullptr;
    }
    world->DontDestroyOnLoad(go);
    return msInstance;
}

engine::Camera* UIRoot::MainUICamera() {
    // Searched on each call until a camera is found, and again once the found one is destroyed.
    if (!mCamera) {
        if (engine::GameObject* cam = GetGameObject()->FindChild("UICamera"))
            mCamera.Reset(cam->GetComponent<engine::Camera>());
    }
    if (!mCamera) GameLog::Error("UIRoot.MainUICamera is null.");
    return mCamera.Get();
}

engine::ui::RectTransform* UIRoot::MainCanvasRts() const {
    return mMainCanvas.Get() ? mMainCanvas.Get()->GetComponent<engine::ui::RectTransform>() : nullptr;
}

engine::GameObject* UIRoot::RootLayer(ECanvasLayer layer) const {
    // Uses find because operator[] would add an entry for a missing layer and is not allowed in a
    // const method.
    auto it = mAllUICanvas.find(layer);
    return it == mAllUICanvas.end() ? nullptr : it->second;
}

engine::GameObject* UIRoot::SafeLayer(ECanvasLayer layer) const {
    engine::GameObject* root = RootLayer(layer);
    return root ? root->FindChild("SafeArea") : nullptr;
}

int UIRoot::LayerSortOrder(ECanvasLayer layer) const {
    engine::GameObject* go = RootLayer(layer);
    auto* c = go ? go->GetComponent<engine::ui::Canvas>() : nullptr;
    // 0 also stands for a missing layer or canvas, so callers cannot tell that from a real order
    // of 0.
    return c ? c->sortingOrder : 0;
}

void UIRoot::SetLayerSortOrder(ECanvasLayer layer, int order) {
    engine::GameObject* go = RootLayer(layer);
    if (auto* c = go ? go->GetComponent<engine::ui::Canvas>() : nullptr) c->sortingOrder = order;
}

void UIRoot::CreateCommonComponent() {
    mCommonComponentExists = true;
    // DestroyCommonComponent just lowers the flag, so a later call here reuses the switcher. If
    // creation gave null, it is tried again.
    if (!mLangSwitcher) {
        mLangSwitcher = UIItem::Create<UILangSwitcher>(SafeLayer(ECanvasLayer::Guide));
        // A developer's switch: the cheat console shows it when asked.
        if (mLangSwitcher) mLangSwitcher->SetActive(false);
    }
}

void UIRoot::PutOnCanvas(ECanvasLayer layer, engine::GameObject* go) {
    engine::GameObject* parent = SafeLayer(layer);
    // A null object or a missing safe area leaves the object under its old parent.
    if (go && parent) go->GetTransform().SetParent(&parent->GetTransform(), false);
}

} // namespace TernGames
