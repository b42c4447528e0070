/*
 * Stores a material's named colours and floats and builds materials from JSON text. The three
 * colours the shaders use have their own members, each with a flag telling whether it was set;
 * other names go into small lists searched from the front. FromJson feeds what it reads through
 * the same setters as game code, so both fill the same storage.
 */
#include "engine/render/Material.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace engine {

Material::Material(std::string name, ShaderKind shader) : m_name(std::move(name)), m_shader(shader) {}

bool Material::HasProperty(std::string_view name) const {
    // The flag decides, not the value: a colour explicitly set to its default still counts as
    // present.
    if (name == "_Color") return m_hasColor;
    if (name == "_EmissionColor") return m_hasEmission;
    if (name == "_TintColor") return m_hasTint;
    for (auto& [n, v] : m_colors)
        if (n == name) return true;
    for (auto& [n, v] : m_floats)
        if (n == name) return true;
    return false;
}

glm::vec4 Material::GetColor(std::string_view name) const {
    // A missing colour reads as transparent black here, while Albedo() and Tint() give white for
    // the same gap.
    if (name == "_Color") return m_hasColor ? m_color : glm::vec4(0.f);
    if (name == "_EmissionColor") return m_hasEmission ? m_emission : glm::vec4(0.f);
    if (name == "_TintColor") return m_hasTint ? m_tint : glm::vec4(0.f);
    for (auto& [n, v] : m_colors)
        if (n == name) return v;
    return glm::vec4(0.f);
}

void Material::SetColor(std::string_view name, const glm::vec4& value) {
    if (name == "_Color") {
        m_color = value;
        m_hasColor = true;
        return;
    }
    if (name == "_EmissionColor") {
        m_emission = value;
        m_hasEmission = true;
        return;
    }
    if (name == "_TintColor") {
        m_tint = value;
        m_hasTint = true;
        return;
    }
    // Overwriting a match keeps each name in the list once, which matters because lookups stop at
    // the first hit.
    for (auto& [n, v] : m_colors)
        if (n == name) {
            v = value;
            return;
        }
    m_colors.emplace_back(std::string(name), value);
}

float Material::GetFloat(std::string_view name) const {
    for (auto& [n, v] : m_floats)
        if (n == name) return v;
    return 0.f;
}

void Material::SetFloat(std::string_view name, float value) {
    // Floats have a list of their own, so one name can hold a colour and a float at the same time.
    for (auto& [n, v] : m_floats)
        if (n == name) {
            v = value;
            return;
        }
    m_floats.emplace_back(std::string(name), value);
}

std::optional<ShaderKind> Material::ShaderFromName(std::string_view name) {
    if (name == "lit") return ShaderKind::Lit;
    if (name == "unlit") return ShaderKind::Unlit;
    if (name == "additive") return ShaderKind::Additive;
    return std::nullopt;
}

std::optional<Material> Material::FromJson(std::string_view text, const std::string& name) {
    // The false turns exceptions off; malformed text comes back as a discarded value, caught by
    // the next check.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        Log::Error("material " + name + ": not a JSON object");
        return std::nullopt;
    }
    // Starts out lit, which is what remains if the shader entry is absent or unknown.
    Material m(name);
    for (auto& [key, value] : j.items()) {
        if (key == "shader") {
            auto kind = value.is_string() ? ShaderFromName(value.get<std::string>()) : std::nullopt;
            if (kind)
                m.SetShader(*kind);
            else
                Log::Warn("material " + name + ": unknown shader " + value.dump() + "; lit is used");
        } else if (key == "transparent") {
            // A value that is not true or false is ignored without a log line.
            if (value.is_boolean()) m.SetTransparent(value.get<bool>());
        } else if (value.is_number()) {
            m.SetFloat(key, value.get<float>());
        } else if (value.is_array() && (value.size() == 3 || value.size() == 4)) {
            // Starting from ones gives a list of three an alpha of 1: [0.95, 0.35, 0.55] becomes
            // (0.95, 0.35, 0.55, 1).
            glm::vec4 c(1.f);
            bool ok = true;
            for (size_t i = 0; i < value.size(); ++i) {
                if (!value[i].is_number())
                    ok = false;
                else
                    c[static_cast<int>(i)] = value[i].get<float>();
            }
            // One element that is not a number drops the whole property, so no half-read colour is
            // stored; the rest of the material still loads.
            if (ok)
                m.SetColor(key, c);
            else
                Log::Warn("material " + name + ": property " + key + " is not a colour");
        } else {
            Log::Warn("material " + name + ": property " + key + " is neither a colour nor a number");
        }
    }
    return m;
}

} // namespace engine
