#pragma once
#include <map>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "game/ui/ECanvasLayer.h"

namespace engine {
class Camera;
class GameObject;
namespace ui {
class RectTransform;
}
} // namespace engine

namespace TernGames {

class UILangSwitcher;

// The UI root: the six layers (each a canvas with a "SafeArea" child), the UI camera and the event
// system. One per process; a second root destroys itself.
class UIRoot : public engine::Component {
public:
    static constexpr const char* kTemplate = "UI/UIRoot";

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnDestroy() override;

    static UIRoot* Instance() { return msInstance; }
    // The root, made from its template when there is none yet; null (logged) when that fails.
    static UIRoot* Ensure();

    engine::Camera* MainUICamera();
    engine::GameObject* MainCanvas() const { return mMainCanvas.Get(); }
    engine::ui::RectTransform* MainCanvasRts() const;
    const std::map<ECanvasLayer, engine::GameObject*>& AllUICanvas() const { return mAllUICanvas; }
    bool CommonComponentExists() const { return mCommonComponentExists; }
    // The layer's "SafeArea" child, and the layer itself; null when missing.
    engine::GameObject* SafeLayer(ECanvasLayer layer) const;
    engine::GameObject* RootLayer(ECanvasLayer layer) const;
    int LayerSortOrder(ECanvasLayer layer) const;
    void SetLayerSortOrder(ECanvasLayer layer, int order);

    void CreateCommonComponent();
    void DestroyCommonComponent() { mCommonComponentExists = false; }
    void PutOnCanvas(ECanvasLayer layer, engine::GameObject* go);
    UILangSwitcher* LangSwitcher() const { return mLangSwitcher.get(); }
    void AddMessageListener() {}
    void OpenDIYSearchWndDirect() {}
    void SetMainActivityWindow() {}

    bool isFirstLoading = true;

private:
    static inline UIRoot* msInstance = nullptr;
    engine::Ref<engine::Camera> mCamera;
    std::map<ECanvasLayer, engine::GameObject*> mAllUICanvas;
    engine::ObjectRef mSubWindowCanvas, mMainCanvas, mPopupCanvas, mMsgBoxCanvas, mGuideCanvas, mCommonCanvas;
    bool mCommonComponentExists = false;
    std::shared_ptr<UILangSwitcher> mLangSwitcher;
    bool m_rejected = false;
};

} // namespace TernGames
