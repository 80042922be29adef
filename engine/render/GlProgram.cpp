/*
 * Builds a program from two shader bodies, each compiled behind a version line that all programs
 * share. A failure at either stage or at linking is logged and leaves the id at 0, which the other
 * methods accept. The version line is read at compile time, so changing it does not touch programs
 * already built.
 */
#include "engine/render/GlProgram.h"

#include <vector>

#include <epoxy/gl.h>

#include "engine/log/Log.h"

namespace engine {
namespace {

std::string& CurrentVersionLine() {
  static std::string line = "#version 330 core";
  return line;
}

GLuint Compile(const std::string& name, GLenum stage, std::string_view body) {
  const std::string source = CurrentVersionLine() + "\n" + std::string(body);
  GLuint shader = glCreateShader(stage);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok) return shader;
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  // At least one zeroed byte, so that an empty log still reads as a terminated string.
  std::vector<char> log(static_cast<std::size_t>(std::max(length, 1)));
  glGetShaderInfoLog(shader, length, nullptr, log.data());
  Log::Error("Shader " + name + (stage == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
             " does not compile: " + log.data());
  glDeleteShader(shader);
  return 0;
}

}  // namespace

void GlProgram::SetVersionLine(std::string line) { CurrentVersionLine() = std::move(line); }
const std::string& GlProgram::VersionLine() { return CurrentVersionLine(); }

GlProgram::GlProgram(std::string name, std::string_view vertexBody, std::string_view fragmentBody)
    : m_name(std::move(name)) {
  // Both stages are compiled even if the first fails, so one run reports the errors of both.
  const GLuint vertex = Compile(m_name, GL_VERTEX_SHADER, vertexBody);
  const GLuint fragment = Compile(m_name, GL_FRAGMENT_SHADER, fragmentBody);
  if (vertex && fragment) {
    m_program = glCreateProgram();
    glAttachShader(m_program, vertex);
    glAttachShader(m_program, fragment);
    glLinkProgram(m_program);
    GLint ok = GL_FALSE;
    glGetProgramiv(m_program, GL_LINK_STATUS, &ok);
    if (!ok) {
      char log[1024] = {};
      glGetProgramInfoLog(m_program, sizeof log, nullptr, log);
      Log::Error("Shader " + m_name + " does not link: " + log);
      glDeleteProgram(m_program);
      m_program = 0;
    }
  }
  // A shader attached to a live program is only marked here; GL frees it along with the program.
  if (vertex) glDeleteShader(vertex);
  if (fragment) glDeleteShader(fragment);
}

GlProgram::~GlProgram() {
  if (m_program) glDeleteProgram(m_program);
}

int GlProgram::Uniform(const char* uniformName) const {
  // GL ignores uniform writes to location -1, so a missing name needs no check by the caller.
  return m_program ? glGetUniformLocation(m_program, uniformName) : -1;
}

void GlProgram::Use() const { glUseProgram(m_program); }

}  // namespace engine
