/*
 * Turns a pair of GLSL sources into a linked program and uploads uniforms to it. Build runs both
 * stages through Compile, which first adapts the text to the platform, then links them and keeps
 * only the program. The Set overloads share one location cache filled on first use, and they write
 * to whichever program is current, so Use has to come first.
 */
#include "engine/gl/GlShader.h"

#include <string_view>
#include <vector>

#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Log.h"

namespace engine {
namespace {
// The shaders are written once, for GLSL 3.30 core. WebGL 2 takes GLSL ES 3.00, which reads the same
// bodies once the version line is swapped and the default precisions are given.
std::string ForThisContext(const char* source) {
    std::string text(source);
#ifdef __EMSCRIPTEN__
    constexpr std::string_view kDesktop = "#version 330 core";
    // Only a source that begins with exactly this text is rewritten; even a leading blank line
    // leaves it unchanged.
    if (text.compare(0, kDesktop.size(), kDesktop) == 0)
        text.replace(0, kDesktop.size(),
                     "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2D;");
#endif
    return text;
}

// Returns 0, which GL never gives a real shader, after logging the failure; otherwise the caller
// owns the shader.
GLuint Compile(const std::string& name, GLenum type, const char* original) {
    const std::string text = ForThisContext(original);
    const char* source = text.c_str();
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // At least one zeroed byte, so data() is a terminated string even when the driver reports
        // no log.
        std::vector<char> log(static_cast<size_t>(std::max(len, 1)));
        glGetShaderInfoLog(s, len, nullptr, log.data());
        Log::Error("shader " + name + (type == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
                   " does not compile: " + log.data());
        glDeleteShader(s);
        return 0;
    }
    return s;
}
} // namespace

GlShader::~GlShader() {
    if (m_program) glDeleteProgram(m_program);
}

bool GlShader::Build(const std::string& name, const char* vertexSource, const char* fragmentSource) {
    GLuint vs = Compile(name, GL_VERTEX_SHADER, vertexSource);
    GLuint fs = Compile(name, GL_FRAGMENT_SHADER, fragmentSource);
    // Tested after both compiles, so errors in both stages reach the log in one run.
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return false;
    }
    m_program = glCreateProgram();
    glAttachShader(m_program, vs);
    glAttachShader(m_program, fs);
    glLinkProgram(m_program);
    // An attached shader is only marked here; GL frees it together with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(m_program, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(m_program, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(static_cast<size_t>(std::max(len, 1)));
        glGetProgramInfoLog(m_program, len, nullptr, log.data());
        Log::Error("shader " + name + " does not link: " + log.data());
        glDeleteProgram(m_program);
        // Zero keeps the destructor from deleting the program again.
        m_program = 0;
        return false;
    }
    return true;
}

// A missing name is cached too, as -1, which glUniform calls ignore silently.
GLint GlShader::Location(const char* name) {
    auto it = m_locations.find(name);
    if (it != m_locations.end()) return it->second;
    GLint loc = glGetUniformLocation(m_program, name);
    m_locations.emplace(name, loc);
    return loc;
}

void GlShader::Set(const char* name, int v) {
    glUniform1i(Location(name), v);
}
void GlShader::Set(const char* name, float v) {
    glUniform1f(Location(name), v);
}
void GlShader::Set(const char* name, const glm::vec2& v) {
    glUniform2fv(Location(name), 1, glm::value_ptr(v));
}
void GlShader::Set(const char* name, const glm::vec3& v) {
    glUniform3fv(Location(name), 1, glm::value_ptr(v));
}
void GlShader::Set(const char* name, const glm::vec4& v) {
    glUniform4fv(Location(name), 1, glm::value_ptr(v));
}
void GlShader::Set(const char* name, const glm::mat4& v) {
    glUniformMatrix4fv(Location(name), 1, GL_FALSE, glm::value_ptr(v));
}

} // namespace engine
