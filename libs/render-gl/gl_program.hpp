#pragma once

// Shader programs for the GLSL 330 passes, shared by the mesh renderer and the Realistic frame.
// Internal to render-gl: no GL header here, GL names are plain unsigned integers.

#include <expected>
#include <initializer_list>
#include <span>
#include <string>
#include <utility>

namespace vx::render_gl {

// A uniform block's name and the binding point it is given after linking (GLSL 330 has no binding
// layout), or a sampler's name and its texture unit.
using NamedSlot = std::pair<const char*, unsigned>;

// Compiles both stages (each a list of texts after "#version 330 core") and links them; blocks and
// samplers the program lacks are skipped. Failures are "<label> : <compiler or linker log>".
std::expected<unsigned, std::string> link_program(const char* label, std::initializer_list<const char*> vertex,
                                                  std::initializer_list<const char*> fragment,
                                                  std::span<const NamedSlot> blocks,
                                                  std::span<const NamedSlot> samplers = {});

}  // namespace vx::render_gl
