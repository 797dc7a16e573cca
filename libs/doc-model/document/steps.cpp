#include "doc-model/document/steps.hpp"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "doc-model/document/dependencies.hpp"
#include "pennox/i18n/text.hpp"
#include "record/overloaded.hpp"

namespace vx::doc {

namespace {

using i18n::ui;

std::unexpected<FeatureOrderError> fail(FeatureOrderError e) { return std::unexpected(std::move(e)); }

thread_local int parts_in_order = 0;  // the PartsInOrderScope objects alive on this thread

// The part a step acts on; an empty index takes the active part and is written into the step.
// Steps come from files and control tools too, so an index beyond the list yields null.
Part* step_part(std::optional<Index>& part, Document& d) {
  if (!part) part = d.active;
  return *part < d.parts.size() ? &d.parts[*part] : nullptr;
}

std::optional<Index> position_of(const Part& p, FeatureId id) {
  const Index i = feature_position(p, id);
  if (i == p.features.size()) return std::nullopt;
  return i;
}

// ---- feature steps ------------------------------------------------------------------------------

EditResult apply(step::AddFeature& s, Document& d) {
  Part* p = step_part(s.part, d);
  if (!p) return fail(edit_error::PartNotFound{});
  auto& list = p->features;
  const Index at = s.index && *s.index <= list.size() ? *s.index : list.size();
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), s.feature);
  if (auto ok = parts_in_order > 0 ? check_replaced_feature_order(*p, at) : check_feature_order(*p); !ok) {
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
    return ok;
  }
  s.index = at;
  return {};
}

void revert(step::AddFeature& s, Document& d) {
  Part* p = step_part(s.part, d);
  if (!p) return;
  // Where the step put it, unless the list changed since.
  if (s.index && *s.index < p->features.size() && p->features[*s.index].id == s.feature.id) {
    p->features.erase(p->features.begin() + static_cast<std::ptrdiff_t>(*s.index));
    return;
  }
  if (auto at = position_of(*p, s.feature.id))
    p->features.erase(p->features.begin() + static_cast<std::ptrdiff_t>(*at));
}

EditResult apply(step::RemoveFeature& s, Document& d) {
  Part* p = step_part(s.part, d);
  if (!p) return fail(edit_error::PartNotFound{});
  const auto at = position_of(*p, s.id);
  if (!at) return fail(edit_error::NotFound{});
  std::string users;
  for (const auto& f : p->features) {
    const auto refs = referenced_feature_ids(f);
    if (std::find(refs.begin(), refs.end(), s.id) == refs.end()) continue;
    if (!users.empty()) users += ", ";
    users += f.name;
  }
  if (!users.empty()) return fail(edit_error::UsedBy{std::move(users)});
  auto& list = p->features;
  Feature removed = std::move(list[*at]);
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(*at));
  std::vector<Binding> bindings = p->bindings;
  std::erase_if(p->bindings, [&](const Binding& b) { return b.feature == s.id; });
  s.removed = step::RemovedFeature{*at, std::move(removed), std::move(bindings)};
  return {};
}

void revert(step::RemoveFeature& s, Document& d) {
  Part* p = step_part(s.part, d);
  if (!p || !s.removed) return;
  step::RemovedFeature r = std::move(*s.removed);
  s.removed.reset();
  auto& list = p->features;
  const Index at = std::min(r.position, list.size());
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), std::move(r.feature));
  p->bindings = std::move(r.bindings);
}

void move_within(std::vector<Feature>& list, Index from, Index to) {
  Feature f = std::move(list[from]);
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(from));
  const Index at = std::min(to, list.size());
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), std::move(f));
}

EditResult apply(step::MoveFeature& s, Document& d) {
  Part* p = step_part(s.part, d);
  if (!p) return fail(edit_error::PartNotFound{});
  const auto q = position_of(*p, s.id);
  if (!q) return fail(edit_error::NotFound{});
  auto& list = p->features;
  move_within(list, *q, s.to);
  if (auto ok = check_feature_order(*p); !ok) {
    move_within(list, std::min(s.to, list.size() - 1), *q);
    return ok;
  }
  s.from = *q;
  return {};
}

void revert(step::MoveFeature& s, Document& d) {
  Part* p = step_part(s.part, d);
  if (!p) return;
  const auto at = position_of(*p, s.id);
  if (!at || !s.from) return;
  move_within(p->features, *at, *s.from);
}

EditResult apply(step::ReplaceFeature& s, Document& d) {
  Part* p = step_part(s.part, d);
  if (!p) return fail(edit_error::PartNotFound{});
  const auto at = position_of(*p, s.after.id);
  if (!at) return fail(edit_error::NotFound{});
  Feature old = std::exchange(p->features[*at], s.after);
  if (auto ok = check_replaced_feature_order(*p, *at); !ok) {
    p->features[*at] = std::move(old);
    return ok;
  }
  if (!s.before) s.before = std::move(old);
  return {};
}

void revert(step::ReplaceFeature& s, Document& d) {
  Part* p = step_part(s.part, d);
  if (!p) return;
  const auto at = position_of(*p, s.after.id);
  if (!at || !s.before) return;
  p->features[*at] = *s.before;
}

EditResult apply(step::ReplacePart& s, Document& d) {
  Part* p = step_part(s.part, d);
  if (!p) return fail(edit_error::PartNotFound{});
  if (auto ok = check_feature_order(s.after); !ok) return ok;
  Part old = std::exchange(*p, s.after);
  if (!s.before) s.before = std::move(old);
  return {};
}

void revert(step::ReplacePart& s, Document& d) {
  Part* p = step_part(s.part, d);
  if (p && s.before) *p = *s.before;
}

// ---- parameter, binding, assembly and drawing steps ---------------------------------------------

std::vector<Parameter>* parameter_list(step::SetParameters& s, Document& d) {
  if (s.scope == Scope::Global) return &d.parameters;
  Part* p = step_part(s.part, d);
  return p ? &p->parameters : nullptr;
}

// `list` from `at` on: the `from` run replaced by the `to` run; false, changing nothing, where the list
// does not hold the `from` run's length there.
bool splice_run(std::vector<Parameter>& list, Index at, const std::vector<Parameter>& from,
                const std::vector<Parameter>& to) {
  if (at > list.size() || from.size() > list.size() - at) return false;
  const auto start = list.begin() + static_cast<std::ptrdiff_t>(at);
  list.erase(start, start + static_cast<std::ptrdiff_t>(from.size()));
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), to.begin(), to.end());
  return true;
}

// `s.after`, a whole list, and `before` cut to the run where they differ from `old`, `at` its start.
void keep_changed_run(step::SetParameters& s, const std::vector<Parameter>& old) {
  const std::vector<Parameter>& now = s.after;
  const std::size_t shortest = std::min(old.size(), now.size());
  std::size_t head = 0;
  while (head < shortest && old[head] == now[head]) ++head;
  std::size_t tail = 0;
  while (tail < shortest - head && old[old.size() - 1 - tail] == now[now.size() - 1 - tail]) ++tail;
  s.before = std::vector<Parameter>(old.begin() + static_cast<std::ptrdiff_t>(head),
                                    old.end() - static_cast<std::ptrdiff_t>(tail));
  s.after = std::vector<Parameter>(now.begin() + static_cast<std::ptrdiff_t>(head),
                                   now.end() - static_cast<std::ptrdiff_t>(tail));
  s.at = head;
}

EditResult apply(step::SetParameters& s, Document& d) {
  auto* list = parameter_list(s, d);
  if (!list) return fail(edit_error::PartNotFound{});
  if (s.at) {
    if (!s.before || !splice_run(*list, *s.at, *s.before, s.after)) return fail(edit_error::NotFound{});
    return {};
  }
  if (s.before) {
    *list = s.after;
    return {};
  }
  std::vector<Parameter> old = std::exchange(*list, s.after);
  keep_changed_run(s, old);
  return {};
}

void revert(step::SetParameters& s, Document& d) {
  if (!s.before) return;
  auto* list = parameter_list(s, d);
  if (!list) return;
  if (s.at) (void)splice_run(*list, *s.at, s.after, *s.before);
  else *list = *s.before;
}

EditResult apply(step::SetBindings& s, Document& d) {
  Part* p = step_part(s.part, d);
  if (!p) return fail(edit_error::PartNotFound{});
  auto old = std::exchange(p->bindings, s.after);
  if (!s.before) s.before = std::move(old);
  return {};
}

void revert(step::SetBindings& s, Document& d) {
  Part* p = step_part(s.part, d);
  if (p && s.before) p->bindings = *s.before;
}

EditResult apply(step::ReplaceAssembly& s, Document& d) {
  if (s.index >= d.assemblies.size()) return fail(edit_error::NotFound{});
  auto old = std::exchange(d.assemblies[s.index], s.after);
  if (!s.before) s.before = std::move(old);
  return {};
}

void revert(step::ReplaceAssembly& s, Document& d) {
  if (s.index < d.assemblies.size() && s.before) d.assemblies[s.index] = *s.before;
}

EditResult apply(step::ReplaceDrawing& s, Document& d) {
  auto& list = d.drawings;
  const Index n = list.size();
  std::optional<Drawing> old;
  if (!s.after) {
    if (s.index >= n) return fail(edit_error::NotFound{});
    old = std::move(list[s.index]);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(s.index));
  } else if (s.index == n) {
    list.push_back(*s.after);
  } else if (s.index < n) {
    old = std::exchange(list[s.index], *s.after);
  } else {
    return fail(edit_error::NotFound{});
  }
  if (!s.before) s.before = std::move(old);
  return {};
}

void revert(step::ReplaceDrawing& s, Document& d) {
  if (!s.before) return;
  auto& list = d.drawings;
  if (!*s.before) {
    if (s.index < list.size()) list.erase(list.begin() + static_cast<std::ptrdiff_t>(s.index));
  } else if (!s.after) {
    const Index at = std::min(s.index, list.size());
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), **s.before);
  } else if (s.index < list.size()) {
    list[s.index] = **s.before;
  }
}

// ---- document, appearance and render steps ------------------------------------------------------

EditResult apply(step::ReplaceDocument& s, Document& d) {
  Document old = std::exchange(d, s.after);
  if (!s.before) s.before = std::move(old);
  return {};
}

void revert(step::ReplaceDocument& s, Document& d) {
  if (s.before) d = *s.before;
}

EditResult apply(step::SetAppearance& s, Document& d) {
  if (s.part >= d.parts.size()) return fail(edit_error::NotFound{});
  auto old = std::exchange(d.parts[s.part].appearance, s.after);
  if (!s.before) s.before = std::move(old);
  return {};
}

void revert(step::SetAppearance& s, Document& d) {
  if (s.part < d.parts.size() && s.before) d.parts[s.part].appearance = *s.before;
}

EditResult apply(step::SetRender& s, Document& d) {
  RenderSettings old = std::exchange(d.render, s.after);
  if (!s.before) s.before = old;
  return {};
}

void revert(step::SetRender& s, Document& d) {
  if (s.before) d.render = *s.before;
}

EditResult apply(step::SetAppearances& s, Document& d) {
  if (s.part >= d.parts.size()) return fail(edit_error::NotFound{});
  auto old = std::exchange(d.parts[s.part].appearances, s.after);
  if (!s.before) s.before = std::move(old);
  return {};
}

void revert(step::SetAppearances& s, Document& d) {
  if (s.part < d.parts.size() && s.before) d.parts[s.part].appearances = *s.before;
}

// The name field of the item, or null when the index names none.
std::string* item_name(const DocumentItem& item, Document& d) {
  return std::visit(
      record::overloaded{
          [&](const document_item::Part& p) { return p.value < d.parts.size() ? &d.parts[p.value].name : nullptr; },
          [&](const document_item::Assembly& a) {
            return a.value < d.assemblies.size() ? &d.assemblies[a.value].name : nullptr;
          },
          [&](const document_item::Drawing& w) {
            return w.value < d.drawings.size() ? &d.drawings[w.value].name : nullptr;
          },
      },
      item);
}

// The title blocks of the drawings of a part or assembly that bear its name `from` take `to`; a title the
// user typed (any other) stays.
void follow_titles(const DocumentItem& item, Document& d, const std::string& from, const std::string& to) {
  for (Drawing& drawing : d.drawings) {
    const bool same = std::visit(
        record::overloaded{
            [&](const drawing_source::Part& p) {
              const auto* part = std::get_if<document_item::Part>(&item);
              return part && part->value == p.value;
            },
            [&](const drawing_source::Assembly& a) {
              const auto* assembly = std::get_if<document_item::Assembly>(&item);
              return assembly && assembly->value == a.value;
            },
        },
        drawing.source);
    if (!same) continue;
    for (Sheet& sheet : drawing.sheets)
      if (sheet.title.title == from) sheet.title.title = to;
  }
}

EditResult apply(step::RenameItem& s, Document& d) {
  std::string* name = item_name(s.item, d);
  if (!name) return fail(edit_error::NotFound{});
  std::string old = std::exchange(*name, s.after);
  follow_titles(s.item, d, old, s.after);
  if (!s.before) s.before = std::move(old);
  return {};
}

void revert(step::RenameItem& s, Document& d) {
  if (std::string* name = item_name(s.item, d); name && s.before) {
    follow_titles(s.item, d, *name, *s.before);
    *name = *s.before;
  }
}

// ---- document changes --------------------------------------------------------------------------

template <class Entry, class T>
void diff_list(const std::vector<T>& from, const std::vector<T>& to, std::vector<Entry>& out) {
  for (Index i = 0; i < to.size(); ++i)
    if (i >= from.size() || !(from[i] == to[i])) out.push_back(Entry{i, to[i]});
}

// The other side of `change` as the document `d` holds it now: the entries it writes and those it drops.
template <class Entry, class T>
void other_side(const std::vector<T>& list, Index count, const std::vector<Entry>& written, std::vector<Entry>& out) {
  for (const Entry& e : written)
    if (e.index < list.size()) out.push_back(Entry{e.index, list[e.index]});
  for (Index i = count; i < list.size(); ++i) out.push_back(Entry{i, list[i]});
}

// A list of `count` entries can be made from `list` only when every new position is written.
template <class Entry, class T>
bool can_apply(const std::vector<T>& list, Index count, const std::vector<Entry>& written) {
  std::vector<bool> covered(count > list.size() ? count - list.size() : 0, false);
  for (const Entry& e : written) {
    if (e.index >= count) return false;
    if (e.index >= list.size()) covered[e.index - list.size()] = true;
  }
  return std::all_of(covered.begin(), covered.end(), [](bool b) { return b; });
}

template <class Entry, class T>
void write_list(std::vector<T>& list, Index count, const std::vector<Entry>& written) {
  list.resize(count);
  for (const Entry& e : written) list[e.index] = e.value;
}

step::DocumentChange side_of(const Document& d, const step::DocumentChange& change) {
  step::DocumentChange out;
  out.part_count = d.parts.size();
  other_side(d.parts, change.part_count, change.parts, out.parts);
  out.assembly_count = d.assemblies.size();
  other_side(d.assemblies, change.assembly_count, change.assemblies, out.assemblies);
  out.drawing_count = d.drawings.size();
  other_side(d.drawings, change.drawing_count, change.drawings, out.drawings);
  out.active = d.active;
  if (change.parameters) out.parameters = d.parameters;
  if (change.render) out.render = d.render;
  return out;
}

EditResult write_change(const step::DocumentChange& c, Document& d) {
  if (!can_apply(d.parts, c.part_count, c.parts) || !can_apply(d.assemblies, c.assembly_count, c.assemblies) ||
      !can_apply(d.drawings, c.drawing_count, c.drawings))
    return fail(edit_error::NotFound{});
  write_list(d.parts, c.part_count, c.parts);
  write_list(d.assemblies, c.assembly_count, c.assemblies);
  write_list(d.drawings, c.drawing_count, c.drawings);
  d.active = c.active;
  if (c.parameters) d.parameters = *c.parameters;
  if (c.render) d.render = *c.render;
  return {};
}

EditResult apply(step::ChangeDocument& s, Document& d) {
  step::DocumentChange old = side_of(d, s.after);
  if (auto ok = write_change(s.after, d); !ok) return ok;
  if (!s.before) s.before = std::move(old);
  return {};
}

void revert(step::ChangeDocument& s, Document& d) {
  if (s.before) (void)write_change(*s.before, d);
}

EditResult apply(step::SetPartProperties& s, Document& d) {
  if (s.part >= d.parts.size()) return fail(edit_error::NotFound{});
  auto old = std::exchange(d.parts[s.part].properties, s.after);
  if (!s.before) s.before = std::move(old);
  return {};
}

void revert(step::SetPartProperties& s, Document& d) {
  if (s.part < d.parts.size() && s.before) d.parts[s.part].properties = *s.before;
}

// Step labels are shown in the window's undo menu and history, so they follow the interface language.
std::string named(std::string_view fr, std::string_view en, const std::string& name) {
  return fmt::format(fmt::runtime(ui(fr, en)), name);
}

}  // namespace

std::string step_label(const Step& step) {
  return std::visit(
      record::overloaded{
          [](const step::AddFeature& s) { return named("Ajouter {}", "Add {}", s.feature.name); },
          [](const step::RemoveFeature& s) {
            if (!s.removed) return std::string(ui("Supprimer", "Delete"));
            return named("Supprimer {}", "Delete {}", s.removed->feature.name);
          },
          [](const step::MoveFeature&) { return std::string(ui("Deplacer", "Move")); },
          [](const step::ReplaceFeature& s) {
            return s.label.empty() ? named("Modifier {}", "Edit {}", s.after.name) : s.label;
          },
          [](const step::ReplacePart& s) { return s.label; },
          [](const step::SetParameters&) { return std::string(ui("Modifier les parametres", "Edit parameters")); },
          [](const step::SetBindings&) { return std::string(ui("Modifier les expressions", "Edit expressions")); },
          [](const step::ReplaceAssembly& s) { return s.label; },
          [](const step::ReplaceDocument& s) { return s.label; },
          [](const step::ReplaceDrawing& s) { return s.label; },
          [](const step::SetAppearance& s) {
            if (!s.after) return std::string(ui("Apparence par defaut", "Default appearance"));
            return named("Apparence : {}", "Appearance: {}", s.after->name);
          },
          [](const step::SetRender& s) { return s.label; },
          [](const step::SetAppearances& s) { return s.label; },
          [](const step::RenameItem& s) { return s.label; },
          [](const step::ChangeDocument& s) { return s.label; },
          [](const step::SetPartProperties&) { return std::string(ui("Proprietes de la piece", "Part properties")); },
      },
      step);
}

step::ChangeDocument document_change(const Document& before, const Document& after, std::string label) {
  step::ChangeDocument s;
  s.label = std::move(label);
  step::DocumentChange& c = s.after;
  c.part_count = after.parts.size();
  diff_list(before.parts, after.parts, c.parts);
  c.assembly_count = after.assemblies.size();
  diff_list(before.assemblies, after.assemblies, c.assemblies);
  c.drawing_count = after.drawings.size();
  diff_list(before.drawings, after.drawings, c.drawings);
  c.active = after.active;
  if (!(before.parameters == after.parameters)) c.parameters = after.parameters;
  if (!(before.render == after.render)) c.render = after.render;
  return s;
}

PartsInOrderScope::PartsInOrderScope() { ++parts_in_order; }
PartsInOrderScope::~PartsInOrderScope() { --parts_in_order; }

EditResult apply_step(Step& step, Document& document) {
  return std::visit([&](auto& s) { return apply(s, document); }, step);
}

void revert_step(Step& step, Document& document) {
  std::visit([&](auto& s) { revert(s, document); }, step);
}

void merge_parameter_edit(step::SetParameters& s, std::vector<Parameter>& list, const std::vector<Parameter>& parameters) {
  if (s.at && s.before) {
    std::vector<Parameter> original = list;
    if (splice_run(original, *s.at, s.after, *s.before)) {
      list = parameters;
      s.after = parameters;
      keep_changed_run(s, original);
      return;
    }
  }
  list = parameters;
  s.after = parameters;
}

}  // namespace vx::doc
