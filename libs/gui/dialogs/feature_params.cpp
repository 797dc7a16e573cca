/*
 * Draws the parameter rows of one feature kind and writes what the user changes straight into the
 * kind it was given. The public entry builds a Section for the call, then a visit on the kind
 * picks the row function that draws into the section's area, top to bottom. Row results are folded
 * into the section's outcome, which goes back to the caller at the end. Order matters inside a row
 * function: a choice that makes other data stale runs before the rows showing that data, so they
 * already draw the new state. Faces and edges come in as the caller's selection and are copied
 * into the feature by the rows that take them.
 */
#include "gui/dialogs/feature_params.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <memory>
#include <span>

#include "app/dialogs/param_rules.hpp"
#include "app/dialogs/reference_labels.hpp"
#include "doc-model/document/dependencies.hpp"
#include "doc-model/tables/hole_sizes.hpp"
#include "doc-model/tables/iso_threads.hpp"
#include "gui/dialogs/feature_rows.hpp"
#include "gui/dialogs/loft_panel.hpp"
#include "pennox/i18n/number.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/palette.hpp"
#include "pennox/widgets/buttons.hpp"
#include "pennox/widgets/draw.hpp"
#include "pennox/widgets/fields.hpp"
#include "pennox/widgets/labels.hpp"

namespace vx::gui::dialogs {

namespace {

using pennox::Ui;
using i18n::ui;
namespace fk = doc::feature_kind;

// One frame of one section: what every row reads, and the outcome they leave.
struct Section {
  // These references and the two spans below borrow from the caller, so a Section must not outlive
  // the feature_params_section call that builds it. That call fills the struct by position: a
  // field added or moved here needs the same change there.
  app::AppState& app;
  Ui& ui;
  doc::FeatureId id;
  BindingContext& bind;
  std::span<const doc::FaceRef> faces;
  std::span<const doc::EdgeRef> edges;
  // Built once per call and held by value, so the rows of one drawing offer the same lists even
  // after an earlier row has edited the feature.
  app::DialogChoices choices;
  // An address inside the feature being edited, compared and not dereferenced. It matches while
  // the rows pass the feature's own fields; a row given the address of a local copy would not be
  // marked as waiting.
  const void* waiting = nullptr;  // the input a pick fills next
  // Rows go through changed() or later(), which take the outcome so far as input. Assigning a
  // row's result here directly would drop an edit reported by a row above it.
  RowOutcome outcome = RowOutcome::Unchanged;

  void changed(bool yes) { outcome = edited_if(outcome, yes); }
  // Just a lower bound goes to the row. Signed values pass -kMaxValue, strictly positive sizes a
  // small number such as 0.001, and fields where 0 means automatic pass 0.0. A rule with an upper
  // bound needs its own step after the row, as the surface revolve has for 360 degrees.
  void number(std::string_view label, std::string_view key, double& value, double step, double min) {
    outcome = later(outcome, bound_value_row(bind, ui, label, key, value, step, min));
  }
  bool waits(const void* field) const { return field == waiting; }
  // The parameter hides the member of the same name: here `id` is the feature's sketch field, not
  // the feature's own id, and its address is what waits() compares. The change is already recorded
  // in the outcome; the returned flag lets the caller clear curves or profiles chosen in the
  // former sketch.
  bool sketch(std::string_view salt, std::string_view label, doc::FeatureId& id) {
    const bool c = feature_choice_row(ui, salt, label, id, choices.sketches, waits(&id));
    changed(c);
    return c;
  }
  // Offers choices.path_sketches where sketch() offers choices.sketches. It returns the change for
  // the same reason, since the path curves picked before belong to the former path.
  bool path(doc::FeatureId& id) {
    const bool c = path_choice_row(ui, id, choices.path_sketches, waits(&id));
    changed(c);
    return c;
  }
  void plane(std::string_view salt, std::string_view label, doc::PlaneRef& p) {
    // The reference's label is worked out from its value before the row runs, so a choice made in
    // this row does not alter the text passed to it in the same call.
    changed(plane_choice_row(ui, salt, label, p, choices.planes, app::plane_ref_label(app, p), waits(&p)));
  }
  void axis(std::string_view salt, std::string_view label, doc::AxisRef& a) {
    changed(axis_choice_row(ui, salt, label, a, choices.axes, app::axis_ref_label(app, a), waits(&a)));
  }
  void check(std::string_view id_, std::string_view label, bool& value) { changed(checkbox_row(ui, id_, label, value)); }
  template <class T>
  void choose(T& value, std::initializer_list<std::pair<T, std::string_view>> options) {
    // The value is edited in place. Choices that need more than an assignment, such as the split
    // form or the thicken side, call choice_of on a local instead and apply the result through a
    // helper.
    changed(choice_of<T>(ui, value, options));
  }
  void op(doc::BooleanOp& o) { changed(operation_choice(ui, o)); }
  void space() { ui.add_space(4.0f); }
};

std::string_view to_pick() { return ui("(a choisir)", "(to pick)"); }

// Drops the pointer's type, so that inputs of different kinds (sketch ids, planes, axes) can be
// compared with one plain address.
const void* address(const doc::InputField& field) {
  return std::visit([](const auto* p) -> const void* { return p; }, field);
}

// The first input still unset: the one the next pick fills.
const void* waiting_input(const doc::FeatureKind& kind) {
  // The order given by doc::feature_inputs decides which input comes first. With two inputs unset,
  // the second is marked only after the first has been filled.
  for (const doc::FeatureInput& input : doc::feature_inputs(kind))
    if (doc::input_is_unset(input)) return address(input.reference);
  // With no input left to fill, no row is marked, because waits() compares against addresses of
  // real fields and those are not null.
  return nullptr;
}

// A drop-down of sizes showing `current` closed, its series headings muted and never chosen; a current
// size that is no entry is only the closed text. The chosen size.
std::optional<app::SizeItem> size_drop_down(Ui& u, std::string_view id, const std::vector<app::SizeItem>& items,
                                            const std::string& current) {
  std::vector<std::string> texts;
  // Plain bool arrays, since std::vector<bool> packs its bits and cannot give the std::span<const
  // bool> the widget takes. The trailing () sets the flags to false, and the extra element keeps
  // the arrays non-empty for an empty list.
  const std::unique_ptr<bool[]> checked(new bool[items.size() + 1]());
  const std::unique_ptr<bool[]> headings(new bool[items.size() + 1]());
  // One past the last entry stands for "no entry is current". With 12 items the index starts at 12
  // and stays there when none is selected, as for a typed size that is not in the list.
  std::size_t index = items.size();
  for (std::size_t i = 0; i < items.size(); ++i) {
    texts.push_back(items[i].text);
    // A heading flagged as selected is left unchecked, so it cannot become the current entry.
    checked[i] = items[i].selected && !items[i].heading;
    headings[i] = items[i].heading;
    // The first selected entry wins when several are flagged; the later ones stay checked but do
    // not move the index.
    if (checked[i] && index == items.size()) index = i;
  }
  const pennox::Rect a = u.available_rect();
  // The list gets a strip 26 high, cut shorter when less height is left in the area.
  Ui row = u.child(pennox::Rect{a.x0, a.y0, a.x1, std::min(a.y1, a.y0 + 26.0f)}, pennox::Layout::row());
  std::size_t chosen = index;
  // The automatic entry chosen while it shows selected still clears a pitch typed beside it.
  const bool picked = widgets::drop_down(row, id, chosen, texts, 320.0f, current,
                                         std::span<const bool>(checked.get(), items.size()),
                                         std::span<const bool>(headings.get(), items.size()), true);
  u.take(row);
  // Guards the lookup below: without a pick, with the index still one past the end, or on a
  // heading, there is no size to return. A returned size may equal the current one, so callers
  // compare before they report an edit.
  if (!picked || chosen >= items.size() || items[chosen].heading) return std::nullopt;
  return items[chosen];
}

std::string decimals(double value, int n) { return i18n::format_number(value, n); }

void thread_rows(Section& s, doc::ThreadFeature& t) {
  // The face is shown and not edited in this row; the button further down assigns it from the
  // selection.
  header_value_row(s.ui, "Face", t.face.name.empty() ? to_pick() : std::string_view(t.face.name));
  s.check("cosmetic", ui("Filetage cosmetique (leger, sans filet modelise)", "Cosmetic thread (light, no modeled thread)"),
          t.cosmetic);
  // Without a reading, the designation, the diameter, the size list and the chamfer are left out,
  // while the nominal diameter and pitch rows below stay, so the thread can still be set by hand.
  // The reading is taken after the cosmetic check box and before the size list.
  if (const auto reading = app::thread_reading(s.app, s.id, t)) {
    header_value_row(s.ui, ui("Designation", "Designation"), reading->designation);
    header_value_row(s.ui,
                     reading->internal ? ui("Diametre sur dents (D1)", "Minor diameter (D1)")
                                       : ui("Diametre a fond de filet (d3)", "Root diameter (d3)"),
                     decimals(reading->small_diameter, 3));
    // The comparison keeps a repeated choice from counting as an edit. With a typed pitch of 0.9,
    // choosing an entry of the same diameter whose pitch is 0 does differ, so the pitch goes back
    // to 0 and the edit is recorded.
    if (const auto size = size_drop_down(s.ui, "thread-size", app::thread_size_list(t), app::thread_size_text(t));
        size && (size->diameter != t.diameter || size->pitch != t.pitch)) {
      t.diameter = size->diameter;
      t.pitch = size->pitch;
      s.changed(true);
    }
    // Offered for an internal thread that is modeled. Hiding the row leaves the stored value as it
    // is, so it is back when the thread is modeled again.
    if (reading->internal && !t.cosmetic)
      s.check("entry-chamfer", ui("Chanfrein d'entree (90°, 1,05 x D)", "Entry chamfer (90°, 1.05 x D)"),
              t.entry_chamfer);
  }
  {
    // The area's enabled state is saved and put back around the button, otherwise an empty
    // selection would also disable the rows below.
    const bool was = s.ui.enabled();
    s.ui.set_enabled(!s.faces.empty());
    const pennox::Response b = widgets::icon_text_button(s.ui, "", ui("Face selectionnee", "Selected face"));
    widgets::register_widget(s.ui, "button", "feature-selected-face", b);
    s.ui.set_enabled(was);
    // front() on an empty span is undefined, so the selection is tested again here and the click
    // alone does not decide. With several faces selected the first is taken and the rest are
    // ignored.
    if (b.clicked && !s.faces.empty()) {
      t.face = s.faces.front();
      s.changed(true);
    }
  }
  // The bound of 0.0 is needed by this row and the two below: 0 is a valid entry there, standing
  // for the automatic diameter, the coarse pitch and the full length. A small positive minimum
  // would make those settings impossible to type.
  s.number(ui("Diametre nominal (0 = auto)", "Nominal diameter (0 = auto)"), "diameter", t.diameter, 0.1, 0.0);
  s.number(ui("Pas (0 = ISO gros pas)", "Pitch (0 = ISO coarse)"), "pitch", t.pitch, 0.01, 0.0);
  s.number(ui("Longueur (0 = toute)", "Length (0 = full)"), "length", t.length, 0.1, 0.0);
  s.number(ui("Decalage", "Offset"), "offset", t.offset, 0.1, 0.0);
  s.check("left-hand", ui("Pas a gauche", "Left hand"), t.left_hand);
}

void rib_rows(Section& s, doc::RibFeature& r) {
  // The curves were picked in the former sketch, so they go when another one is chosen. This comes
  // before the curve row, which then shows the emptied choice at once.
  if (s.sketch("rib", ui("Esquisse", "Sketch"), r.sketch)) r.curves.clear();
  s.changed(curve_choice_row(s.ui, r.curves));
  s.number(ui("Epaisseur", "Thickness"), "thickness", r.thickness, 0.05, 0.001);
  s.space();
  s.choose<bool>(r.symmetric, {{true, ui("Symetrique", "Symmetric")}, {false, ui("Un cote", "One side")}});
  // A symmetric rib has no side to choose. The flag keeps its value while hidden, and the depth
  // two rows down is treated likewise when the extent is "to next".
  if (!r.symmetric) s.check("other-side", ui("Autre cote", "Other side"), r.other_side);
  s.space();
  s.choose<doc::RibExtent>(r.extent, {{doc::RibExtent::ToNext, ui("Jusqu'au suivant", "To next")},
                                      {doc::RibExtent::Depth, ui("Profondeur", "Depth")}});
  if (r.extent == doc::RibExtent::Depth) s.number(ui("Profondeur", "Depth"), "depth", r.depth, 0.1, 0.001);
  s.check("flip", ui("Inverser la direction", "Flip direction"), r.flip);
  // A web stops here, so the draft and fillet rows are not offered for it; values already stored
  // in those fields stay untouched.
  if (r.web) {
    info_callout(s.ui, ui("L'ame : chaque courbe ouverte de l'esquisse donne une paroi poussee selon la normale de "
                          "l'esquisse jusqu'au corps ; ses bouts sont prolonges jusqu'aux parois qui la ferment.",
                          "The web: each open curve of the sketch gives a wall pushed along the sketch normal to the "
                          "body; its ends are extended to the walls that close it."));
    return;
  }
  s.number(ui("Depouille (deg)", "Draft (deg)"), "draft", r.draft, 0.1, -45.0);
  // Where the thickness is measured matters just with a draft: at 0 the walls are parallel and the
  // thickness is the same along the height. The test is exact, so a draft of 0.1 already shows the
  // row.
  if (r.draft != 0.0) s.changed(rib_thickness_at_row(s.ui, r.from_top));
  s.number(ui("Conge au pied", "Fillet radius"), "fillet", r.fillet, 0.1, 0.0);
  info_callout(s.ui, ui("La nervure part de la courbe ouverte, parallelement au plan de l'esquisse, vers le corps ; ses "
                        "bouts sont prolonges jusqu'aux parois qui la ferment.",
                        "The rib grows from the open curve, parallel to the sketch plane, toward the body; its ends "
                        "are extended to the walls that close it."));
}

void hole_rows(Section& s, doc::HoleFeature& h) {
  // The result is not used, unlike in the other sketch rows: h.points holds point references of
  // its own, and choosing another sketch leaves them in place.
  s.sketch("points", "Points", h.sketch);
  (void)widgets::wrapped_label(
      s.ui,
      ui("Points de construction, sommets ou points d'esquisse : cliquez-les dans la vue (un second clic les retire).",
         "Construction points, vertices or sketch points: click them in the view (click again to remove)."),
      theme::active_palette().text_muted(), widgets::font(s.ui, theme::PROPORTIONAL, 11.0f));
  // The removal waits until the loop is over. Erasing inside it would shift the later points under
  // the loop's index, and one row would be skipped in this drawing.
  std::optional<std::size_t> removed;
  for (std::size_t i = 0; i < h.points.size(); ++i)
    if (drill_point_row(s.ui, i, app::point_ref_label(s.app, h.points[i]))) removed = i;
  if (removed) {
    h.points.erase(h.points.begin() + static_cast<std::ptrdiff_t>(*removed));
    s.changed(true);
  }
  // The drilling plane is offered when there are picked points. The test follows the removal, so
  // taking away the last point hides the plane row in the same drawing.
  if (!h.points.empty()) {
    const auto* datum = std::get_if<doc::plane_ref::Datum>(&h.plane);
    // A datum plane whose value is 0 means that the plane is found automatically. Another datum or
    // another kind of plane is shown by its label and can be cleared back to automatic.
    const bool automatic = datum && datum->value.value == 0;
    const std::string text = automatic ? std::string(ui("Automatique", "Automatic")) : app::plane_ref_label(s.app, h.plane);
    if (drill_plane_row(s.ui, text, !automatic)) {
      h.plane = doc::plane_ref::Datum{};
      s.changed(true);
    }
  }
  s.choose<doc::HoleKind>(h.kind, {{doc::HoleKind::Simple, "Simple"},
                                   {doc::HoleKind::Counterbore, ui("Lamage", "Counterbore")},
                                   {doc::HoleKind::Countersink, ui("Fraisage", "Countersink")}});
  // Resolved from the hole as the rows above left it, and used below for the read-only dimensions.
  // The hole itself keeps its own fields, so the resolved numbers are not written into it.
  const doc::HoleFeature made = doc::resolve_hole_dimensions(h);
  app::HoleStandardChoice standard = app::hole_standard_choice(h);
  // The row edits the local choice and the helper then converts the hole. It also gets the
  // dialog's kept_hole, so this step needs an open dialog.
  if (drill_standard_row(s.ui, standard)) {
    app::switch_hole_standard(h, s.id, standard, s.app.dialog->kept_hole);
    s.changed(true);
  }
  // Tested after the switch above, so the rows follow the form just chosen: a typed diameter
  // without a standard, a size list with one.
  if (!h.standard) {
    s.number(ui("Diametre", "Diameter"), "diameter", h.diameter, 0.1, 0.001);
  } else {
    std::vector<app::SizeItem> sizes = app::standard_hole_size_list(*h.standard);
    const std::string current = doc::thread_designation(h.standard->diameter, h.standard->pitch);
    // The standard's own diameter and pitch are the ones compared and written here; h.diameter is
    // not touched, so it still holds its value if the standard is dropped.
    if (const auto size = size_drop_down(s.ui, "hole-size", sizes, current);
        size && (size->diameter != h.standard->diameter || size->pitch != h.standard->pitch)) {
      h.standard->diameter = size->diameter;
      h.standard->pitch = size->pitch;
      s.changed(true);
    }
    // A tapped hole is labelled with its tap drill and the other fits with a clearance hole,
    // though both show the same resolved diameter, to two decimals.
    const bool tapped = h.standard->fit == doc::HoleFit::Tapped;
    if (tapped)
      s.check("modeled", ui("Modeliser le filet (sinon filetage cosmetique)", "Model the thread (otherwise cosmetic thread)"),
              h.standard->modeled);
    header_value_row(s.ui, tapped ? ui("Trou de taraudage", "Tap drill") : ui("Trou de passage", "Clearance hole"),
                     decimals(made.diameter, 2));
    // With a standard the head sizes come from the resolved hole and are read-only. A countersink
    // shows the head diameter alone, a counterbore its depth as well.
    if (h.kind != doc::HoleKind::Simple) {
      header_value_row(s.ui, ui("Diametre de tete", "Head diameter"), decimals(made.head_diameter, 2));
      if (h.kind == doc::HoleKind::Counterbore)
        header_value_row(s.ui, ui("Profondeur de tete", "Head depth"), decimals(made.head_depth, 2));
    }
  }
  s.check("through", ui("Debouchant", "Through all"), h.through);
  // A through hole has neither a depth nor a tip to set. Both values stay stored and come back
  // when the box is cleared.
  if (!h.through) {
    s.number(ui("Profondeur", "Depth"), "depth", h.depth, 0.1, 0.001);
    s.number(ui("Angle de pointe", "Tip angle"), "tip_angle", h.tip_angle, 1.0, 0.0);
  }
  // Typed head sizes belong to holes without a standard, which keeps them apart from the read-only
  // head rows above. The last field depends on the kind: a depth for the counterbore, an angle of
  // at least 1 for the countersink.
  if (h.kind != doc::HoleKind::Simple && !h.standard) {
    s.number(ui("Diametre de tete", "Head diameter"), "head_diameter", h.head_diameter, 0.1, 0.001);
    if (h.kind == doc::HoleKind::Counterbore)
      s.number(ui("Profondeur de tete", "Head depth"), "head_depth", h.head_depth, 0.1, 0.001);
    else
      s.number(ui("Angle de fraisure", "Countersink angle"), "head_angle", h.head_angle, 1.0, 1.0);
  }
  s.check("flip", ui("Inverser", "Flip"), h.flip);
}

bool section_choice(Section& s, doc::Section& section) {
  using S = doc::Section;
  const bool c = choice_of<S>(s.ui, section, {{S::Circle, ui("Rond", "Circle")},
                                              {S::Square, ui("Carre", "Square")},
                                              {S::TriangleOut, ui("Tri. ext.", "Tri. out")},
                                              {S::TriangleIn, ui("Tri. int.", "Tri. in")}});
  // The edit is already folded into the outcome here. A caller that also passed the returned flag
  // to changed() would report the same edit twice.
  s.changed(c);
  return c;
}

void coil_rows(Section& s, doc::CoilFeature& c) {
  s.axis("axis", ui("Axe", "Axis"), c.axis);
  info_callout(s.ui, ui("Cliquer un segment d'esquisse, une arete droite, un axe de construction ou une face cylindrique : "
                        "il devient l'axe. Un segment donne sa longueur au ressort (pas et diametres ajustes).",
                        "Click a sketch segment, a straight edge, a construction axis or a cylindrical face: it becomes "
                        "the axis. A segment gives its length to the spring (pitch and diameters adjusted)."));
  s.number(ui("Decalage", "Offset"), "offset", c.offset, 0.1, -kMaxValue);
  s.check("spiral", ui("Spirale plane", "Flat spiral"), c.spiral);
  // The flat spiral and the spring share the same fields and keys for diameter and pitch; the
  // labels alone differ. Switching the box therefore keeps the typed numbers: a pitch of 2 becomes
  // a radial pitch of 2.
  s.number(c.spiral ? ui("Diametre de depart", "Start diameter") : ui("Diametre", "Diameter"), "diameter", c.diameter,
           0.1, 0.001);
  s.number(c.spiral ? ui("Pas radial", "Radial pitch") : ui("Pas", "Pitch"), "pitch", c.pitch, 0.1, 0.001);
  s.number(ui("Tours", "Turns"), "turns", c.turns, 0.1, 0.01);
  // A flat spiral has no taper row, and a taper set before stays in the feature while the box is
  // ticked.
  if (!c.spiral) s.number(ui("Conicite (deg)", "Taper (deg)"), "taper", c.taper, 0.1, -80.0);
  section_choice(s, c.section);
  s.number(ui("Taille de section", "Section size"), "size", c.size, 0.05, 0.001);
  using P = doc::SectionPosition;
  s.choose<P>(c.position, {{P::Inside, ui("Interieur", "Inside")}, {P::Center, ui("Sur", "On")},
                           {P::Outside, ui("Exterieur", "Outside")}});
  s.check("clockwise", ui("Sens horaire", "Clockwise"), c.clockwise);
  s.op(c.op);
}

void sweep_rows(Section& s, doc::SweepFeature& w) {
  // Profiles and path curves are tied to their sketches, so each change of sketch empties its own
  // list: a new profile leaves the path curves alone, and a new path leaves the profiles.
  if (s.sketch("profile", ui("Profil", "Profile"), w.profile)) w.profiles.clear();
  s.changed(closed_profile_choice_row(s.ui, w.profiles));
  if (s.path(w.path)) w.path_curves.clear();
  s.changed(curve_choice_row(s.ui, w.path_curves));
  s.space();
  using O = doc::SweepOrientation;
  s.choose<O>(w.orientation, {{O::Perpendicular, ui("Perpendiculaire", "Perpendicular")},
                              {O::Parallel, ui("Parallele", "Parallel")}});
  s.op(w.op);
}

void loft_rows(Section& s, doc::LoftFeature& l) {
  // The panel edits the sections, rails, centerline and end conditions in place and reports one
  // outcome for them together. The surface loft calls the same panel with false in place of true,
  // and has no operation row after it.
  s.outcome = later(s.outcome, loft_sections_panel(s.app, s.ui, l.sections, l.rails, l.centerline, l.ruled, l.closed,
                                                   s.choices.path_sketches, true, &l.start, &l.end));
  s.op(l.op);
}

void pipe_rows(Section& s, doc::PipeFeature& p) {
  if (s.path(p.path)) {
    p.path_curves.clear();
    // A sketch path and body edges exclude each other. Choosing a real sketch drops the edges,
    // while going back to id 0, which is no sketch, leaves them.
    if (p.path.value != 0) p.edges.clear();
  }
  // The row merely raises this flag; the edges are emptied after it returns, so the list it was
  // given does not change while it is being drawn.
  bool clear_edges = false;
  if (!p.edges.empty()) pipe_edges_row(s.ui, clear_edges, p.edges);
  if (clear_edges) {
    p.edges.clear();
    s.changed(true);
  }
  // What the next click in the view sets: 0 for the path, 1 for the start limit, 2 for the end
  // limit. It lives in the command state and not in the feature, so changing it is deliberately
  // not passed to changed().
  std::uint8_t target = s.app.commands.pipe_limit_pick;
  (void)s.ui.label(ui("Choisir", "Pick"), widgets::font(s.ui, theme::PROPORTIONAL, 12.0f),
                   theme::active_palette().text_secondary());
  if (choice_of<std::uint8_t>(s.ui, target, {{0, ui("Trajectoire", "Path")}, {1, ui("Depart", "Start")}, {2, ui("Fin", "End")}}))
    s.app.commands.pipe_limit_pick = target;
  if (target != 0) {
    info_callout(s.ui, ui("Cliquer une face du corps, un plan de construction ou un plan de base : le tuyau est prolonge "
                          "tangentiellement et s'arrete dessus.",
                          "Click a face of the body, a construction plane or a base plane: the pipe is extended "
                          "tangentially and stops on it."));
  } else {
    // With edges chosen as the path there is no sketch curve to pick, so the row is left out until
    // the edges are cleared.
    if (p.edges.empty()) s.changed(curve_choice_row(s.ui, p.path_curves));
    info_callout(s.ui, ui("Ou cliquez des aretes adjacentes du corps : elles forment la trajectoire (un second clic en "
                          "retire une).",
                          "Or click adjacent edges of the body: they make the path (a second click removes one)."));
  }
  // The limit is tested first, since its label dereferences the optional; swapping the operands
  // would read an empty one. The same holds for the end limit below.
  if (p.start_limit && limit_row(s.ui, "start", ui("Limite de depart", "Start limit"),
                                 app::plane_ref_label(s.app, *p.start_limit))) {
    p.start_limit.reset();
    s.changed(true);
  }
  if (p.end_limit &&
      limit_row(s.ui, "end", ui("Limite de fin", "End limit"), app::plane_ref_label(s.app, *p.end_limit))) {
    p.end_limit.reset();
    s.changed(true);
  }
  section_choice(s, p.section);
  s.number(ui("Taille", "Size"), "size", p.size, 0.1, 0.001);
  s.check("hollow", ui("Creux", "Hollow"), p.hollow);
  // A solid pipe has no wall to set. The stored thickness survives and is used again when the pipe
  // is made hollow.
  if (p.hollow) s.number(ui("Paroi", "Wall"), "wall", p.wall, 0.05, 0.001);
  s.op(p.op);
}

void emboss_rows(Section& s, doc::EmbossFeature& e) {
  // The closed profiles chosen so far belong to the former sketch and are emptied before their row
  // is drawn.
  if (s.sketch("emboss", ui("Esquisse", "Sketch"), e.sketch)) e.profiles.clear();
  s.changed(closed_profile_choice_row(s.ui, e.profiles));
  header_value_row(s.ui, "Face", e.face.name.empty() ? to_pick() : std::string_view(e.face.name));
  s.number(ui("Profondeur", "Depth"), "depth", e.depth, 0.05, 0.001);
  s.choose<bool>(e.engrave, {{false, ui("En relief", "Emboss")}, {true, ui("En creux", "Deboss")}});
  info_callout(s.ui, ui("Les profils fermes (texte compris) sont projetes sur la face selon la normale de l'esquisse ; "
                        "cliquer la face dans la vue.",
                        "The closed profiles (text included) are projected on the face along the sketch normal; click "
                        "the face in the view."));
}

// Both copy the whole body the history has built so far, its holes with it; a copy that overlaps the
// original is joined to it and fills what lies under it.
std::string_view whole_body_note() {
  return ui("Copie le corps entier, trous compris ; une copie qui le chevauche lui est unie et comble ce qu'elle "
            "recouvre.",
            "Copies the whole body, holes included; a copy that overlaps it is joined to it and fills what it "
            "covers.");
}

void pattern_rows(Section& s, doc::PatternFeature& p) {
  info_callout(s.ui, whole_body_note());
  // A pattern has three forms: along a path, circular, or linear with an optional second
  // direction. The path form is tested first and returns, so it takes precedence over the circular
  // flag.
  if (p.path) {
    const std::string current = app::path_ref_label(s.app, *p.path);
    // The address is that of the value inside the optional, the one an input reference can point
    // to; the address of the optional itself has another type and meaning.
    s.changed(ref_choice_row(s.ui, "pattern-path", ui("Trajectoire", "Path"), *p.path, s.choices.paths, current,
                             s.waits(&*p.path)));
    // Looked up after the path row, which may have replaced one kind of path with another. Curves
    // can be chosen when the path is a sketch, and the other kinds have no such list.
    if (auto* sketch = std::get_if<doc::path_ref::Sketch>(&*p.path)) s.changed(curve_choice_row(s.ui, sketch->curves));
    s.outcome = later(s.outcome, count_value_row(s.ui, "count", ui("Quantite", "Quantity"), p.first.count));
    // 0 is a valid entry and spreads the copies over the full path, hence the bound of 0.0 where
    // the linear form accepts negative spacings.
    s.number(ui("Espacement (0 = tout)", "Spacing (0 = full)"), "spacing", p.first.spacing, 0.1, 0.0);
    s.check("orient", ui("Suivre la trajectoire", "Follow the path"), p.orient);
    return;
  }
  s.axis("first", ui("Axe", "Axis"), p.first.axis);
  s.outcome = later(s.outcome, count_value_row(s.ui, "count", ui("Quantite", "Quantity"), p.first.count));
  // One field serves two meanings. In a circular pattern it is the total angle in degrees, in a
  // linear one a length, and a negative value is accepted in both. A 90 typed as an angle would be
  // read as a spacing of 90 in the linear form.
  s.number(p.circular ? ui("Angle total (deg)", "Total angle (deg)") : ui("Espacement", "Spacing"), "spacing",
           p.first.spacing, 0.1, -kMaxValue);
  if (p.circular) return;
  // A local copy, because the check box needs a bool and the feature holds an optional direction.
  // The helper applies the new state, and p.second is tested again afterwards so that the rows
  // match it.
  bool second = p.second.has_value();
  if (checkbox_row(s.ui, "second-direction", ui("Deuxieme direction", "Second direction"), second)) {
    app::set_second_direction(p, second);
    s.changed(true);
  }
  if (p.second) {
    s.axis("second", ui("Axe 2", "Axis 2"), p.second->axis);
    s.outcome = later(s.outcome, count_value_row(s.ui, "count2", ui("Quantite 2", "Quantity 2"), p.second->count));
    s.number(ui("Espacement 2", "Spacing 2"), "spacing2", p.second->spacing, 0.1, -kMaxValue);
  }
}

void move_rows(Section& s, doc::MoveBodyFeature& m) {
  using M = doc::MoveMode;
  s.choose<M>(m.mode, {{M::Free, ui("Libre", "Free")},
                       {M::PointToPoint, ui("Point a point", "Point to point")},
                       {M::Align, ui("Aligner", "Align")}});
  // The modes differ in what the view's clicks fill: two axes or faces here, two points in the
  // next branch. The points are shown as text, while the axes can also be chosen from a list.
  if (m.mode == M::Align) {
    s.axis("align_from", ui("Face ou axe du corps", "Face or axis of the body"), m.align_from);
    s.axis("align_to", ui("Cible", "Target"), m.align_to);
    s.check("flip", ui("Retourner", "Flip"), m.flip);
    info_callout(s.ui, ui("Cliquer une face plane (ou un axe) du corps, puis la cible : face sur face = faces opposees et "
                          "confondues, axe sur axe = axes confondus.",
                          "Click a planar face (or an axis) of the body, then the target: face on face = opposed and "
                          "coincident faces, axis on axis = coincident axes."));
  } else if (m.mode == M::PointToPoint) {
    header_value_row(s.ui, ui("Du point", "From point"), app::point_ref_label(s.app, m.from));
    header_value_row(s.ui, ui("Au point", "To point"), app::point_ref_label(s.app, m.to));
    info_callout(s.ui, ui("Cliquer le point du corps, puis le point d'arrivee (sommets, centres, points).",
                          "Click the point of the body, then the target point (vertices, centers, points)."));
  }
  // The three translations stay editable in every mode, so an offset can also be typed beside an
  // alignment or a point-to-point move. The rotation below belongs to the free mode.
  s.number("X", "x", m.translation[0], 0.1, -kMaxValue);
  s.number("Y", "y", m.translation[1], 0.1, -kMaxValue);
  s.number("Z", "z", m.translation[2], 0.1, -kMaxValue);
  if (m.mode == M::Free) {
    s.axis("axis", ui("Axe de rotation", "Rotation axis"), m.axis);
    s.number("Angle (deg)", "angle", m.angle, 1.0, -kMaxValue);
  }
  s.check("copy", ui("Creer une copie", "Create a copy"), m.copy);
}

void scale_rows(Section& s, doc::ScaleFeature& c) {
  s.check("non-uniform", ui("Non uniforme", "Non uniform"), c.non_uniform);
  // The single factor and the three separate ones are stored apart, so switching the box does not
  // copy one into the other. The 0.001 minimum keeps out zero, which would flatten the body, and
  // negative factors, which would mirror it.
  if (c.non_uniform) {
    s.number(ui("Facteur X", "X factor"), "factor_x", c.factors[0], 0.01, 0.001);
    s.number(ui("Facteur Y", "Y factor"), "factor_y", c.factors[1], 0.01, 0.001);
    s.number(ui("Facteur Z", "Z factor"), "factor_z", c.factors[2], 0.01, 0.001);
  } else {
    s.number(ui("Facteur", "Factor"), "factor", c.factor, 0.01, 0.001);
  }
  const std::string base =
      c.point ? app::point_ref_label(s.app, *c.point) : std::string(ui("coordonnees ci-dessous", "coordinates below"));
  // Clearing the picked point brings back the coordinate rows in the same drawing, because c.point
  // is tested again below. They show the center the feature held before; the point's position is
  // not copied into it.
  if (base_point_row(s.ui, base, c.point.has_value())) {
    c.point.reset();
    s.changed(true);
  }
  if (!c.point) {
    info_callout(s.ui, ui("Cliquer un sommet ou un point dans la vue pour en faire le point de base.",
                          "Click a vertex or a point in the view to make it the base point."));
    s.number(ui("Centre X", "Center X"), "center_x", c.center[0], 0.1, -kMaxValue);
    s.number(ui("Centre Y", "Center Y"), "center_y", c.center[1], 0.1, -kMaxValue);
    s.number(ui("Centre Z", "Center Z"), "center_z", c.center[2], 0.1, -kMaxValue);
  }
}

void thicken_rows(Section& s, doc::ThickenFeature& t) {
  s.changed(faces_count_row(s.ui, t.faces, s.faces));
  // Negative thicknesses are accepted, unlike the rib's. The side is read after this row, so it
  // takes the number just typed into account.
  s.number(ui("Epaisseur", "Thickness"), "thickness", t.thickness, 0.05, -kMaxValue);
  (void)s.ui.label("Direction", widgets::font(s.ui, theme::PROPORTIONAL, 12.0f), theme::active_palette().text_secondary());
  // The helpers translate between the feature and the numbers 0, 1 and 2 of the choice. Both must
  // agree on that numbering, and a new side needs a change in each of them and in the options.
  int side = app::thicken_side(t);
  if (choice_of<int>(s.ui, side, {{0, ui("Sens 1", "Side 1")}, {1, ui("Sens 2", "Side 2")}, {2, ui("Symetrique", "Symmetric")}})) {
    app::set_thicken_side(t, side);
    s.changed(true);
  }
  s.op(t.op);
}

void split_rows(Section& s, doc::SplitFeature& p) {
  // The choice edits a local, so that the helper still finds the former form in `p` and gets the
  // new one as an argument. p.by_sketch is tested after it to pick the rows.
  bool by_sketch = p.by_sketch;
  if (choice_of<bool>(s.ui, by_sketch, {{false, ui("Plan ou face", "Plane or face")}, {true, ui("Esquisse", "Sketch")}})) {
    app::switch_split_form(s.app, p, by_sketch);
    s.changed(true);
  }
  if (!p.by_sketch) {
    s.plane("plane", ui("Outil de coupe", "Splitting tool"), p.plane);
    using K = doc::SplitKeep;
    // Which part to keep is offered for a cut by a plane or face; the sketch form below has no
    // such row.
    s.choose<K>(p.keep, {{K::Both, ui("Les deux", "Both")}, {K::Above, ui("Dessus", "Above")}, {K::Below, ui("Dessous", "Below")}});
    return;
  }
  // Id 0 means that no sketch is chosen yet. The row is text only, as the sketch and its curves
  // are picked in the view.
  const std::string name = p.sketch.value == 0 ? std::string(ui("a choisir dans la vue", "pick it in the view"))
                                               : app::construction_label(s.app, p.sketch);
  header_value_row(s.ui, ui("Esquisse", "Sketch"), name);
  info_callout(s.ui, ui("Profil ferme : le corps est coupe selon le profil, au travers. Courbe ouverte : prolongee "
                        "jusqu'a traverser le corps. Cliquer des courbes dans la vue pour n'en garder que certaines.",
                        "Closed profile: the body is cut along the profile, right through. Open curve: extended until "
                        "it crosses the body. Click curves in the view to keep only some of them."));
}

// "{n} face(s) choisie(s) : ..." or, with no face, the text for every surface body.
std::string faces_picked_text(std::size_t n, std::string_view fr, std::string_view en) {
  // Three faces with the stitch texts give "3 face(s) picked: their surface bodies are stitched".
  // The caller's texts bring their own colon, because French puts a space before it and English
  // does not.
  return std::to_string(n) + std::string(ui(" face(s) choisie(s)", " face(s) picked")) + std::string(ui(fr, en));
}

constexpr std::string_view kEveryBodyFr = "Tous les corps surfaciques (choisir des corps dans la vue ou le navigateur)";
constexpr std::string_view kEveryBodyEn = "Every surface body (pick bodies in the view or the browser)";

void faces_callout(Section& s, std::size_t n, std::string_view fr, std::string_view en) {
  // For operations where an empty choice means every surface body, so 0 faces gives that text and
  // not a count of zero. The composed text is a temporary that lives until the callout returns.
  info_callout(s.ui, n == 0 ? ui(kEveryBodyFr, kEveryBodyEn) : faces_picked_text(n, fr, en));
}

void surface_rows(Section& s, doc::SurfaceOp& op) {
  namespace so = doc::surface_op;
  // The visit hands out the alternative by reference, so the rows edit the operation in place.
  // They change its fields and must not assign another alternative to `op`, which would destroy
  // the object being edited.
  std::visit(
      [&](auto& o) {
        using O = std::decay_t<decltype(o)>;
        if constexpr (std::is_same_v<O, so::Extrude>) {
          if (s.sketch("sketch", ui("Esquisse", "Sketch"), o.sketch)) o.curves.clear();
          s.changed(curve_choice_row(s.ui, o.curves));
          // Read before the side choice further down, so the distance rows match the extent the
          // drawing began with.
          const bool two = o.extent == doc::Extent::TwoSides;
          // With two sides, either distance may be 0 because the other can give the surface its
          // length. A single distance must stay above zero.
          s.number(two ? ui("Cote 1", "Side 1") : std::string_view("Distance"), "depth", o.depth, 0.1, two ? 0.0 : 0.001);
          if (two) s.number(ui("Cote 2", "Side 2"), "depth2", o.depth2, 0.1, 0.0);
          if (extrude_side_choice(s.ui, o.extent)) {
            // Gives the second side a length when it has none: with a depth of 12 and a second
            // depth of 0, switching to two sides sets both to 12. A second depth already set is
            // kept.
            if (o.extent == doc::Extent::TwoSides && o.depth2 <= 0.0) o.depth2 = o.depth;
            s.changed(true);
          }
        } else if constexpr (std::is_same_v<O, so::Revolve>) {
          if (s.sketch("sketch", ui("Esquisse", "Sketch"), o.sketch)) o.curves.clear();
          s.changed(curve_choice_row(s.ui, o.curves));
          s.number("Angle (deg)", "angle", o.angle, 1.0, 0.1);
          // The row sets no upper bound, so it is applied here: 400 becomes 360. This runs at each
          // drawing and reports no edit of its own; a typed angle was already reported by the row
          // above.
          o.angle = std::min(o.angle, 360.0);
          namespace ra = doc::revolve_axis;
          // 3 stands for an axis that is none of the offered ones, so no option matches it. The
          // axis then stays as it is until one of the three is chosen.
          int axis = std::holds_alternative<ra::SketchX>(o.axis) ? 0 : std::holds_alternative<ra::SketchY>(o.axis) ? 1
                     : std::holds_alternative<ra::Centerline>(o.axis)                                             ? 2
                                                                                                                  : 3;
          if (choice_of<int>(s.ui, axis, {{0, ui("Axe X", "X axis")}, {1, ui("Axe Y", "Y axis")}, {2, ui("Trait d'axe", "Centerline")}})) {
            if (axis == 0) o.axis = ra::SketchX{};
            else if (axis == 1) o.axis = ra::SketchY{};
            else o.axis = ra::Centerline{};
            s.changed(true);
          }
        } else if constexpr (std::is_same_v<O, so::Sweep>) {
          // Profile and path each have their own curve list, emptied when their own sketch
          // changes.
          if (s.sketch("profile", ui("Profil", "Profile"), o.profile)) o.profile_curves.clear();
          s.changed(curve_choice_row(s.ui, o.profile_curves));
          if (s.path(o.path)) o.path_curves.clear();
          s.changed(curve_choice_row(s.ui, o.path_curves));
          using W = doc::SweepOrientation;
          s.choose<W>(o.orientation, {{W::Perpendicular, ui("Perpendiculaire", "Perpendicular")}, {W::Parallel, ui("Parallele", "Parallel")}});
        } else if constexpr (std::is_same_v<O, so::Loft>) {
          s.outcome = later(s.outcome, loft_sections_panel(s.app, s.ui, o.sections, o.rails, o.centerline, o.ruled, o.closed,
                                                           s.choices.path_sketches, false, &o.start, &o.end));
        } else if constexpr (std::is_same_v<O, so::Patch>) {
          bool from_sketch = o.sketch.has_value();
          // Ticked without any sketch to offer, the box stays as it was.
          if (checkbox_row(s.ui, "patch-from-sketch", ui("Depuis une esquisse", "From a sketch"), from_sketch)) {
            // Clearing the box drops the sketch and the patch goes back to its edges, which were
            // kept in the meantime and are shown again below.
            if (!from_sketch) {
              o.sketch.reset();
              // The last sketch in the list is the starting choice. The emptiness test above it
              // protects back(), and the sketch row below then lets the user choose another.
              s.changed(true);
            } else if (!s.choices.sketches.empty()) {
              o.sketch = s.choices.sketches.back().id;
              s.changed(true);
            }
          }
          if (o.sketch) s.sketch("sketch", ui("Esquisse", "Sketch"), *o.sketch);
          else s.changed(edges_count_row(s.ui, o.edges, s.edges));
        } else if constexpr (std::is_same_v<O, so::Ruled>) {
          // Takes the selected edges as the surface's base. The distance and angle may be
          // negative, which lets the surface run to the other side.
          s.changed(edges_count_row(s.ui, o.edges, s.edges));
          s.number("Distance", "distance", o.distance, 0.1, -kMaxValue);
          s.number("Angle (deg)", "angle", o.angle, 1.0, -180.0);
          s.choose<bool>(o.tangent, {{false, ui("Normale", "Normal")}, {true, ui("Tangente", "Tangent")}});
        } else if constexpr (std::is_same_v<O, so::Offset>) {
          s.changed(faces_count_row(s.ui, o.faces, s.faces));
          s.number("Distance", "distance", o.distance, 0.1, -kMaxValue);
        } else if constexpr (std::is_same_v<O, so::Extract> || std::is_same_v<O, so::Untrim> ||
                             std::is_same_v<O, so::Reverse>) {
          // Extracting, untrimming and reversing need nothing but faces, so the three share this
          // row.
          s.changed(faces_count_row(s.ui, o.faces, s.faces));
        } else if constexpr (std::is_same_v<O, so::Trim>) {
          s.plane("trim", ui("Outil de coupe", "Trim tool"), o.plane);
          using K = doc::SplitKeep;
          // The same three values as in the body split, but Both is labelled as a division here,
          // since the two parts are kept as pieces.
          s.choose<K>(o.keep, {{K::Above, ui("Garder dessus", "Keep above")},
                               {K::Below, ui("Garder dessous", "Keep below")},
                               {K::Both, ui("Diviser", "Split")}});
        } else if constexpr (std::is_same_v<O, so::Extend>) {
          s.changed(faces_count_row(s.ui, o.faces, s.faces));
          s.number("Distance", "distance", o.distance, 0.1, 0.001);
        } else if constexpr (std::is_same_v<O, so::Stitch>) {
          faces_callout(s, o.faces.size(), " : leurs corps surfaciques sont cousus", ": their surface bodies are stitched");
          // The smallest tolerance is 1e-6 and not 0, with a fine step of 0.001.
          s.number("Tolerance", "tolerance", o.tolerance, 0.001, 1e-6);
          s.op(o.op);
          info_callout(s.ui, ui("Une surface fermee devient un solide.", "A closed surface becomes a solid."));
        } else if constexpr (std::is_same_v<O, so::Unstitch>) {
          // Nothing to set here: the callout tells what to pick, and the outcome stays as it was.
          info_callout(s.ui, ui("Toutes les faces du corps deviennent des surfaces (choisir un corps ou un corps "
                                "surfacique dans la vue).",
                                "Every face of the body becomes a surface (pick a body or a surface body in the view)."));
        } else if constexpr (std::is_same_v<O, so::ExtendEdges>) {
          info_callout(s.ui, ui("Aretes de bord a prolonger (cliquer dans la vue, Ctrl : plusieurs) ; la surface continue "
                                "dans son plan tangent.",
                                "Boundary edges to extend (click in the view, Ctrl: several); the surface continues in "
                                "its tangent plane."));
          s.changed(edges_count_row(s.ui, o.edges, s.edges));
          s.number(ui("Longueur", "Length"), "distance", o.distance, 0.1, 0.001);
        } else if constexpr (std::is_same_v<O, so::Remove>) {
          // The count is shown even at 0, without the "every surface body" text: for this
          // operation an empty list means that nothing is removed, which is also what the button
          // below restores.
          info_callout(s.ui, std::to_string(o.faces.size()) +
                                 std::string(ui(" face(s) choisie(s) (cliquer des surfaces ou des corps surfaciques)",
                                                " face(s) picked (click surfaces or surface bodies)")));
          s.check("remove-whole", ui("Corps surfaciques entiers", "Whole surface bodies"), o.whole);
          // The button appears when there is something to give back. Its click empties the list
          // after the row has been drawn and counts as an edit.
          if (!o.faces.empty()) {
            const pennox::Rect a = s.ui.available_rect();
            Ui row = s.ui.child(pennox::Rect{a.x0, a.y0, a.x1, a.y0 + 30.0f}, pennox::Layout::row());
            const pennox::Response restore = widgets::icon_text_button(row, "", ui("Tout rendre", "Restore all"));
            widgets::register_widget(row, "button", "surface-restore-all", restore);
            s.ui.take(row);
            if (restore.clicked) {
              o.faces.clear();
              s.changed(true);
            }
          }
        } else if constexpr (std::is_same_v<O, so::Split>) {
          s.plane("split", ui("Outil de coupe", "Split tool"), o.plane);
          // The plane is one input and the bodies another: with no face chosen the callout names
          // every surface body as the target. The mirror below works the same way.
          faces_callout(s, o.faces.size(), " : leurs corps surfaciques sont scindes", ": their surface bodies are split");
        } else if constexpr (std::is_same_v<O, so::Mirror>) {
          s.plane("mirror", ui("Plan de symetrie", "Mirror plane"), o.plane);
          faces_callout(s, o.faces.size(), " : leurs corps surfaciques sont copies", ": their surface bodies are copied");
        } else if constexpr (std::is_same_v<O, so::UnstitchSurfaces>) {
          // Unlike the callouts built by faces_callout, an empty choice asks for a pick here, as
          // this operation does not fall back on every surface body.
          info_callout(s.ui, o.faces.empty()
                                 ? std::string(ui("Choisir dans la vue ou le navigateur le corps solide ou les corps "
                                                  "surfaciques a decoudre.",
                                                  "Pick in the view or the browser the solid body or surface bodies to "
                                                  "unstitch."))
                                 : faces_picked_text(o.faces.size(), " : leurs corps surfaciques sont decousus",
                                                     ": their surface bodies are unstitched"));
        }
      },
      op);
}

}  // namespace

bool has_params_section(const doc::FeatureKind& kind) {
  // This list and the branches in feature_params_section must agree. A kind added to the branches
  // alone would not be reached, because the section returns early; a kind added here alone would
  // pass the test and draw no rows.
  return std::holds_alternative<fk::Thread>(kind) || std::holds_alternative<fk::Rib>(kind) ||
         std::holds_alternative<fk::Hole>(kind) || std::holds_alternative<fk::Coil>(kind) ||
         std::holds_alternative<fk::Sweep>(kind) || std::holds_alternative<fk::Loft>(kind) ||
         std::holds_alternative<fk::Pipe>(kind) || std::holds_alternative<fk::Emboss>(kind) ||
         std::holds_alternative<fk::Pattern>(kind) || std::holds_alternative<fk::Move>(kind) ||
         std::holds_alternative<fk::Scale>(kind) || std::holds_alternative<fk::Thicken>(kind) ||
         std::holds_alternative<fk::PressPull>(kind) || std::holds_alternative<fk::Draft>(kind) ||
         std::holds_alternative<fk::Split>(kind) || std::holds_alternative<fk::Mirror>(kind) ||
         std::holds_alternative<fk::Surface>(kind);
}

RowOutcome feature_params_section(app::AppState& app, Ui& area, doc::FeatureId id, doc::FeatureKind& kind,
                                  std::span<const doc::FaceRef> faces, std::span<const doc::EdgeRef> edges,
                                  BindingContext& bind) {
  // Leaves before the choices are gathered, so a kind without rows costs nothing and its area
  // stays untouched.
  if (!has_params_section(kind)) return RowOutcome::Unchanged;
  // The waiting input is found before the rows run, so its mark stays on one row for the whole
  // drawing even if that row fills it. The address remains valid because the rows edit the kind's
  // value and do not replace its alternative.
  Section s{app, area, id, bind, faces, edges, app::dialog_choices(app, id), waiting_input(kind), RowOutcome::Unchanged};
  // Each branch compiles for its own kind alone, which is why `value` can have a different type in
  // each. There is no final else: a kind without a branch draws nothing and leaves the outcome
  // Unchanged.
  std::visit(
      [&](auto& k) {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, fk::Thread>) thread_rows(s, k.value);
        else if constexpr (std::is_same_v<K, fk::Rib>) rib_rows(s, k.value);
        else if constexpr (std::is_same_v<K, fk::Hole>) hole_rows(s, k.value);
        else if constexpr (std::is_same_v<K, fk::Coil>) coil_rows(s, k.value);
        else if constexpr (std::is_same_v<K, fk::Sweep>) sweep_rows(s, k.value);
        else if constexpr (std::is_same_v<K, fk::Loft>) loft_rows(s, k.value);
        else if constexpr (std::is_same_v<K, fk::Pipe>) pipe_rows(s, k.value);
        else if constexpr (std::is_same_v<K, fk::Emboss>) emboss_rows(s, k.value);
        else if constexpr (std::is_same_v<K, fk::Pattern>) pattern_rows(s, k.value);
        else if constexpr (std::is_same_v<K, fk::Move>) move_rows(s, k.value);
        else if constexpr (std::is_same_v<K, fk::Scale>) scale_rows(s, k.value);
        else if constexpr (std::is_same_v<K, fk::Thicken>) thicken_rows(s, k.value);
        else if constexpr (std::is_same_v<K, fk::PressPull>) {
          s.changed(faces_count_row(s.ui, k.value.faces, s.faces));
          // A signed distance: the faces can be moved either way, so the bound is -kMaxValue and
          // not a small positive number.
          s.number("Distance", "distance", k.value.distance, 0.1, -kMaxValue);
        } else if constexpr (std::is_same_v<K, fk::Draft>) {
          s.changed(faces_count_row(s.ui, k.value.faces, s.faces));
          s.plane("neutral", ui("Plan neutre", "Neutral plane"), k.value.plane);
          // The lower bound stops short of -90 degrees, where the tangent of the draft angle has
          // no finite value.
          s.number("Angle (deg)", "angle", k.value.angle, 0.1, -89.0);
          s.check("flip", ui("Inverser la direction", "Flip direction"), k.value.flip);
        } else if constexpr (std::is_same_v<K, fk::Split>) split_rows(s, k.value);
        else if constexpr (std::is_same_v<K, fk::Mirror>) {
          info_callout(s.ui, whole_body_note());
          s.plane("plane", ui("Plan de symetrie", "Mirror plane"), k.value.plane);
        } else if constexpr (std::is_same_v<K, fk::Surface>) surface_rows(s, k.value);
      },
      kind);
  (void)s.edges;
  // The folded result of the rows drawn above. The kind already holds the new values at this
  // point; the outcome tells the caller whether there is something to keep.
  return s.outcome;
}

}  // namespace vx::gui::dialogs
