#pragma once
// The texts of the tool dispatcher: its log line, its refusals and the answer of a tool whose handler
// this build does not have.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "tools/args.hpp"

namespace vx::tools {

inline constexpr std::size_t kLogArgumentBytes = 300;

// The text cut at the last character boundary not beyond `limit` bytes, with "..." when cut.
std::string cut_at_character(std::string text, std::size_t limit);
// "Pilotage : <tool> <arguments>" / "Remote control : ...", the arguments as compact JSON, cut.
std::string dispatch_log_line(std::string_view tool, const Json& args);
// The arguments object, read where it lies: null reads as {}, anything else but an object is refused.
Read<const Json*> checked_arguments(const Json& args);
// The first argument the tool's catalogue schema does not name, refused with the names it does name,
// the nearest in spelling first: "argument inconnu : distnace (arguments de extrude : distance, distance2, ...)". None
// for a tool the catalogue does not hold. English: "unknown argument: distnace (extrude takes: ...)".
std::optional<std::string> unknown_argument_error(std::string_view tool, const Json& args);
// The first argument outside the range the tool's catalogue schema declares for it (minimum, maximum,
// their exclusive forms; a whole number where the type is "integer"), refused with that range:
// "count : entier de 2 a 10 000 attendu, 2.5" / "count: a whole number from 2 to 10,000 expected, 2.5".
// An argument of another kind than its schema allows ("shape : texte attendu, 123"), a required
// argument given as null, or an argument with a declared range that is no number is refused alike; objects with their own properties are checked inside ("second.count"). None
// when every argument fits or the catalogue does not hold the tool.
std::optional<std::string> out_of_range_error(std::string_view tool, const Json& args);
// One value against a schema of that form, for the members a handler reads out of a record of its own.
std::optional<std::string> schema_range_error(const Json& schema, const Json& value, const std::string& name);
// A name, title, label or part property holding a control character (C0, DEL, C1), which no exported file
// could carry as it is: "name : caractere de controle non admis dans un nom, \"a\u0000b\"".
std::optional<std::string> control_character_error(const Json& args);
std::string busy_error();
std::string unknown_tool_error(std::string_view name);
std::string unavailable_tool_error(std::string_view name);

}  // namespace vx::tools
