/*
 * Turns a camera's pose and lens fields into matrices, and converts points between world, viewport
 * and pixels in both directions. TargetSize feeds PixelRect, which feeds Aspect and through it the
 * projection, so drawing and picking share one shape. The way back to world space is worked out
 * from the field of view instead of a matrix inverse, so a change to the projection has to be made
 * in ViewportToWorldPoint too. Enabling and disabling maintain the shared list that AllCameras
 * filters and sorts.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/device/Screen.h"
#include "engine/render/ComponentList.h"

namespace engine {

void Camera::Fields(FieldVisitor& v) {
    v("fieldOfView", fieldOfView);
    v("nearClipPlane", nearClipPlane);
    v("farClipPlane", farClipPlane);
    v("depth", depth);
    if (v.GetMode() == FieldVisitor::Mode::Write) {
        // The visitor handles the enum as text, so the name is filled in before the visit when
        // writing and decoded after it when reading. The array order must match the enumerators of
        // CameraClear.
        const char* names[] = {"sky", "color", "depth", "nothing"};
        m_clearName = names[static_cast<int>(clearFlags)];
    }
    v("clearFlags", m_clearName);
    // An unknown name leaves clearFlags as it was.
    if (v.GetMode() == FieldVisitor::Mode::Read) clearFlags = ClearFromName(m_clearName, clearFlags);
    v("backgroundColor", backgroundColor);
    v("cullingMask", cullingMask);
    v("viewport", viewport);
    v("orthographic", orthographic);
    v("orthographicSize", orthographicSize);
}

CameraClear Camera::ClearFromName(const std::string& name, CameraClear fallback) {
    if (name == "sky") return CameraClear::Sky;
    if (name == "color") return CameraClear::Color;
    if (name == "depth") return CameraClear::Depth;
    if (name == "nothing") return CameraClear::Nothing;
    return fallback;
}

void Camera::OnEnable() {
    ComponentList<Camera>::Instance().Add(this);
}

Camera::~Camera() {
    ComponentList<Camera>::Instance().Remove(this);
}

void Camera::OnDisable() {
    ComponentList<Camera>::Instance().Remove(this);
}

void Camera::SetTargetSize(int width, int height) {
    m_target = {width, height};
}

glm::ivec2 Camera::TargetSize() const {
    if (m_target.x > 0 && m_target.y > 0) return m_target;
    // At least one pixel each way, even while the screen reports zero.
    return {std::max(1, Screen::Width()), std::max(1, Screen::Height())};
}

glm::vec4 Camera::PixelRect() const {
    glm::vec2 size = TargetSize();
    // A viewport of (0.5, 0, 0.5, 1) on 1920x1080 gives (960, 0, 960, 1080). The one-pixel minimum
    // keeps Aspect from dividing by zero.
    return {viewport.x * size.x, viewport.y * size.y, std::max(1.f, viewport.z * size.x),
            std::max(1.f, viewport.w * size.y)};
}

float Camera::Aspect() const {
    glm::vec4 r = PixelRect();
    return r.z / r.w;
}

glm::mat4 Camera::WorldToCameraMatrix() const {
    const Transform& t = GetTransform();
    // Built from position and rotation alone, so a scaled object does not stretch the view.
    glm::mat4 pose = glm::translate(glm::mat4(1.f), t.GetPosition()) * glm::mat4_cast(t.GetRotation());
    return glm::inverse(pose);
}

glm::mat4 Camera::ViewMatrix() const {
    return glm::scale(glm::mat4(1.f), glm::vec3(1.f, 1.f, -1.f)) * WorldToCameraMatrix();
}

glm::mat4 Camera::ProjectionMatrix() const {
    const float nearZ = std::max(nearClipPlane, 1e-4f);
    // Moves a far plane that lies at or before the near one just past it, because both projections
    // divide by the difference.
    const float farZ = std::max(farClipPlane, nearZ + 1e-3f);
    if (orthographic) {
        float h = orthographicSize, w = h * Aspect();
        return glm::ortho(-w, w, -h, h, nearZ, farZ);
    }
    return glm::perspective(glm::radians(std::clamp(fieldOfView, 1.f, 179.f)), Aspect(), nearZ, farZ);
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
    glm::vec4 clip = ViewProjectionMatrix() * glm::vec4(world, 1.f);
    // Taken from camera space, not from clip depth, so that z is in world units and can be passed
    // back to ViewportToWorldPoint. It is negative behind the camera.
    float dist = glm::vec3(WorldToCameraMatrix() * glm::vec4(world, 1.f)).z;
    // In perspective, w is zero for a point level with the camera, and the substitute avoids that
    // division.
    float w = std::abs(clip.w) > 1e-12f ? clip.w : 1e-12f;
    return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, dist};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    glm::vec3 v = WorldToViewportPoint(world);
    glm::vec4 r = PixelRect();
    return {r.x + v.x * r.z, r.y + v.y * r.w, v.z};
}

glm::vec3 Camera::ViewportToWorldPoint(const glm::vec3& p) const {
    const float nx = p.x * 2.f - 1.f, ny = p.y * 2.f - 1.f;
    glm::vec3 local;
    if (orthographic) {
        local = {nx * orthographicSize * Aspect(), ny * orthographicSize, p.z};
    } else {
        // Half the view height at distance 1. For 60 degrees it is about 0.577, so at p.z = 10 the
        // top edge lies 5.77 units above the centre. The clamp must match the one in
        // ProjectionMatrix.
        const float t = std::tan(glm::radians(std::clamp(fieldOfView, 1.f, 179.f)) * 0.5f);
        local = {nx * t * Aspect() * p.z, ny * t * p.z, p.z};
    }
    const Transform& tr = GetTransform();
    return tr.GetPosition() + tr.GetRotation() * local;
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
    glm::vec4 r = PixelRect();
    // Undoes the last step of WorldToScreenPoint: with a rect starting at 960 and 960 wide, screen
    // x 1440 becomes 0.5.
    return ViewportToWorldPoint({(screen.x - r.x) / r.z, (screen.y - r.y) / r.w, screen.z});
}

Ray Camera::ScreenPointToRay(const glm::vec2& screen) const {
    glm::vec3 a = ScreenToWorldPoint({screen, std::max(nearClipPlane, 1e-4f)});
    // A second point under the same pixel, one unit deeper, gives the direction. This serves both
    // projections: orthographic rays come out parallel with differing origins.
    glm::vec3 b = ScreenToWorldPoint({screen, std::max(nearClipPlane, 1e-4f) + 1.f});
    return {a, glm::normalize(b - a)};
}

std::vector<Camera*> Camera::AllCameras() {
    // A copy, because erasing or sorting the shared list itself would break the slot numbers its
    // components hold.
    std::vector<Camera*> out = ComponentList<Camera>::Instance().Items();
    World* current = World::Current();
    std::erase_if(out, [&](Camera* c) { return current && &c->GetWorld() != current; });
    // Stable, so cameras of equal depth keep their list order.
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return out;
}

Camera* Camera::Main() {
    auto all = AllCameras();
    // The list is already sorted, so among several tagged cameras the one of lowest depth wins.
    for (Camera* c : all)
        if (c->GetGameObject()->CompareTag("MainCamera")) return c;
    return all.empty() ? nullptr : all.front();
}

} // namespace engine
