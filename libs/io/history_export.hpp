#pragma once
// The history script export as the export command and the control tool run it: prepare the part's
// last evaluation, write the chosen script, and say how it went in the words of the status line.
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "doc-model/document/document.hpp"
#include "io/cad_export/cad_export_prepare.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::io {

enum class ExportStatusKind { Ok, Warn, Critical };

struct CadScriptExportOutcome {
  ExportStatusKind kind = ExportStatusKind::Ok;
  i18n::TextPair text;
  bool operator==(const CadScriptExportOutcome&) const = default;
};

// `evaluation` is the part's last evaluation once the running rebuild has finished; null when the part
// was never evaluated, which writes nothing.
CadScriptExportOutcome export_history_script(const doc::Document& document, std::size_t part,
                                             const CadEvaluation* evaluation, bool solidworks,
                                             const std::filesystem::path& path);

// The `target` argument of the export tool: "solidworks" for the macro, "fusion360" or "fusion" (also
// when absent) for the script; any other text is refused with "cible inconnue : {}".
std::expected<bool, std::string> cad_script_target(const std::string* target);

}  // namespace vx::io
