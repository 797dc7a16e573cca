/*
 * Turns the optional width, height and passes arguments into a render size, filling gaps from the
 * document's settings and leaving the final limits to clamp_render_size.
 */
#include "raytrace/render_tool.hpp"

#include <limits>
#include <optional>

namespace vx::raytrace {

namespace {

std::optional<std::uint64_t> count_arg(const record::Json& args, const char* key) {
  if (!args.is_object()) return std::nullopt;
  auto it = args.find(key);
  if (it == args.end()) return std::nullopt;
  if (it->is_number_unsigned()) return it->get<std::uint64_t>();
  if (it->is_number_integer() && it->get<std::int64_t>() >= 0) return static_cast<std::uint64_t>(it->get<std::int64_t>());
  return std::nullopt;
}

}  // namespace

RenderSize render_tool_size(const record::Json& args, const doc::RenderSettings& settings) {
  auto w = count_arg(args, "width"), h = count_arg(args, "height"), p = count_arg(args, "passes");
  std::uint64_t width = settings.width, height = settings.height;
  if (w && h) {
    width = *w;
    height = *h;
  } else if (w) {
    width = *w;
    // Whole fours and the remainder are scaled apart: 1001 gives 250 * 3 + 1 * 3 / 4 = 750.
    height = *w / 4 * 3 + (*w % 4) * 3 / 4;  // w x 3 / 4 without overflow
  } else if (h) {
    height = *h;
    width = *h / 3 * 4 + (*h % 3) * 4 / 3;
  }
  std::uint64_t passes = p ? *p : settings.passes;
  // Capped before the narrowing cast, which would otherwise wrap: 4294967297 passes would become
  // 1.
  if (passes > std::numeric_limits<std::uint32_t>::max()) passes = std::numeric_limits<std::uint32_t>::max();
  return clamp_render_size(width, height, static_cast<std::uint32_t>(passes));
}

}  // namespace vx::raytrace
