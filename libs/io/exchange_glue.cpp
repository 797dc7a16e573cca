/*
 * Walks a tree of named, placed nodes and turns it into either exchange document labels or glTF
 * node texts, and puts the writers' errors into words. Both walks are recursive and pass each
 * node's index or label back up, so a parent can refer to its children. Labels live in the
 * document while glTF indices are positions in the shared `texts` list, so that list must not be
 * reordered between calls.
 */
#include "io/exchange_glue.hpp"

#include <charconv>

#include <fmt/format.h>

#include "kernel/exchange/xde_writer.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/posix/write_target.hpp"

namespace vx::io {

namespace {

// The format is picked by language at run time, hence fmt::runtime. `value` goes in as an
// argument, so braces in a part name are not read as placeholders.
ExchangeError write_error(std::string_view fr, std::string_view en, std::string_view value) {
  return exchange_error::Write{fmt::format(fmt::runtime(i18n::model(fr, en)), value)};
}

// The shortest decimal that reads back the same, never with an exponent.
std::string plain_number(double v) {
  // Fixed notation can be long: the largest double has 309 digits and the tiniest ones need over
  // 320 characters, so 400 holds them with the sign.
  char buf[400];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  if (ec != std::errc{}) return "0";
  return std::string(buf, end);
}

// Turns the row-ordered 3x4 placement into a column-ordered 4x4: the translation p[3], p[7], p[11]
// lands in m[12] to m[14], and the constant bottom row 0 0 0 1 in m[3], m[7], m[11], m[15].
std::string gltf_matrix(const NodePlacement& p) {
  const double m[16] = {p[0], p[4], p[8], 0, p[1], p[5], p[9], 0, p[2], p[6], p[10], 0, p[3], p[7], p[11], 1};
  std::string out;
  for (int i = 0; i < 16; ++i) out += (i ? "," : "") + plain_number(m[i]);
  return out;
}

}  // namespace

std::string exchange_error_text(const ExchangeError& error) {
  return std::visit(
      [](const auto& e) -> std::string {
        using T = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<T, exchange_error::Kernel>)
          return "OpenCASCADE : " + std::string(kernel::bridge::binding_error_text(e.error));
        else if constexpr (std::is_same_v<T, exchange_error::Write>)
          return fmt::format(fmt::runtime(i18n::model("ecriture impossible : {}", "cannot write: {}")), e.message);
        else if (!e.path.empty())
          return posix::write_error_text(e.path, e.error);
        else
          return e.error.message();
      },
      error);
}

std::expected<std::int32_t, ExchangeError> add_assembly_labels(kernel::exchange::VextrelXdeWriter& document,
                                                               std::span<const std::int32_t> part_labels,
                                                               const ExportNode& node) {
  if (const auto* part = std::get_if<export_node::PartNode>(&node.value)) {
    if (part->part >= part_labels.size())
      return std::unexpected(write_error("piece {} inconnue", "unknown part {}", std::to_string(part->part)));
    return part_labels[part->part];
  }
  const auto& assembly = std::get<export_node::AssemblyNode>(node.value);
  const std::int32_t label = document.add_assembly(assembly.name);
  if (label < 0) return std::unexpected(write_error("assemblage {}", "assembly {}", assembly.name));
  for (const ExportNode& child : assembly.children) {
    // The child is built before it is placed, since add_instance needs its label. Its placement is
    // applied here by the parent, so several leaves can share one part label at different
    // positions.
    auto child_label = add_assembly_labels(document, part_labels, child);
    if (!child_label) return child_label;
    const auto& [name, placement] = std::visit(
        [](const auto& c) { return std::pair<const std::string&, const NodePlacement&>(c.name, c.placement); },
        child.value);
    if (!document.add_instance(label, *child_label, placement, name))
      return std::unexpected(write_error("composant {}", "component {}", name));
  }
  return label;
}

std::string json_name_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '"')
      out += "\\\"";
    else if (c == '\\')
      out += "\\\\";
    else if (static_cast<unsigned char>(c) < 0x20)
      out += ' ';
    else
      out += c;
  }
  return out;
}

std::size_t write_gltf_node(const ExportNode& node, std::vector<std::string>& texts) {
  // The place is taken first, so that a parent always comes before its children.
  const std::size_t index = texts.size();
  texts.emplace_back();
  std::string text;
  if (const auto* part = std::get_if<export_node::PartNode>(&node.value)) {
    text = "{\"name\":\"" + json_name_text(part->name) + "\",\"mesh\":" + std::to_string(part->part) +
           ",\"matrix\":[" + gltf_matrix(part->placement) + "]}";
  } else {
    const auto& assembly = std::get<export_node::AssemblyNode>(node.value);
    std::string children;
    for (const ExportNode& child : assembly.children)
      children += (children.empty() ? "" : ",") + std::to_string(write_gltf_node(child, texts));
    text = "{\"name\":\"" + json_name_text(assembly.name) + "\",\"children\":[" + children + "],\"matrix\":[" +
           gltf_matrix(assembly.placement) + "]}";
  }
  // Stored by index because the recursive calls grow `texts` and may move its elements. With one
  // entry already there, an assembly of two parts takes 1, its parts 2 and 3, and its children
  // read "2,3".
  texts[index] = std::move(text);
  return index;
}

}  // namespace vx::io
