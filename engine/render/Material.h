#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

enum class ShaderKind { Lit, Unlit, Additive };

// A shader kind with named colour and float properties. The shaders read:
//   lit       "_Color" (albedo, default white), "_EmissionColor" (added, default black); directional
//             light, soft ambient and distance fog
//   unlit     "_Color" x "_TintColor" plus "_EmissionColor", fogged
//   additive  "_TintColor" x "_Color", added to what is behind, fading out in fog
// Any other property ("_Offset", "_Glossiness", ...) is kept for game code to read and write.
// "transparent" blends lit and unlit by alpha and skips depth writes.
//
// Asset files: assets/Materials/<name>.json, for example
//   {"shader": "lit", "_Color": [0.95, 0.35, 0.55], "_EmissionColor": [0.3, 0.05, 0.1], "_Glossiness": 0.4}
// Lists of 3 or 4 numbers are colours, single numbers floats.
class Material {
public:
    explicit Material(std::string name = "Material", ShaderKind shader = ShaderKind::Lit);

    const std::string& Name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    ShaderKind Shader() const { return m_shader; }
    void SetShader(ShaderKind shader) { m_shader = shader; }
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool on) { m_transparent = on; }

    bool HasProperty(std::string_view name) const;
    // Transparent black (and no log line) for a colour the material does not have.
    glm::vec4 GetColor(std::string_view name) const;
    void SetColor(std::string_view name, const glm::vec4& value);
    float GetFloat(std::string_view name) const; // 0 when absent
    void SetFloat(std::string_view name, float value);
    // Shortcuts for "_Color".
    glm::vec4 GetColor() const { return GetColor("_Color"); }
    void SetColor(const glm::vec4& value) { SetColor("_Color", value); }

    // The colours as the shaders see them, with defaults for the missing ones.
    glm::vec4 Albedo() const { return m_hasColor ? m_color : glm::vec4(1.f); }
    glm::vec4 Emission() const { return m_hasEmission ? m_emission : glm::vec4(0.f, 0.f, 0.f, 1.f); }
    glm::vec4 Tint() const { return m_hasTint ? m_tint : glm::vec4(1.f); }

    // Empty, with a log line naming the material, when the text is not a material description.
    static std::optional<Material> FromJson(std::string_view text, const std::string& name);
    static std::optional<ShaderKind> ShaderFromName(std::string_view name);

private:
    std::string m_name;
    ShaderKind m_shader;
    bool m_transparent = false;
    // The three colours the shaders use sit in fixed slots: the renderer reads them every frame.
    glm::vec4 m_color{1.f}, m_emission{0.f}, m_tint{1.f};
    bool m_hasColor = false, m_hasEmission = false, m_hasTint = false;
    std::vector<std::pair<std::string, glm::vec4>> m_colors;
    std::vector<std::pair<std::string, float>> m_floats;
};

} // namespace engine
