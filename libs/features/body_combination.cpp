/*
 * Works out the next body list for one feature. feature_body_target reads from the feature's kind
 * which bodies it concerns, and a Step, built for a single call, edits its own copy of the list:
 * it evaluates the feature on the chosen bodies, puts each result back in its body's slot and
 * drops the bodies used up. RemoveBody and Combine name their bodies by id and bypass that choice.
 * Paths that alter the list end in finish, which marks the changes against the input list and then
 * splits multi-solid bodies; a failure returns an error and no list.
 */
#include "features/body_combination.hpp"

#include <algorithm>

#include "features/body_helpers.hpp"
#include "features/combine.hpp"
#include "features/target.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::features {

using i18n::model;
namespace fk = doc::feature_kind;

// The if constexpr chain picks one branch per alternative at compile time. The lambda's explicit
// return type is needed because std::visit wants one type from all alternatives, while the
// branches return different structs.
FeatureBodyTarget feature_body_target(const doc::FeatureKind& kind) {
  using namespace body_target;
  return std::visit(
      [](const auto& k) -> FeatureBodyTarget {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, fk::Extrude> || std::is_same_v<K, fk::Revolve> ||
                      std::is_same_v<K, fk::Primitive> || std::is_same_v<K, fk::Solid> ||
                      std::is_same_v<K, fk::Import> || std::is_same_v<K, fk::Sweep> || std::is_same_v<K, fk::Loft> ||
                      std::is_same_v<K, fk::Pipe> || std::is_same_v<K, fk::Coil> || std::is_same_v<K, fk::Thicken> ||
                      std::is_same_v<K, fk::Form>) {
          return Operation{k.value.op};
        } else if constexpr (std::is_same_v<K, fk::Rib>) {
          // Rib and Hole have a fixed mode instead of one read from the record, so a Hole without
          // a chosen body is tried on every body.
          return Operation{doc::BooleanOp::Union};
        } else if constexpr (std::is_same_v<K, fk::Hole>) {
          return Operation{doc::BooleanOp::Difference};
        } else if constexpr (std::is_same_v<K, fk::Fillet> || std::is_same_v<K, fk::Chamfer>) {
          return References{{}, k.value.edges};
        } else if constexpr (std::is_same_v<K, fk::Shell> || std::is_same_v<K, fk::DeleteFace> ||
                             std::is_same_v<K, fk::PressPull> || std::is_same_v<K, fk::Draft>) {
          return References{k.value.faces, {}};
        } else if constexpr (std::is_same_v<K, fk::Thread> || std::is_same_v<K, fk::Emboss>) {
          return References{{k.value.face}, {}};
        } else if constexpr (std::is_same_v<K, fk::Move>) {
          const doc::MoveBodyFeature& m = k.value;
          // Only the reference the move starts from can point out the body to move. A start that
          // is none of the alternatives tested here, or any other mode, falls through to EachBody.
          if (m.mode == doc::MoveMode::PointToPoint) {
            using namespace doc::point_ref;
            if (const auto* p = std::get_if<Start>(&m.from)) return References{{}, {p->value}};
            if (const auto* p = std::get_if<End>(&m.from)) return References{{}, {p->value}};
            if (const auto* p = std::get_if<Center>(&m.from)) return References{{}, {p->value}};
            if (const auto* p = std::get_if<OnEdge>(&m.from)) return References{{}, {p->edge}};
            if (const auto* p = std::get_if<FaceCenter>(&m.from)) return References{{p->value}, {}};
          } else if (m.mode == doc::MoveMode::Align) {
            if (const auto* a = std::get_if<doc::axis_ref::Edge>(&m.align_from)) return References{{}, {a->value}};
            if (const auto* a = std::get_if<doc::axis_ref::Face>(&m.align_from)) return References{{a->value}, {}};
          }
          return EachBody{};
        } else if constexpr (std::is_same_v<K, fk::Split> || std::is_same_v<K, fk::Scale> ||
                             std::is_same_v<K, fk::Mirror> || std::is_same_v<K, fk::Pattern> ||
                             std::is_same_v<K, fk::Surface>) {
          return EachBody{};
        } else {
          // RemoveBody and Combine also land here, but Step::run handles both before it asks for a
          // target.
          return NoBody{};
        }
      },
      kind);
}

namespace {

// Position of the first body with the id, or -1. The result is signed for that reason: callers
// must test for a negative before casting to size_t, where -1 would become a huge index.
std::ptrdiff_t find_body(const BodyList& bodies, const doc::BodyId& id) {
  const auto it = std::find_if(bodies.begin(), bodies.end(), [&](const EvaluatedBody& b) { return b.id == id; });
  return it == bodies.end() ? -1 : it - bodies.begin();
}

std::unexpected<FeatureError> empty_body() { return failure(std::string(model("corps vide", "empty body"))); }

// Good for one run: bodies_ is edited in place and on some paths moved into the result, while
// frame_ and tools_ carry over from one evaluation to the next. It holds references to the
// context, feature, input list and counter, so it must not outlive them.
class Step {
 public:
  Step(const FeatureContext& c, const doc::Feature& f, const BodyList& before, std::uint64_t& counter)
      : c_(c), f_(f), before_(before), counter_(counter), bodies_(copy_body_list(before)) {}

  Outcome<BodiesResult> run() {
    if (const auto* k = std::get_if<fk::RemoveBody>(&f_.kind)) {
      // Every id is resolved before anything is erased, since an erase would shift the later
      // positions. One unknown id fails the whole feature.
      std::vector<std::size_t> marked;
      for (const doc::BodyId& id : k->value.bodies) {
        const auto at = find_body(bodies_, id);
        if (at < 0) return failure(body_not_found_text(id));
        marked.push_back(static_cast<std::size_t>(at));
      }
      remove(marked);
      return finish();
    }
    if (const auto* k = std::get_if<fk::Combine>(&f_.kind)) return combine(k->value);
    return std::visit([this](const auto& t) { return on(t); }, feature_body_target(f_.kind));
  }

 private:
  Outcome<TargetResult> evaluate(const SharedBody& target) { return evaluate_on_target(c_, f_, target, &tools_); }

  // Erases from the highest position down so that the lower ones stay valid. Duplicates must go
  // first, or a second erase would hit the neighbour: {3, 1, 3} becomes {1, 3}, then 3 and 1 are
  // erased.
  void remove(std::vector<std::size_t> positions) {
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    for (auto it = positions.rbegin(); it != positions.rend(); ++it) bodies_.erase(bodies_.begin() + static_cast<std::ptrdiff_t>(*it));
  }

  // The first frame wins; those from later targets are ignored.
  void keep_frame(const std::optional<SketchFrame>& f) {
    if (!frame_ && f) frame_ = f;
  }

  // Must come after the last edit: it compares bodies_ with the input list as it stands, so a
  // later change would go unmarked.
  Outcome<BodiesResult> finish() {
    mark_changed_bodies(before_, bodies_, f_.id);
    auto split = split_multi_solid_bodies(f_.id, bodies_, counter_);
    if (!split) return std::unexpected(std::move(split.error()));
    return BodiesResult{std::move(*split), frame_};
  }

  // Folds the tools into the target one by one, each boolean taking the previous result as its
  // target.
  Outcome<BodiesResult> combine(const doc::CombineFeature& r) {
    if (r.op == doc::BooleanOp::NewBody)
      return failure(std::string(model("operation de combinaison invalide", "invalid combine operation")));
    const auto target = find_body(bodies_, r.target);
    if (target < 0) return failure(body_not_found_text(r.target));
    std::vector<doc::BodyId> tools;
    for (const doc::BodyId& t : r.tools) {
      // A target listed among its own tools is skipped; otherwise it would be combined with itself
      // and then removed as a used tool.
      if (!(t == r.target)) tools.push_back(t);
    }
    // Nothing to combine: the list goes back as it is, with nothing marked or split.
    if (tools.empty()) return BodiesResult{std::move(bodies_), std::nullopt};
    SharedBody accumulated = bodies_[static_cast<std::size_t>(target)].data;
    std::vector<std::size_t> tool_positions;
    for (const doc::BodyId& t : tools) {
      const auto at = find_body(bodies_, t);
      if (at < 0) return failure(body_not_found_text(t));
      tool_positions.push_back(static_cast<std::size_t>(at));
      // Each tool goes in as a copy with its own kernel shape, apart from the body in the list,
      // which stays in the result when keep_tools is set.
      auto combined = combine_with_tool(f_.id, accumulated, share(copy_body_data(*bodies_[static_cast<std::size_t>(at)].data)), r.op);
      if (!combined) return std::unexpected(std::move(combined.error()));
      if (!*combined) return empty_body();
      accumulated = std::move(*combined);
    }
    bodies_[static_cast<std::size_t>(target)].data = accumulated;
    if (!r.keep_tools) {
      // Inheriting comes before removal because the target is held as a position. With the target
      // at 2 and a tool at 0, removing the tool first would leave the target at 1.
      inherit_body_features(bodies_, static_cast<std::size_t>(target), tools);
      remove(tool_positions);
    }
    return finish();
  }

  Outcome<BodiesResult> on(const body_target::NoBody&) {
    auto result = evaluate(nullptr);
    if (!result) return std::unexpected(std::move(result.error()));
    keep_frame(result->frame);
    return finish();
  }

  // The chosen body alone, or all of them without a choice. Here an evaluation that fails with an
  // empty solid is an error, not a removal.
  Outcome<BodiesResult> on(const body_target::EachBody&) {
    std::vector<std::size_t> targets;
    if (f_.body) {
      const auto at = find_body(bodies_, *f_.body);
      if (at < 0) return failure(body_not_found_text(*f_.body));
      targets.push_back(static_cast<std::size_t>(at));
    } else if (bodies_.empty()) {
      return on_new_body();
    } else {
      for (std::size_t i = 0; i < bodies_.size(); ++i) targets.push_back(i);
    }
    return on_targets(targets, false);
  }

  // Picks a single body: the chosen one, else the one whose faces and edges lie closest to the
  // references' hints, else the last. With an empty list the feature is evaluated on null.
  Outcome<BodiesResult> on(const body_target::References& refs) {
    std::optional<std::size_t> target;
    if (f_.body) {
      const auto at = find_body(bodies_, *f_.body);
      if (at < 0) return failure(body_not_found_text(*f_.body));
      target = static_cast<std::size_t>(at);
    } else if (!bodies_.empty()) {
      if (!refs.faces.empty() || !refs.edges.empty()) {
        std::optional<double> best;
        for (std::size_t i = 0; i < bodies_.size(); ++i) {
          const auto score = reference_match_score(refs.faces, refs.edges, *bodies_[i].data);
          // Strictly less, so the earlier body keeps a tie: scores 0.5, 0.2, 0.2 pick position 1.
          // Bodies where a reference does not resolve have no score and are passed over.
          // strong_order gives doubles a total order, which plain < does not for NaN.
          if (score && (!best || std::strong_order(*score, *best) == std::strong_ordering::less)) {
            best = score;
            target = i;
          }
        }
      }
      // Reached with no references at all, or when no body resolves all of them.
      if (!target) target = bodies_.size() - 1;
    }
    auto result = evaluate(target ? bodies_[*target].data : nullptr);
    if (!result) return std::unexpected(std::move(result.error()));
    keep_frame(result->frame);
    if (target && result->body) bodies_[*target].data = result->body;
    return finish();
  }

  // An empty list or NewBody is settled first, so a chosen body is not even looked up then.
  // Without a choice, a difference goes to every body, a union of the overlap_merged kinds to the
  // bodies it meets, and the rest, such as an intersection, to the last body.
  Outcome<BodiesResult> on(const body_target::Operation& operation) {
    const doc::BooleanOp op = operation.op;
    if (bodies_.empty() || op == doc::BooleanOp::NewBody) return on_new_body();
    std::vector<std::size_t> targets;
    if (f_.body) {
      const auto at = find_body(bodies_, *f_.body);
      if (at < 0) return failure(body_not_found_text(*f_.body));
      targets.push_back(static_cast<std::size_t>(at));
    } else if (op == doc::BooleanOp::Difference) {
      for (std::size_t i = 0; i < bodies_.size(); ++i) targets.push_back(i);
    } else if (op == doc::BooleanOp::Union && overlap_merged(f_.kind)) {
      return overlap_merge();
    } else {
      targets.push_back(bodies_.size() - 1);
    }
    return on_targets(targets, true, op == doc::BooleanOp::Difference);
  }

  // The feature on no body: what it makes, when anything, is a new body.
  Outcome<BodiesResult> on_new_body() {
    auto result = evaluate(nullptr);
    if (!result) return std::unexpected(std::move(result.error()));
    keep_frame(result->frame);
    if (result->body) bodies_.push_back(new_body_entry(0, f_.id, result->body, counter_));
    return finish();
  }

  // The feature on each target in turn; a target it leaves without a body is removed, and so, with
  // `empty_removes` and two targets or more, is one it fails on with an empty solid. A `cut` must take
  // material from at least one of them: one that leaves them all as they were fails.
  Outcome<BodiesResult> on_targets(const std::vector<std::size_t>& targets, bool empty_removes, bool cut = false) {
    std::vector<std::size_t> marked;
    bool removed = false;
    for (const std::size_t t : targets) {
      // Holds on to the old body, which the cut test needs next to the new one.
      const SharedBody before = bodies_[t].data;
      auto result = evaluate(before);
      if (!result) {
        // With a single target the empty-solid error is passed on, so such a cut fails instead of
        // deleting the only body it was given.
        if (empty_removes && targets.size() >= 2 && result.error().kind == BuildErrorKind::EmptySolid) {
          marked.push_back(t);
          removed = true;
          continue;
        }
        return std::unexpected(std::move(result.error()));
      }
      keep_frame(result->frame);
      if (result->body) {
        removed = removed || (cut && cut_removed_material(before, result->body));
        bodies_[t].data = result->body;
      } else {
        // Marked, not erased, because the targets still to come are positions in this same list.
        marked.push_back(t);
        removed = true;
      }
    }
    // Losing a whole body counts as removal too: a cut that empties one of three bodies and leaves
    // two untouched succeeds with two bodies.
    if (cut && !removed) return failure(BuildError::nothing_removed());
    remove(marked);
    return finish();
  }

  // Kinds whose union is built as a separate body and then joined to what it overlaps. Rib,
  // Thicken and Form are not among them, so their union goes to the last body.
  static bool overlap_merged(const doc::FeatureKind& kind) {
    return std::holds_alternative<fk::Extrude>(kind) || std::holds_alternative<fk::Revolve>(kind) ||
           std::holds_alternative<fk::Primitive>(kind) || std::holds_alternative<fk::Import>(kind) ||
           std::holds_alternative<fk::Solid>(kind) || std::holds_alternative<fk::Sweep>(kind) ||
           std::holds_alternative<fk::Loft>(kind) || std::holds_alternative<fk::Pipe>(kind) ||
           std::holds_alternative<fk::Coil>(kind);
  }

  // Evaluates the feature on no body to get the tool, then unites it with each body it overlaps.
  // The first of these keeps its slot and the others are absorbed: with overlaps at 1 and 3, slot
  // 1 holds the union and slot 3 is removed.
  Outcome<BodiesResult> overlap_merge() {
    auto result = evaluate(nullptr);
    if (!result) return std::unexpected(std::move(result.error()));
    keep_frame(result->frame);
    if (!result->body) return BodiesResult{std::move(bodies_), frame_};
    const SharedBody tool = result->body;
    std::vector<std::size_t> overlapping;
    for (std::size_t i = 0; i < bodies_.size(); ++i) {
      // Compares boxes only, so a body can count as overlapping although the solids themselves do
      // not touch.
      if (boxes_overlap(tool->shape, bodies_[i].data->shape)) overlapping.push_back(i);
    }
    if (overlapping.empty()) {
      bodies_.push_back(new_body_entry(0, f_.id, tool, counter_));
      return finish();
    }
    // Asked only once a join is certain; a tool that meets no body has already been added as a new
    // one.
    if (auto refused = check_import_join(f_, tool); !refused) return std::unexpected(refused.error());
    auto merged = combine_with_tool(f_.id, bodies_[overlapping.front()].data, tool, doc::BooleanOp::Union);
    if (!merged) return std::unexpected(std::move(merged.error()));
    if (!*merged) return empty_body();
    SharedBody accumulated = std::move(*merged);
    for (std::size_t k = 1; k < overlapping.size(); ++k) {
      auto next = combine_with_tool(f_.id, accumulated, share(copy_body_data(*bodies_[overlapping[k]].data)),
                                    doc::BooleanOp::Union);
      if (!next) return std::unexpected(std::move(next.error()));
      if (!*next) return empty_body();
      accumulated = std::move(*next);
    }
    const std::size_t first = overlapping.front();
    bodies_[first].data = accumulated;
    const std::vector<std::size_t> further(overlapping.begin() + 1, overlapping.end());
    // The ids of the absorbed bodies must be read before remove, which makes the positions in
    // further stale.
    inherit_body_features(bodies_, first, body_ids_at(bodies_, further));
    remove(further);
    return finish();
  }

  const FeatureContext& c_;
  const doc::Feature& f_;
  const BodyList& before_;
  std::uint64_t& counter_;
  BodyList bodies_;
  std::optional<SketchFrame> frame_;
  ToolCache tools_;
};

}  // namespace

Outcome<BodiesResult> apply_feature_to_bodies(const FeatureContext& context, const doc::Feature& feature,
                                              const BodyList& bodies, std::uint64_t& counter) {
  return Step(context, feature, bodies, counter).run();
}

}  // namespace vx::features
