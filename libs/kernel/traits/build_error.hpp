#pragma once
// The error of every shape-building step, kernel-neutral, with its French/English display.
#include <cstdint>
#include <string>

namespace vx::kernel::traits {

// Tag order is part of the record: NothingToBuild 0 .. Cancelled 4, then NothingRemoved 5 (a cut that
// leaves its body as it was).
enum class BuildErrorKind : std::uint8_t { NothingToBuild, EmptySolid, Failed, Kernel, Cancelled, NothingRemoved };

struct BuildError {
  BuildErrorKind kind = BuildErrorKind::NothingToBuild;
  // Only Failed and Kernel carry a text; it is one half of a pair, chosen when the error was made.
  std::string text;

  static BuildError nothing_to_build() { return {BuildErrorKind::NothingToBuild, {}}; }
  static BuildError empty_solid() { return {BuildErrorKind::EmptySolid, {}}; }
  static BuildError failed(std::string text) { return {BuildErrorKind::Failed, std::move(text)}; }
  static BuildError kernel(std::string text) { return {BuildErrorKind::Kernel, std::move(text)}; }
  static BuildError cancelled() { return {BuildErrorKind::Cancelled, {}}; }
  static BuildError nothing_removed() { return {BuildErrorKind::NothingRemoved, {}}; }

  bool operator==(const BuildError&) const = default;
};

// Appends the display text of the error, in the model language of the moment, to the sink.
void build_error_text(const BuildError& error, std::string& sink);
// The same in the language asked, whatever the model language.
void build_error_text(const BuildError& error, std::string& sink, bool english);
std::string build_error_text(const BuildError& error);

}  // namespace vx::kernel::traits
