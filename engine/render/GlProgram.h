#pragma once

#include <string>
#include <string_view>

namespace engine {

// A linked GL shader program. Sources are bodies without a #version line: the line for desktop
// GL 3.3 core is put in front, and the bodies keep to what GLES 3.0 accepts too (explicit
// attribute and output locations, precision statements, no fixed-function state).
class GlProgram {
 public:
  // Compiles and links; an invalid program and an error line naming `name` on failure.
  GlProgram(std::string name, std::string_view vertexBody, std::string_view fragmentBody);
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;
  ~GlProgram();

  // The first line of every shader compiled from now on: "#version 330 core" (the default) or
  // "#version 300 es" (GLES 3; Mesa's desktop contexts accept it too, which tests use to keep
  // the bodies compatible).
  static void SetVersionLine(std::string line);
  static const std::string& VersionLine();

  bool IsValid() const { return m_program != 0; }
  unsigned int Id() const { return m_program; }
  int Uniform(const char* uniformName) const;
  void Use() const;

 private:
  std::string m_name;
  unsigned int m_program = 0;
};

}  // namespace engine
