#pragma once
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/render/ComponentList.h"

namespace engine {

enum class CameraClear { Sky, Color, Depth, Nothing };

struct Ray {
    glm::vec3 origin{0.f};
    glm::vec3 direction{0.f, 0.f, 1.f};
};

// A camera looking along its object's forward axis (engine axes: Y up, Z forward, X right). Cameras
// render in ascending depth; a disabled camera (component or object) renders nothing. Template fields:
//   "fieldOfView" vertical, degrees (60)     "nearClipPlane" (0.3)   "farClipPlane" (1000)
//   "depth" order among cameras (0)          "clearFlags" "sky" | "color" | "depth" | "nothing"
//   "backgroundColor" for "color"            "cullingMask" layer bits drawn (-1: all)
//   "viewport" [x, y, w, h] in 0..1 of the screen, origin bottom-left
//   "orthographic" and "orthographicSize" (half the view height in world units)
//
// Screen points are drawable pixels, origin bottom-left, with z the distance in world units in front of
// the camera: the same coordinates as engine::Input.
class Camera : public Component {
public:
    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    ~Camera() override;

    float fieldOfView = 60.f;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.f;
    float depth = 0.f;
    CameraClear clearFlags = CameraClear::Sky;
    glm::vec4 backgroundColor{0.05f, 0.04f, 0.12f, 1.f};
    int cullingMask = -1;
    glm::vec4 viewport{0.f, 0.f, 1.f, 1.f};
    bool orthographic = false;
    float orthographicSize = 5.f;

    // The screen this camera's pixel rect is taken from; the current screen size when never set.
    void SetTargetSize(int width, int height);
    glm::ivec2 TargetSize() const;
    // Pixel rect (x, y, width, height), origin bottom-left.
    glm::vec4 PixelRect() const;
    float Aspect() const;

    // Engine space to this camera's space, with +Z forward (no scale).
    glm::mat4 WorldToCameraMatrix() const;
    // OpenGL view space: the camera's space with Z flipped, so the camera looks down -Z.
    glm::mat4 ViewMatrix() const;
    // OpenGL clip space (right-handed view, depth -1..1).
    glm::mat4 ProjectionMatrix() const;
    glm::mat4 ViewProjectionMatrix() const { return ProjectionMatrix() * ViewMatrix(); }

    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
    glm::vec3 WorldToViewportPoint(const glm::vec3& world) const; // x, y in 0..1 of the viewport
    glm::vec3 ViewportToWorldPoint(const glm::vec3& viewportPoint) const;
    Ray ScreenPointToRay(const glm::vec2& screen) const;

    // The enabled camera tagged "MainCamera", else the enabled camera of lowest depth; null when none.
    static Camera* Main();
    // Enabled cameras in the order they render.
    static std::vector<Camera*> AllCameras();

    static CameraClear ClearFromName(const std::string& name, CameraClear fallback);

private:
    friend class ComponentList<Camera>;
    std::string m_clearName = "sky";
    glm::ivec2 m_target{0, 0};
    ListSlot m_listSlot;
};

} // namespace engine
