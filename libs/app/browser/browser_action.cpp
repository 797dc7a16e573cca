/*
 * Turns browser actions into one-line text of the form Word(payload), compares tree rows and tells
 * which actions belong in the log. action_text joins the word, looked up by variant index, with
 * the payload, which is built by type from the small formatters for bodies, planes, paths and tree
 * items. All of it is free of state.
 */
#include "app/browser/browser_action.hpp"

#include <array>

#include <fmt/format.h>

namespace vx::app {
namespace {

namespace ba = browser_action;

// Must follow the order of BrowserAction's alternatives: index 4 reads "Select". Too many words
// fail to compile, but too few leave empty words at the end, and a swapped pair goes unnoticed.
constexpr std::array<std::string_view, std::variant_size_v<BrowserAction>> kWords = {
    "Flip",         "StartRename",  "CommitRename",  "CancelRename",  "Select",      "SelectSolid",
    "ToggleSolid",  "SelectSurface", "RemoveSurface", "ToggleSurface", "RemoveBody",  "CombineFrom",
    "BodyColor",    "Coloring",     "Edit",          "SketchOn",      "SketchOnBase", "ChoosePlane",
    "ToggleFeature", "ToggleBody",  "ToggleAxes",    "TogglePlane",   "Suppress",    "Delete",
    "Parameters",   "OpenPart",     "SelectPath",    "Revealed",      "RevealedBody", "ToggleComponent",
    "ChooseAxis"};

std::string body_text(const doc::BodyId& b) { return fmt::format("{}:{}", b.feature.value, b.index); }

std::string plane_text(doc::BasePlane p) {
  switch (p) {
    case doc::BasePlane::XY: return "XY";
    case doc::BasePlane::XZ: return "XZ";
    case doc::BasePlane::YZ: return "YZ";
  }
  return "XY";
}

// Ids 4, 7 and 2 give "4.7.2"; an empty path gives an empty text.
std::string path_text(const std::vector<doc::ComponentId>& path) {
  std::string out;
  for (std::size_t i = 0; i < path.size(); ++i) out += fmt::format("{}{}", i ? "." : "", path[i].value);
  return out;
}

// Writes the kind as its number and all five fields, including those that same_row ignores for
// that kind.
std::string item_text(const TreeItem& i) {
  return fmt::format("{} {} {} {} {}", static_cast<int>(i.kind), i.id, i.index, i.key, i.sub);
}

// Actions without a branch, such as CancelRename, fall to the last else and print empty
// parentheses. A new action compiles without a branch, so its fields stay out of the text until
// one is added.
std::string payload(const BrowserAction& action) {
  return std::visit(
      [](const auto& a) -> std::string {
        using A = std::decay_t<decltype(a)>;
        // if constexpr drops the branches that do not match, so a.row has to exist only in Flip.
        if constexpr (std::is_same_v<A, ba::Flip>) return a.row;
        else if constexpr (std::is_same_v<A, ba::StartRename>) return fmt::format("\"{}\", {}", a.name, item_text(a.item));
        else if constexpr (std::is_same_v<A, ba::Select> || std::is_same_v<A, ba::Edit> ||
                           std::is_same_v<A, ba::SketchOn> || std::is_same_v<A, ba::Suppress> ||
                           std::is_same_v<A, ba::Delete>)
          return std::to_string(a.feature.value);
        else if constexpr (std::is_same_v<A, ba::SelectSolid> || std::is_same_v<A, ba::RemoveBody> ||
                           std::is_same_v<A, ba::CombineFrom>)
          return body_text(a.body);
        else if constexpr (std::is_same_v<A, ba::ToggleSolid>) return fmt::format("{}, {}", a.part, body_text(a.body));
        else if constexpr (std::is_same_v<A, ba::SelectSurface> || std::is_same_v<A, ba::RemoveSurface>)
          return std::to_string(a.key);
        else if constexpr (std::is_same_v<A, ba::ToggleSurface>) return fmt::format("{}, {}", a.part, a.key);
        else if constexpr (std::is_same_v<A, ba::BodyColor>) {
          const std::string target = std::visit(
              [](const auto& t) {
                // Tells the targets apart by shape: a value with a feature member is a body, as in
                // "body 12:0"; another is printed as a surface key, as in "surface 5".
                if constexpr (requires { t.value.feature; }) return "body " + body_text(t.value);
                else return fmt::format("surface {}", t.value);
              },
              a.target);
          const std::string colour =
              a.color ? fmt::format("{} {} {}", (*a.color)[0], (*a.color)[1], (*a.color)[2]) : "none";
          // A body with no colour and no merge gives "body 12:0, none, new".
          return fmt::format("{}, {}, {}", target, colour, a.merge ? "merge" : "new");
        } else if constexpr (std::is_same_v<A, ba::SketchOnBase> || std::is_same_v<A, ba::ChoosePlane> ||
                             std::is_same_v<A, ba::TogglePlane>)
          return plane_text(a.plane);
        else if constexpr (std::is_same_v<A, ba::ChooseAxis>)
          return a.axis == doc::BaseAxis::X ? "X" : a.axis == doc::BaseAxis::Y ? "Y" : "Z";
        else if constexpr (std::is_same_v<A, ba::ToggleFeature>) return fmt::format("{}, {}", a.part, a.feature.value);
        else if constexpr (std::is_same_v<A, ba::ToggleBody>) return std::to_string(a.part);
        else if constexpr (std::is_same_v<A, ba::OpenPart>)
          return fmt::format("{}, {}, {}", a.select, a.feature.value, a.part);
        else if constexpr (std::is_same_v<A, ba::SelectPath> || std::is_same_v<A, ba::ToggleComponent>)
          return path_text(a.path);
        else if constexpr (std::is_same_v<A, ba::RevealedBody>) return a.body ? body_text(*a.body) : "none";
        else return {};
      },
      action);
}

}  // namespace

// Compares only the fields that identify a row of that kind. Two Part items with index 2 match
// even if their ids differ, while solids must also agree in key and sub.
bool same_row(const TreeItem& a, const TreeItem& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case TreeItem::Kind::Feature:
    case TreeItem::Kind::Component: return a.index == b.index && a.id == b.id;
    case TreeItem::Kind::Solid: return a.index == b.index && a.key == b.key && a.sub == b.sub;
    case TreeItem::Kind::Surface: return a.index == b.index && a.key == b.key;
    case TreeItem::Kind::Part:
    case TreeItem::Kind::Assembly: return a.index == b.index;
  }
  return false;
}

std::string_view action_word(const BrowserAction& action) { return kWords[action.index()]; }

std::string action_text(const BrowserAction& action) {
  return fmt::format("{}({})", action_word(action), payload(action));
}

// Excludes four kinds by type alone, whatever they hold. action_text still gives text for them, so
// a caller has to ask here before logging.
bool action_logged(const BrowserAction& action) {
  return !std::holds_alternative<ba::Flip>(action) && !std::holds_alternative<ba::Coloring>(action) &&
         !std::holds_alternative<ba::Revealed>(action) && !std::holds_alternative<ba::RevealedBody>(action);
}

}  // namespace vx::app
