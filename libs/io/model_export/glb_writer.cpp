/*
 * Builds a binary glTF file in memory, then hands the bytes to an atomic file write. Vertex and
 * index data are gathered in one binary buffer while JSON fragments describing them pile up in
 * parallel lists; the node tree is added last and everything is joined into one JSON text. The
 * entries refer to each other by position, so the order in which the lists are filled is part of
 * the format. Both chunks are padded before their lengths are written.
 */
#include <charconv>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "io/model_export/little_endian.hpp"
#include "io/model_export/model_writers.hpp"
#include "persist/atomic_write.hpp"

namespace vx::io {
namespace {

using little_endian::put_u32;

// The outer modulo makes an aligned size add nothing: 5 bytes get 3 more, 8 get none.
void pad_to_4(std::string& out, char fill) { out.append((4 - out.size() % 4) % 4, fill); }

// The shortest text that reads back as the same 32-bit float, so the validator's bounds check matches.
std::string float_text(float v) {
  // JSON has no infinity or NaN, so they become 0. This also covers a mesh without positions,
  // whose bounds stay at plus and minus infinity.
  if (!std::isfinite(v)) v = 0;
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc{} ? std::string(buf, end) : "0";
}

// glTF takes linear base colour factors while the mesh colours are sRGB: 0.5 becomes about 0.214.
double srgb_to_linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

std::string vec3_text(const std::array<float, 3>& v) {
  return "[" + float_text(v[0]) + "," + float_text(v[1]) + "," + float_text(v[2]) + "]";
}

template <class T>
void append_raw(std::string& bin, const std::vector<T>& values) {
  if (values.empty()) return;
  // Copies the elements' memory as it stands, so T must be trivially copyable and without padding:
  // a position is 12 bytes, an index 4.
  bin.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
}

std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) out += (out.empty() ? "" : ",") + item;
  return out;
}

}  // namespace

std::string glb_bytes(std::span<const ExportMesh> meshes, const ExportNode& hierarchy) {
  std::string bin;
  std::vector<std::string> views, accessors, mesh_texts, materials;
  auto add_view = [&](std::size_t offset, std::size_t length, int target) {
    views.push_back(
        fmt::format("{{\"buffer\":0,\"byteOffset\":{},\"byteLength\":{},\"target\":{}}}", offset, length, target));
  };
  for (std::size_t g = 0; g < meshes.size(); ++g) {
    const ExportMesh& mesh = meshes[g];
    std::array<float, 3> lo{}, hi{};
    for (int axis = 0; axis < 3; ++axis) {
      lo[axis] = std::numeric_limits<float>::infinity();
      hi[axis] = -std::numeric_limits<float>::infinity();
      for (const auto& p : mesh.positions) {
        // A NaN coordinate is left out so that it cannot disturb the minimum and maximum of the
        // others.
        if (std::isnan(p[axis])) continue;
        lo[axis] = std::min(lo[axis], p[axis]);
        hi[axis] = std::max(hi[axis], p[axis]);
      }
    }
    // Each offset is taken after the padding. With the present element sizes, all multiples of 4,
    // the padding adds nothing, but a narrower index type would need it.
    pad_to_4(bin, '\0');
    std::size_t offset = bin.size();
    append_raw(bin, mesh.positions);
    add_view(offset, bin.size() - offset, 34962);
    pad_to_4(bin, '\0');
    offset = bin.size();
    append_raw(bin, mesh.normals);
    add_view(offset, bin.size() - offset, 34962);
    pad_to_4(bin, '\0');
    offset = bin.size();
    append_raw(bin, mesh.triangles);
    add_view(offset, bin.size() - offset, 34963);

    // Each mesh pushes exactly three views and three accessors, even when its lists are empty, so
    // mesh 2 owns 6, 7 and 8 in both lists. Skipping one would shift the references of the meshes
    // after it. The single material per mesh has the mesh's own index.
    const std::size_t a = 3 * g;
    accessors.push_back(
        fmt::format("{{\"bufferView\":{},\"componentType\":5126,\"count\":{},\"type\":\"VEC3\",\"min\":{},\"max\":{}}}",
                    a, mesh.positions.size(), vec3_text(lo), vec3_text(hi)));
    accessors.push_back(fmt::format("{{\"bufferView\":{},\"componentType\":5126,\"count\":{},\"type\":\"VEC3\"}}",
                                    a + 1, mesh.normals.size()));
    accessors.push_back(fmt::format("{{\"bufferView\":{},\"componentType\":5125,\"count\":{},\"type\":\"SCALAR\"}}",
                                    a + 2, mesh.triangles.size()));
    const std::string name = json_name_text(mesh.name);
    mesh_texts.push_back(fmt::format(
        "{{\"name\":\"{}\",\"primitives\":[{{\"attributes\":{{\"POSITION\":{},\"NORMAL\":{}}},\"indices\":{},"
        "\"material\":{}}}]}}",
        name, a, a + 1, a + 2, g));
    materials.push_back(fmt::format(
        "{{\"name\":\"{}\",\"pbrMetallicRoughness\":{{\"baseColorFactor\":[{:.5f},{:.5f},{:.5f},1.0],"
        "\"metallicFactor\":0.0,\"roughnessFactor\":0.6}},\"doubleSided\":true}}",
        name, srgb_to_linear(mesh.colour[0]), srgb_to_linear(mesh.colour[1]), srgb_to_linear(mesh.colour[2])));
  }

  // Slot 0 is kept for the root that the scene points to, so the hierarchy starts at 1. The root
  // is filled in once `top` is known; its matrix takes (10, 20, 30) mm to (0.01, 0.03, -0.02) m.
  std::vector<std::string> nodes(1);
  const std::size_t top = write_gltf_node(hierarchy, nodes);
  // glTF is in metres with +Y up: the root scales millimetres to metres and turns the model's +Z up
  // to +Y (x, y, z) -> (x, z, -y). The matrix is stored column by column.
  nodes[0] = fmt::format(
      "{{\"name\":\"Vextrel (mm)\",\"matrix\":[0.001,0,0,0,0,0,-0.001,0,0,0.001,0,0,0,0,0,1],\"children\":[{}]}}",
      top);
  // This has to precede the JSON, which states the buffer's length; the chunk header below repeats
  // the same size.
  pad_to_4(bin, '\0');

  std::string json = fmt::format(
      "{{\"asset\":{{\"version\":\"2.0\",\"generator\":\"Vextrel\"}},\"scene\":0,\"scenes\":[{{\"nodes\":[0]}}],"
      "\"nodes\":[{}],\"meshes\":[{}],\"materials\":[{}],\"accessors\":[{}],\"bufferViews\":[{}],"
      "\"buffers\":[{{\"byteLength\":{}}}]}}",
      joined(nodes), joined(mesh_texts), joined(materials), joined(accessors), joined(views), bin.size());
  // Spaces are legal JSON whitespace, so the padding leaves the text parseable. It must be done
  // before the size is written.
  pad_to_4(json, ' ');

  std::string out;
  out.reserve(28 + json.size() + bin.size());
  out += "glTF";
  put_u32(out, 2);
  // The total counts the 12-byte file header and two 8-byte chunk headers: 400 bytes of JSON and
  // 72 of data give 500. The 28 reserved above is the same sum.
  put_u32(out, static_cast<std::uint32_t>(12 + 8 + json.size() + 8 + bin.size()));
  put_u32(out, static_cast<std::uint32_t>(json.size()));
  out += "JSON";
  out += json;
  put_u32(out, static_cast<std::uint32_t>(bin.size()));
  // The length is given because the tag ends in a zero byte, which appending the literal as a C
  // string would drop.
  out.append("BIN\0", 4);
  out += bin;
  return out;
}

std::expected<void, ExchangeError> write_glb_file(const std::filesystem::path& path, std::span<const ExportMesh> meshes,
                                                  const ExportNode& hierarchy) {
  auto written = persist::write_file_atomically(glb_bytes(meshes, hierarchy), path);
  if (!written) return std::unexpected(exchange_error::Io{written.error(), path.string()});
  return {};
}

}  // namespace vx::io
