#pragma once
// What the drawing, studio and simulation tools read and the drawing tools answer: sheet formats, drawing
// file formats, the search of built-in appearances by name, face-name lists, component paths, vectors,
// the sheet and view records, the status of a dimension's references and the sorted folder listing.
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "doc-model/records/appearance_records.hpp"
#include "doc-model/records/drawing_records.hpp"
#include "tools/args.hpp"

namespace vx::tools {

enum class DrawingFileFormat : std::uint8_t { Pdf, Dxf, Svg };

// Upper-cased, one of A4..A0; else "format de feuille inconnu : <WORD>".
Read<doc::SheetFormat> parse_sheet_format(std::string_view word);
// The `format` word when it is a string, else the extension of the path, else pdf.
Read<DrawingFileFormat> drawing_file_format(const Json& args, std::string_view path);
// A built-in appearance by its name in the language of the moment: exact in any case, else the only
// name it begins; else "apparence inconnue ou ambigue : <name> (<every name>)".
Read<doc::Appearance> find_appearance(std::string_view name);
std::string view_kind_name(const doc::ViewKind& kind);

Read<std::vector<std::string>> arg_face_names(const Json& args, std::string_view key);
// A list of component ids, or one id alone; absent gives an empty path.
Read<std::vector<doc::ComponentId>> arg_component_path(const Json& args, std::string_view key);
Read<std::optional<Vec3>> arg_vector3(const Json& args, std::string_view key);

// [width, height] in millimetres, landscape unless portrait.
std::array<double, 2> sheet_size_mm(doc::SheetFormat format, bool portrait);
Json drawing_view_json(const doc::DrawingView& view);
Json drawing_sheet_json(const doc::Sheet& sheet);

// The references the view projections resolved: true while the model element exists, false once gone.
using ResolvedReferences = std::map<std::string, bool, std::less<>>;
// "ok", "orphan" or "pending" (not resolved yet) per key.
std::vector<std::string> dimension_ref_statuses(const std::vector<std::string>& keys, const ResolvedReferences& table);


}  // namespace vx::tools

namespace vx::tools {

// The entry of feature_types for one descriptor: name, label, category, the example's kind and
// parameter names, and the example itself when asked for.
struct FeatureTypeDescriptor {
  std::string name;
  std::string label;
  std::string category;
  Json example;
};
Json feature_type_json(const FeatureTypeDescriptor& descriptor, bool with_example);

}  // namespace vx::tools
