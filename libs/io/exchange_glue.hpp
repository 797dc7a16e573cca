#pragma once
// What the model-file export jobs hand the io unit: a tree of named, placed parts and assemblies, as
// assembly labels of the STEP/IGES exchange document or as glTF node entries; and the error of the
// io unit's model writers.
#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

#include "kernel/bridge/binding_error.hpp"

namespace vx::kernel::exchange {
class VextrelXdeWriter;
}

namespace vx::io {

// r00 r01 r02 t0 / r10 r11 r12 t1 / r20 r21 r22 t2, millimetres: the node in its parent.
using NodePlacement = std::array<double, 12>;

struct ExportNode;
namespace export_node {
struct PartNode {
  std::string name;
  std::uint64_t part = 0;  // STEP/IGES: position among the part labels; glTF: the mesh
  NodePlacement placement{};
};
struct AssemblyNode {
  std::string name;
  std::vector<ExportNode> children;
  NodePlacement placement{};
};
}  // namespace export_node
struct ExportNode {
  std::variant<export_node::PartNode, export_node::AssemblyNode> value;
};

namespace exchange_error {
struct Kernel {
  kernel::bridge::BindingError error;
};
struct Write {
  std::string message;
};
struct Io {
  std::error_code error;
  std::string path = {};  // the file written, named in the text when known
};
}  // namespace exchange_error
using ExchangeError = std::variant<exchange_error::Kernel, exchange_error::Write, exchange_error::Io>;

// "OpenCASCADE : {}", "ecriture impossible : {}" / "cannot write: {}", or a write failure told with its
// path in the user's language (posix::write_error_text; the system's text alone without a path).
std::string exchange_error_text(const ExchangeError& error);

// The label of the node in the exchange document: a part's own label, or a new assembly holding its
// children as placed components. The first failure is returned; labels made before it stay.
std::expected<std::int32_t, ExchangeError> add_assembly_labels(kernel::exchange::VextrelXdeWriter& document,
                                                               std::span<const std::int32_t> part_labels,
                                                               const ExportNode& node);

// Appends the node's glTF "nodes" entry (and its children's, after it) and returns its index.
std::size_t write_gltf_node(const ExportNode& node, std::vector<std::string>& texts);

// Quote and backslash escaped, every control character a space.
std::string json_name_text(std::string_view text);

}  // namespace vx::io
