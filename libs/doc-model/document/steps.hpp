#pragma once
// The 16 kinds of undo step. Each is built with its optional fields empty; its first successful
// `apply` records what it replaced, later applies keep that record, and `revert` puts it back.
// Steps own their records: applying or reverting puts copies into the document.
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "doc-model/document/document.hpp"
#include "doc-model/document/edit_error.hpp"
#include "doc-model/records/view_records.hpp"

namespace vx::doc {

enum class Scope { Global, Part };

namespace step {

// `part` (where a step has it as an option): empty means the active part; the first apply or revert
// writes the active index into it so that undo and redo keep acting on the same part.
struct AddFeature {
  std::optional<Index> index;  // set by apply to where the feature went
  Feature feature;
  std::optional<Index> part;
  bool operator==(const AddFeature&) const = default;
};

struct RemovedFeature {
  Index position = 0;
  Feature feature;
  std::vector<Binding> bindings;  // the part's whole list before the removal
  bool operator==(const RemovedFeature&) const = default;
};

struct RemoveFeature {
  FeatureId id{};
  std::optional<RemovedFeature> removed;  // filled by apply, emptied by revert
  std::optional<Index> part;
  bool operator==(const RemoveFeature&) const = default;
};

struct MoveFeature {
  FeatureId id{};
  Index to = 0;
  std::optional<Index> from;
  std::optional<Index> part;
  bool operator==(const MoveFeature&) const = default;
};

struct ReplaceFeature {
  Feature after;  // names the feature to replace by its own id
  std::optional<Feature> before;
  std::optional<Index> part;
  std::string label;  // empty: "Edit <feature name>"
  bool operator==(const ReplaceFeature&) const = default;
};

struct ReplacePart {
  Part after;
  std::string label;
  std::optional<Part> before;
  std::optional<Index> part;
  bool operator==(const ReplacePart&) const = default;
};

// Built with the whole new list in `after`; its first apply keeps only the run of entries that changed
// (from `at` on, `before` the run it replaced), so that a step costs memory in proportion to its change
// however long the list. A step without `at` holds whole lists (as steps were stored before).
struct SetParameters {
  Scope scope = Scope::Part;
  std::vector<Parameter> after;
  std::optional<std::vector<Parameter>> before;
  std::optional<Index> part;  // only with the scope Part
  std::optional<Index> at = std::nullopt;
  bool operator==(const SetParameters&) const = default;
};

struct SetBindings {
  std::vector<Binding> after;
  std::optional<std::vector<Binding>> before;
  std::optional<Index> part;
  bool operator==(const SetBindings&) const = default;
};

struct ReplaceAssembly {
  Index index = 0;
  Assembly after;
  std::string label;
  std::optional<Assembly> before;
  bool operator==(const ReplaceAssembly&) const = default;
};

struct ReplaceDocument {
  Document after;
  std::string label;
  std::optional<Document> before;
  bool operator==(const ReplaceDocument&) const = default;
};

// `after` empty deletes the drawing at `index`; `index` equal to the number of drawings adds one.
// `before`: not yet recorded, recorded as "there was no drawing" (an empty inner value), or a drawing.
struct ReplaceDrawing {
  Index index = 0;
  std::optional<Drawing> after;
  std::string label;
  std::optional<std::optional<Drawing>> before;
  bool operator==(const ReplaceDrawing&) const = default;
};

struct SetAppearance {
  Index part = 0;
  std::optional<Appearance> after;  // none: the part has no appearance of its own
  std::optional<std::optional<Appearance>> before;
  bool operator==(const SetAppearance&) const = default;
};

struct SetRender {
  RenderSettings after;
  std::string label;
  std::optional<RenderSettings> before;
  bool operator==(const SetRender&) const = default;
};

struct SetAppearances {
  Index part = 0;
  std::vector<AppearanceOverride> after;
  std::string label;
  std::optional<std::vector<AppearanceOverride>> before;
  bool operator==(const SetAppearances&) const = default;
};

// A new name for a part, an assembly or a drawing. It holds the two names only, so that naming the
// root item after its file on each save-as or open keeps the history (and the saved file) small.
struct RenameItem {
  DocumentItem item = document_item::Part{};
  std::string after;
  std::string label;
  std::optional<std::string> before;
  bool operator==(const RenameItem&) const = default;
};

// One entry of a document list, at its position.
struct ChangedPart {
  Index index = 0;
  Part value;
  bool operator==(const ChangedPart&) const = default;
};
struct ChangedAssembly {
  Index index = 0;
  Assembly value;
  bool operator==(const ChangedAssembly&) const = default;
};
struct ChangedDrawing {
  Index index = 0;
  Drawing value;
  bool operator==(const ChangedDrawing&) const = default;
};

// What one side of a document change holds: each list's length and its entries that differ from the
// other side, the active index, and the parameters and render settings only when they differ.
struct DocumentChange {
  Index part_count = 0;
  std::vector<ChangedPart> parts;
  Index assembly_count = 0;
  std::vector<ChangedAssembly> assemblies;
  Index drawing_count = 0;
  std::vector<ChangedDrawing> drawings;
  Index active = 0;
  std::optional<std::vector<Parameter>> parameters;
  std::optional<RenderSettings> render;
  bool operator==(const DocumentChange&) const = default;
};

// An edit of the document as a whole that keeps only what it changed, so that adding a part to a large
// document does not put two copies of the document in the history (and in the saved file).
struct ChangeDocument {
  DocumentChange after;
  std::string label;
  std::optional<DocumentChange> before;
  bool operator==(const ChangeDocument&) const = default;
};

// The part's designation, reference and supplier: the two property sets only, not the part's history.
struct SetPartProperties {
  Index part = 0;
  PartProperties after;
  std::optional<PartProperties> before;
  bool operator==(const SetPartProperties&) const = default;
};

}  // namespace step

// The step that turns `before` into `after`, holding only the entries that differ.
step::ChangeDocument document_change(const Document& before, const Document& after, std::string label);

// The kinds in their stored order; kinds that came later are added at the end, so older files read.
using Step =
    std::variant<step::AddFeature, step::RemoveFeature, step::MoveFeature, step::ReplaceFeature, step::ReplacePart,
                 step::SetParameters, step::SetBindings, step::ReplaceAssembly, step::ReplaceDocument,
                 step::ReplaceDrawing, step::SetAppearance, step::SetRender, step::SetAppearances, step::RenameItem,
                 step::ChangeDocument, step::SetPartProperties>;

// The step's text in the language of the moment (labels given by an edit are returned as stored).
std::string step_label(const Step& step);
// On failure the document is exactly as before. A part index that names no part fails with PartNotFound.
EditResult apply_step(Step& step, Document& document);
// Never fails; a record that can no longer be found, or one never recorded, makes it do nothing.
void revert_step(Step& step, Document& document);

// While one lives on this thread, a feature addition checks the added feature alone: its holder vouches
// that every part stands in order (check_feature_order) before each step it applies, which the whole
// part's check would otherwise prove again at every addition, n^2 over a history of n of them. With the
// part in order before, both checks give the same answer.
class PartsInOrderScope {
 public:
  PartsInOrderScope();
  ~PartsInOrderScope();
  PartsInOrderScope(const PartsInOrderScope&) = delete;
  PartsInOrderScope& operator=(const PartsInOrderScope&) = delete;
};

// An edit merged into the applied parameter step `s` whose list is `list`: the list becomes `parameters`
// and the step goes from the list before it to them, keeping only the run that changed.
void merge_parameter_edit(step::SetParameters& s, std::vector<Parameter>& list, const std::vector<Parameter>& parameters);

}  // namespace vx::doc
