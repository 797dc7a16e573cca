/*
 * Compares the ids stored in a sketch, or in a single constraint, with the size of the list each
 * one points into. One Checker carries the sketch and the first error through a whole walk; once
 * an error is set, later checks do nothing. Each step passes a French and an English place name,
 * which end up in the message next to the kind and number of the bad id. The order of the walk
 * therefore decides which problem is reported when there are several.
 */
#include "sketch/model/validate.hpp"

#include <fmt/format.h>

#include "sketch/records/fields.hpp"

namespace vx::sketch {

namespace {

// Both names point at string literals, so a Kind can be copied and kept freely.
struct Kind {
  const char* fr;
  const char* en;
};

// The last branch takes whatever type is not listed above it, so a new id type needs its own
// branch here and in list_size, or it is named and measured as a conic.
template <class Id>
constexpr Kind kind_of() {
  if constexpr (std::is_same_v<Id, PointId>) return {"point", "point"};
  else if constexpr (std::is_same_v<Id, LineId>) return {"ligne", "line"};
  else if constexpr (std::is_same_v<Id, CircleId>) return {"cercle", "circle"};
  else if constexpr (std::is_same_v<Id, ArcId>) return {"arc", "arc"};
  else if constexpr (std::is_same_v<Id, SplineId>) return {"spline", "spline"};
  else if constexpr (std::is_same_v<Id, EllipseId>) return {"ellipse", "ellipse"};
  else return {"conique", "conic"};
}

// The id's type alone selects the list, so the same index can be valid as a PointId and out of
// range as an ArcId.
template <class Id>
std::size_t list_size(const Sketch& s) {
  if constexpr (std::is_same_v<Id, PointId>) return s.points.size();
  else if constexpr (std::is_same_v<Id, LineId>) return s.lines.size();
  else if constexpr (std::is_same_v<Id, CircleId>) return s.circles.size();
  else if constexpr (std::is_same_v<Id, ArcId>) return s.arcs.size();
  else if constexpr (std::is_same_v<Id, SplineId>) return s.splines.size();
  else if constexpr (std::is_same_v<Id, EllipseId>) return s.ellipses.size();
  else return s.conics.size();
}

struct Where {
  std::string fr;
  std::string en;
};

// Holds a reference to the sketch, so the sketch must outlive the checker and keep its lists
// unchanged during the walk.
class Checker {
 public:
  explicit Checker(const Sketch& s) : s_(s) {}

  template <class Id>
  void id(Id v, const Where& where) {
    // Valid indexes run from 0 to size - 1: with three points, 2 passes and 3 fails, and an empty
    // list rejects any id. Testing error_ first is what keeps the first error from being
    // overwritten.
    if (error_ || v.index < list_size<Id>(s_)) return;
    Kind k = kind_of<Id>();
    error_ = i18n::TextPair{fmt::format("identifiant invalide : {} {} dans {}", k.fr, v.index, where.fr),
                            fmt::format("invalid id: {} {} in {}", k.en, v.index, where.en)};
  }
  template <class V>
  void variant(const V& v, const Where& where) {
    // The alternatives wrap their id in `value`, and the type of that value picks the list to
    // compare with.
    std::visit([&](auto w) { id(w.value, where); }, v);
  }
  void constraint(const Constraint& c, const Where& where) {
    std::visit(
        [&](const auto& k) {
          detail::for_each_field(k, [&](const auto& f) {
            using F = std::decay_t<decltype(f)>;
            // Round and PathCurve hold their id one level down, inside a variant. Fields that
            // match neither branch, such as dimension values or an ArcEnd, are skipped without a
            // message, so a new id type must be added to this list to be checked at all.
            if constexpr (std::is_same_v<F, Round> || std::is_same_v<F, PathCurve>) variant(f, where);
            else if constexpr (std::is_same_v<F, PointId> || std::is_same_v<F, LineId> ||
                               std::is_same_v<F, CircleId> || std::is_same_v<F, ArcId> ||
                               std::is_same_v<F, SplineId> || std::is_same_v<F, EllipseId> ||
                               std::is_same_v<F, ConicId>)
              id(f, where);
          });
        },
        c);
  }
  std::expected<void, i18n::TextPair> result() const {
    if (error_) return std::unexpected(*error_);
    return {};
  }

 private:
  const Sketch& s_;
  std::optional<i18n::TextPair> error_;
};

Where at(const char* fr, const char* en, std::size_t i) {
  return {fmt::format("{} {}", fr, i), fmt::format("{} {}", en, i)};
}

}  // namespace

// Looks only at the ids inside `c`; the sketch's own records are not walked, so this stays cheap
// for testing one constraint before it is added.
std::expected<void, i18n::TextPair> validate_constraint(const Sketch& s, const Constraint& c) {
  Checker k(s);
  k.constraint(c, {"la contrainte", "the constraint"});
  return k.result();
}

std::expected<void, i18n::TextPair> validate_sketch(const Sketch& s) {
  Checker k(s);
  k.id(s.origin, {"l'origine", "the origin"});
  k.id(s.axes.first, {"les axes", "the axes"});
  k.id(s.axes.second, {"les axes", "the axes"});
  for (std::size_t i = 0; i < s.lines.size(); ++i) {
    Where w = at("la ligne", "line", i);
    k.id(s.lines[i].a, w);
    k.id(s.lines[i].b, w);
  }
  for (std::size_t i = 0; i < s.circles.size(); ++i) k.id(s.circles[i].center, at("le cercle", "circle", i));
  for (std::size_t i = 0; i < s.arcs.size(); ++i) k.id(s.arcs[i].center, at("l'arc", "arc", i));
  for (std::size_t i = 0; i < s.splines.size(); ++i) {
    Where w = at("la spline", "spline", i);
    const Spline& sp = s.splines[i];
    for (PointId p : sp.points) k.id(p, w);
    // Either handle may be absent on its own, so each is tested before it is read.
    if (sp.handles.first) k.id(*sp.handles.first, w);
    if (sp.handles.second) k.id(*sp.handles.second, w);
    for (auto [p, h] : sp.inner) {
      k.id(p, w);
      k.id(h, w);
    }
  }
  for (std::size_t i = 0; i < s.ellipses.size(); ++i) {
    Where w = at("l'ellipse", "ellipse", i);
    const Ellipse& e = s.ellipses[i];
    k.id(e.center, w);
    k.id(e.major, w);
    if (e.ends) {
      k.id(e.ends->first, w);
      k.id(e.ends->second, w);
    }
  }
  for (std::size_t i = 0; i < s.conics.size(); ++i) {
    Where w = at("la conique", "conic", i);
    k.id(s.conics[i].start, w);
    k.id(s.conics[i].end, w);
    k.id(s.conics[i].apex, w);
  }
  for (std::size_t i = 0; i < s.texts.size(); ++i) {
    Where w = at("le texte", "text", i);
    k.id(s.texts[i].anchor, w);
    if (s.texts[i].path) k.variant(s.texts[i].path->curve, w);
  }
  for (std::size_t i = 0; i < s.constraints.size(); ++i)
    k.constraint(s.constraints[i], at("la contrainte", "constraint", i));
  // Driven dimensions are stored as constraints too, so the same field walk serves them; only the
  // place name differs.
  for (std::size_t i = 0; i < s.driven.size(); ++i)
    k.constraint(s.driven[i], at("la cote pilotee", "driven dimension", i));
  return k.result();
}

}  // namespace vx::sketch
