/*
 * Evaluates the features of a part in order, reusing cached results for as long as nothing has
 * changed. Each feature builds on a running state of bodies, sheets, a body counter and a
 * snapshot, and replaces it only once all its steps have succeeded, so a failed feature leaves
 * later ones the state it found. The leading cache entries that still match are restored; from the
 * first mismatch on, features are computed afresh. Results are collected per feature id along the
 * way, and the new entries replace the cache at the end.
 */
#include "features/evaluate.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "doc-model/document/dependencies.hpp"
#include "doc-model/document/feature_fields.hpp"
#include "features/body_combination.hpp"
#include "features/combine.hpp"
#include "features/evaluation_stop.hpp"
#include "features/feature_context.hpp"
#include "features/kind_hooks.hpp"
#include "features/naming.hpp"
#include "freeform/subdivide.hpp"
#include "kernel/adapter/adapter_surfaces.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::features {

namespace fk = doc::feature_kind;

// Holds what decides whether a cached result still fits: the suppressed flag, the target body and
// the kind with its values. The name is not part of it, so renaming a feature does not recompute
// it.
FeatureFingerprint feature_fingerprint(const doc::Feature& feature) {
  return FeatureFingerprint{feature.suppressed, feature.body, feature.kind};
}

bool same_fingerprint(const FeatureFingerprint& fingerprint, const doc::Feature& feature) {
  return fingerprint.suppressed == feature.suppressed && fingerprint.body == feature.body &&
         fingerprint.kind == feature.kind;
}

namespace {

feature_status::Failed failed(FeatureError error) { return {std::move(error.text), error.kind}; }

// The state a fresh feature builds on and, when it succeeds as a whole, replaces.
struct RunState {
  BodyList bodies;
  std::uint64_t counter = 0;
  SharedBody sheets;
  FeatureSnapshot snapshot;
};

// Without sheets the snapshot is made from the data of the bodies alone. With sheets, the merged
// bodies come first and the sheets are joined to them, which can fail, so callers ask for the
// snapshot before they change the state.
Outcome<FeatureSnapshot> snapshot_of(const BodyList& bodies, const SharedBody& sheets) {
  if (!sheets) {
    std::vector<SharedBody> datas;
    datas.reserve(bodies.size());
    for (const EvaluatedBody& body : bodies) datas.push_back(body.data);
    return FeatureSnapshot::merge_of(std::move(datas));
  }
  auto joined = join_bodies(merge_bodies(bodies).model, sheets);
  if (!joined) return std::unexpected(std::move(joined.error()));
  return FeatureSnapshot(std::move(*joined));
}

// Same ids and the very same data, in the same order.
bool same_bodies(const BodyList& a, const BodyList& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!(a[i].id == b[i].id) || a[i].data != b[i].data) return false;
  }
  return true;
}

// Scales the tolerance with the diagonal of the cage's bounding box: extents 30, 40 and 0 give a
// diagonal of 50 and a tolerance of 0.005. It does not fall below 1e-6, and a cage without a
// single usable coordinate gets 1e-4.
double cage_tolerance(const doc::Cage& cage) {
  double lo[3] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                  std::numeric_limits<double>::infinity()};
  // The box starts inside out, so the first number read replaces both limits.
  double hi[3] = {-lo[0], -lo[1], -lo[2]};
  bool any = false;
  for (const doc::Vec3& v : cage.vertices) {
    for (int k = 0; k < 3; ++k) {
      if (std::isnan(v[k])) continue;
      lo[k] = std::min(lo[k], v[k]);
      hi[k] = std::max(hi[k], v[k]);
      any = true;
    }
  }
  if (cage.vertices.empty() || !any) return 1e-4;
  double d2 = 0;
  for (int k = 0; k < 3; ++k) {
    // An axis on which every coordinate was NaN still has hi below lo and adds nothing to the
    // diagonal.
    if (hi[k] >= lo[k]) d2 += (hi[k] - lo[k]) * (hi[k] - lo[k]);
  }
  return std::max(std::sqrt(d2) * 1e-4, 1e-6);
}

// After these operations sheets stay sheets even if their shells are closed; after the other
// surface operations closed shells are turned into a solid.
bool is_open_sheet_op(const doc::SurfaceOp& op) {
  return std::holds_alternative<doc::surface_op::Extract>(op) || std::holds_alternative<doc::surface_op::Stitch>(op) ||
         std::holds_alternative<doc::surface_op::Unstitch>(op) ||
         std::holds_alternative<doc::surface_op::UnstitchSurfaces>(op);
}

// State of one evaluation. It serves a single call of run(), which moves the result and the new
// entries out, and it keeps references to the cache, the part and the progress callback, which
// must all outlive it.
class Run {
 public:
  Run(EvaluationCache& cache, const doc::Part& part, const EvaluationProgress& progress)
      : cache_(cache), part_(part), progress_(progress) {}

  PartEvaluation run() {
    const std::size_t n = part_.features.size();
    fresh_entries_.reserve(n);
    bool reuse = true;
    const bool english = i18n::model_english();
    for (std::size_t i = 0; i < n; ++i) {
      // Asked again for each feature, because a linked sketch can replace the part by a working
      // copy during the loop.
      const doc::Feature& feature = working_part().features[i];
      const std::vector<FeatureCacheEntry>& entries = cache_.entries;
      // Reuse stops for good at the first mismatch, since each later feature was built on a state
      // that may now differ. A failed entry holds its text in one language, so it is also
      // recomputed when the language changes; other entries fit either language.
      if (reuse && i < entries.size() && entries[i].feature == feature.id &&
          same_fingerprint(entries[i].fingerprint, feature) &&
          (!std::holds_alternative<feature_status::Failed>(entries[i].status) || entries[i].english == english)) {
        restore(cache_.entries[i]);
        continue;
      }
      reuse = false;
      if (evaluation_stop_requested()) {
        // Not computed, nor kept in the cache: the next run computes it.
        result_.statuses.emplace_back(feature.id, feature.suppressed ? FeatureStatus(feature_status::Suppressed{})
                                                                     : feature_status::Failed{evaluation_stopped_text(), {}});
        continue;
      }
      if (progress_) progress_(i, n, feature.name);
      // Taken before the run: a linked sketch rewrites this feature's kind in the working copy.
      evaluate_fresh(feature, feature_fingerprint(feature), english);
    }
    // Has to come before the next line, because the bodies still to be copied are in
    // fresh_entries_, which is then moved away.
    take_pending_bodies();
    cache_.entries = std::move(fresh_entries_);
    // Without sheets the snapshot is the merged bodies already.
    const MergedBodies merged = state_.sheets || !state_.snapshot ? merge_bodies(state_.bodies)
                                                                  : MergedBodies{state_.snapshot, face_ranges(state_.bodies)};
    result_.bodies = state_.bodies;
    result_.body_face_ranges = merged.face_ranges;
    result_.model = merged.model;
    result_.surfaces = state_.sheets;
    result_.snapshot = state_.snapshot;
    return std::move(result_);
  }

 private:
  // The caller's part until a linked sketch has been applied, the changed copy from then on.
  const doc::Part& working_part() const { return working_ ? *working_ : part_; }

  // Built anew for each use, because the working part, the snapshot and the result maps change
  // from one feature to the next.
  FeatureContext context() const {
    return FeatureContext{working_part(), state_.snapshot, result_.sketch_frames, result_.construction,
                          result_.sketches3d};
  }

  void apply_linked_sketch(doc::FeatureId id, const SharedSketchFeature& linked) {
    // The part is copied only when the first linked sketch appears, and the caller's part is not
    // changed. Later features then read the moved sketch from the copy.
    if (!working_) working_ = part_;
    for (doc::Feature& f : working_->features) {
      if (f.id == id) f.kind = fk::Sketch{*linked};
    }
    result_.linked_sketches[id] = linked;
  }

  // The entry moves to the new entries: the old list is replaced at the end of the run.
  void restore(FeatureCacheEntry& entry) {
    // The body list is copied only when a fresh feature or the result needs it.
    pending_bodies_ = fresh_entries_.size();
    state_.counter = entry.body_counter;
    state_.sheets = entry.surfaces;
    state_.snapshot = entry.snapshot;
    if (entry.sketch_frame) result_.sketch_frames[entry.feature] = *entry.sketch_frame;
    if (entry.construction) result_.construction[entry.feature] = *entry.construction;
    if (entry.sketch3d) result_.sketches3d[entry.feature] = entry.sketch3d;
    if (state_.snapshot) result_.snapshots[entry.feature] = state_.snapshot;
    result_.statuses.emplace_back(entry.feature, entry.status);
    // Repeats the change to the working copy, so that features after a reused sketch see the same
    // moved points as in the run that computed it.
    if (entry.linked_sketch) apply_linked_sketch(entry.feature, entry.linked_sketch);
    // Comes last because the lines above still read the entry. It lands at the index noted in
    // pending_bodies_ at the start.
    fresh_entries_.push_back(std::move(entry));
  }

  void take_pending_bodies() {
    if (!pending_bodies_) return;
    state_.bodies = copy_body_list(fresh_entries_[*pending_bodies_].bodies);
    // Clearing the index makes a second call do nothing; otherwise it would overwrite newer bodies
    // with the restored ones.
    pending_bodies_.reset();
  }

  void evaluate_fresh(const doc::Feature& feature, FeatureFingerprint fingerprint, bool english) {
    // Brings in the bodies of the last restored entry before the feature reads them.
    take_pending_bodies();
    FeatureCacheEntry entry;
    entry.feature = feature.id;
    entry.fingerprint = std::move(fingerprint);
    entry.english = english;
    // Besides the status, this fills the frame, construction or 3D sketch of the entry and, on
    // success, moves state_ forward.
    entry.status = status_of(feature, entry);

    // Links are followed only for a sketch that succeeded and has a frame, and only if at least
    // one of its points carries a link.
    if (const auto* sketch = std::get_if<fk::Sketch>(&feature.kind);
        sketch && std::holds_alternative<feature_status::Ok>(entry.status) && entry.sketch_frame) {
      const auto& points = sketch->value.sketch.points;
      const bool linked = std::any_of(points.begin(), points.end(), [](const auto& p) { return p.link.has_value(); });
      if (linked) {
        // The frame is this feature's own, so the links read it from the map.
        result_.sketch_frames[feature.id] = *entry.sketch_frame;
        SketchLinkUpdate update = update_sketch_links(sketch->value, *entry.sketch_frame, context());
        // The sketch fails with the text, yet its updated points still carry the later features.
        if (update.text) entry.status = feature_status::Failed{std::move(*update.text), std::nullopt};
        if (update.sketch) {
          // Copies the whole sketch feature and replaces just its inner sketch, so the other
          // settings stay as they were.
          auto moved = std::make_shared<doc::SketchFeature>(sketch->value);
          moved->sketch = std::move(*update.sketch);
          entry.linked_sketch = std::move(moved);
        }
      }
    }

    if (entry.sketch_frame) result_.sketch_frames[feature.id] = *entry.sketch_frame;
    if (entry.construction) result_.construction[feature.id] = *entry.construction;
    if (entry.sketch3d) result_.sketches3d[feature.id] = entry.sketch3d;
    // If status_of failed, this is still the snapshot the feature started from, since the state
    // was not replaced.
    if (state_.snapshot) result_.snapshots[feature.id] = state_.snapshot;
    result_.statuses.emplace_back(feature.id, entry.status);
    // The entry keeps the state after this feature, which is what a later run needs to go on from
    // here.
    entry.bodies = copy_body_list(state_.bodies);
    entry.body_counter = state_.counter;
    entry.surfaces = state_.sheets;
    entry.snapshot = state_.snapshot;
    if (entry.linked_sketch) apply_linked_sketch(feature.id, entry.linked_sketch);
    ++result_.recomputed;
    // A feature the stop cut short is not its own result: the next run computes it again.
    if (evaluation_stop_requested() && std::holds_alternative<feature_status::Failed>(entry.status)) return;
    fresh_entries_.push_back(std::move(entry));
  }

  // Sorts out suppressed, incomplete and out-of-range features first, then sends each kind down
  // its own path. Every path works on local values and assigns to state_ only after its last step
  // that can fail.
  FeatureStatus status_of(const doc::Feature& feature, FeatureCacheEntry& entry) {
    if (feature.suppressed) return feature_status::Suppressed{};
    // A feature still lacking an input counts as Ok and changes nothing.
    if (doc::feature_missing_input(feature.kind)) return feature_status::Ok{};
    // A size no solid can have (a negative side, a zero radius) read from a file or set by a binding fails
    // here with its reason, before the kernel makes something else of it.
    if (auto bad = doc::size_out_of_range(feature.kind))
      return failed(fail(std::string(doc::size_out_of_range_text(*bad).model())));
    if (const auto* k = std::get_if<fk::Surface>(&feature.kind)) return sheet_feature(feature, &k->value, nullptr);
    if (const auto* k = std::get_if<fk::Form>(&feature.kind)) return sheet_feature(feature, nullptr, &k->value);
    if (const auto* k = std::get_if<fk::Sketch3d>(&feature.kind)) {
      auto solved = solve_sketch3d(k->value, context());
      if (!solved) return failed(std::move(solved.error()));
      entry.sketch3d = std::move(*solved);
      return feature_status::Ok{};
    }
    if (const auto* k = std::get_if<fk::Construction>(&feature.kind)) {
      auto geometry = evaluate_construction(k->value, context().references());
      if (!geometry) return failed(std::move(geometry.error()));
      entry.construction = std::move(*geometry);
      return feature_status::Ok{};
    }
    // A fillet or chamfer acts on the sheets only if every one of its edges is found there; a
    // single edge missing sends the whole feature to the bodies. The test for an empty list is
    // needed because all_of is true for no edges.
    if (const auto* blend = blend_record(feature.kind); blend && state_.sheets && !blend->edges.empty()) {
      const bool on_sheets = std::all_of(blend->edges.begin(), blend->edges.end(), [&](const doc::EdgeRef& e) {
        return find_edge(state_.sheets->topology, e).has_value();
      });
      if (on_sheets) {
        auto sheets = blend_edges(state_.sheets, feature.id, *blend, std::holds_alternative<fk::Chamfer>(feature.kind));
        if (!sheets) return failed(std::move(sheets.error()));
        // Made before either assignment, so that sheets and snapshot change together or not at
        // all.
        auto snapshot = snapshot_of(state_.bodies, *sheets);
        if (!snapshot) return failed(std::move(snapshot.error()));
        state_.sheets = std::move(*sheets);
        state_.snapshot = std::move(*snapshot);
        return feature_status::Ok{};
      }
    }
    // A local copy, so a feature that fails does not use up numbers of the counter.
    std::uint64_t counter = state_.counter;
    auto applied = apply_feature_to_bodies(context(), feature, state_.bodies, counter);
    if (!applied) return failed(std::move(applied.error()));
    // A feature that leaves every body as it was (a sketch, a far cut) keeps the snapshot.
    auto snapshot = same_bodies(applied->bodies, state_.bodies) ? Outcome<FeatureSnapshot>(state_.snapshot)
                                                                 : snapshot_of(applied->bodies, state_.sheets);
    if (!snapshot) return failed(std::move(snapshot.error()));
    state_.bodies = std::move(applied->bodies);
    state_.counter = counter;
    state_.snapshot = std::move(*snapshot);
    entry.sketch_frame = applied->frame;
    return feature_status::Ok{};
  }

  static const doc::FinishFeature* blend_record(const doc::FeatureKind& kind) {
    if (const auto* k = std::get_if<fk::Fillet>(&kind)) return &k->value;
    if (const auto* k = std::get_if<fk::Chamfer>(&kind)) return &k->value;
    return nullptr;
  }

  // Surface and Form features: sheets, and solids for their target's place.
  FeatureStatus sheet_feature(const doc::Feature& feature, const doc::SurfaceOp* surface, const doc::FormFeature* form) {
    const doc::FeatureId id = feature.id;
    std::optional<std::size_t> listed;
    SharedBody target;
    // A form that makes a new body has no target: nothing is listed, and a resulting solid is
    // appended as a body of its own.
    if (!(form && form->op == doc::BooleanOp::NewBody)) {
      if (feature.body) {
        const auto it = std::find_if(state_.bodies.begin(), state_.bodies.end(),
                                     [&](const EvaluatedBody& b) { return b.id == *feature.body; });
        if (it == state_.bodies.end()) return feature_status::Failed{body_not_found_text(*feature.body), std::nullopt};
        listed = static_cast<std::size_t>(it - state_.bodies.begin());
      } else if (!state_.bodies.empty()) {
        // Without a named body the last one in the list is the target; with an empty list there is
        // none.
        listed = state_.bodies.size() - 1;
      }
      if (listed) target = state_.bodies[*listed].data;
    }
    // Starts as the target, so that a later comparison of the two tells whether the body was
    // changed.
    SharedBody solid = target;
    SharedBody sheets = state_.sheets;
    SharedBody second_solid;
    if (surface) {
      auto made = evaluate_surface_feature(context(), id, *surface, target, state_.sheets);
      if (!made) return failed(std::move(made.error()));
      solid = made->solid;
      sheets = made->sheets;
      if (sheets && !is_open_sheet_op(*surface)) {
        auto closed = kernel::adapter::surface_edit(sheets->shape, kernel::adapter::surface_edit_kind::ClosedShells{true});
        // With the flag set, the closed shells become a second solid and the sheets are reduced to
        // what the opposite edit returns. Both are given the names of the former sheets, so
        // references to their faces have names to go by.
        if (closed && closed->flag) {
          auto shells = make_named_body(id, std::move(closed->result), naming::Kept{sheets->topology.names});
          if (!shells) return failed(std::move(shells.error()));
          second_solid = share(std::move(*shells));
          auto open = kernel::adapter::surface_edit(sheets->shape, kernel::adapter::surface_edit_kind::ClosedShells{false});
          SharedBody rest;
          if (open) {
            auto named = make_named_body(id, std::move(open->result), naming::Kept{sheets->topology.names});
            if (!named) return failed(std::move(named.error()));
            rest = share(std::move(*named));
          }
          sheets = std::move(rest);
        }
      }
    } else if (!form->cage.faces.empty()) {
      // Reached only when the cage has faces; an empty cage leaves the target and the sheets as
      // they were.
      auto patches = subdivided_form_patches(form->cage, freeform::body_subdivision_levels(form->smoothness));
      if (!patches) return failed(std::move(patches.error()));
      auto converted = kernel::adapter::form_to_solid(*patches, cage_tolerance(form->cage));
      if (!converted) return failed(from_build_error(converted.error()));
      const bool closed = converted->flag;
      auto body = make_named_body(id, std::move(converted->result), naming::Indexed{'f', FaceOriginTag::FromProfile});
      if (!body) return failed(std::move(body.error()));
      // An open form joins the sheets whatever its operation is; only a closed one is combined
      // with the target body.
      if (!closed) {
        auto joined = join_owned_body(sheets, std::move(*body));
        if (!joined) return failed(std::move(joined.error()));
        sheets = std::move(*joined);
      } else {
        auto combined = combine_with_target(id, target, share(std::move(*body)), form->op);
        if (!combined) return failed(std::move(combined.error()));
        // A cut that misses the target is reported as an error and does not pass as an unchanged
        // body.
        if (form->op == doc::BooleanOp::Difference && !cut_removed_material(target, *combined))
          return failed(from_build_error(BuildError::nothing_removed()));
        solid = std::move(*combined);
      }
    }

    // From here on the work is done on copies of the body list and the counter, which replace the
    // state at the very end.
    BodyList bodies = copy_body_list(state_.bodies);
    std::uint64_t counter = state_.counter;
    if (listed) {
      // No solid left means the operation used up its target, so the body leaves the list. An
      // unchanged solid keeps its entry untouched.
      if (!solid) {
        bodies.erase(bodies.begin() + static_cast<std::ptrdiff_t>(*listed));
      } else if (solid != target) {
        bodies[*listed].data = solid;
      }
    } else if (solid) {
      bodies.push_back(new_evaluated_body(0, id, solid, counter));
    }
    mark_changed_bodies(state_.bodies, bodies, id);
    auto split = split_into_solids(id, bodies, counter);
    if (!split) return failed(std::move(split.error()));
    bodies = std::move(*split);
    if (second_solid) {
      // Takes the lowest index this feature has not used yet: if the split above left bodies 0 and
      // 1 of this id, the second solid becomes 2. That is why it is added only after the split.
      std::uint64_t index = 0;
      while (std::any_of(bodies.begin(), bodies.end(), [&](const EvaluatedBody& b) {
        return b.id == doc::BodyId{id, index};
      }))
        ++index;
      bodies.push_back(new_evaluated_body(index, id, second_solid, counter));
      // The second solid may itself consist of several separate pieces, so the list is split once
      // more.
      auto again = split_into_solids(id, bodies, counter);
      if (!again) return failed(std::move(again.error()));
      bodies = std::move(*again);
    }
    // The last step that can fail; the four assignments below then replace the state as a whole.
    auto snapshot = snapshot_of(bodies, sheets);
    if (!snapshot) return failed(std::move(snapshot.error()));
    state_.bodies = std::move(bodies);
    state_.counter = counter;
    state_.sheets = std::move(sheets);
    state_.snapshot = std::move(*snapshot);
    return feature_status::Ok{};
  }

  EvaluationCache& cache_;
  const doc::Part& part_;
  const EvaluationProgress& progress_;
  std::optional<doc::Part> working_;
  std::vector<FeatureCacheEntry> fresh_entries_;
  std::optional<std::size_t> pending_bodies_;  // the re-used entry whose bodies are current
  RunState state_;
  PartEvaluation result_;
};

}  // namespace

// The cache is both read and replaced: reused entries are moved out of it and the new list is put
// in at the end, so one cache must not be used by two evaluations at once.
PartEvaluation evaluate_part(EvaluationCache& cache, const doc::Part& part, const EvaluationProgress& progress) {
  return Run(cache, part, progress).run();
}

}  // namespace vx::features
