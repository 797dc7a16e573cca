#pragma once
// What the Form tool window and side panel show, without drawing: the parameter rows of each tool
// (label, bound field, range) with the one place that clamps a value typed into a row, and the side
// panel's summary texts of the cage and the selection.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/state/form_state.hpp"

namespace vx::app {

enum class FormRowKind : std::uint8_t {
  Number,          // a decimal field on `number`
  Integer,         // a whole-number field on `integer`
  Coordinate,      // one coordinate (`axis`) of `vector`
  PlaneChoice,     // XY / XZ / YZ on work_plane
  AxisChoice,      // X / Y / Z on work_axis
  RevolveAxis,     // X axis / Y axis on work_axis
  FillChoice,      // Star / Single face on fill_mode
  Check,           // a check box on `flag`
  Sketch,          // the sketch in slot `axis`
  FirstSide,       // the stored first side's edge count
  StoreFirstSide,  // the button that stores it
  Options,         // the selection and gizmo options block
  Separator,
  Note,            // a paragraph of text
};

struct FormRow {
  FormRowKind kind = FormRowKind::Separator;
  std::string_view fr, en;
  double FormToolParameters::*number = nullptr;
  std::uint32_t FormToolParameters::*integer = nullptr;
  FormVec3 FormToolParameters::*vector = nullptr;
  bool FormToolParameters::*flag = nullptr;
  std::uint8_t axis = 0;
  double min = 0.0, max = 0.0;
  double speed = 0.0;  // value change per point dragged on the row's label
  std::string_view label() const;
};

// The rows of one tool in the window, top to bottom; none for the tools that take no value.
std::vector<FormRow> form_tool_rows(FormTool tool);

// The row's value, and a new one stored clamped to the row's range (whole numbers rounded).
double row_value(const FormToolParameters& p, const FormRow& row);
void set_row_value(FormToolParameters& p, const FormRow& row, double value);

// The side panel's texts in the language of the moment.
struct FormPanelTexts {
  std::string cage;        // "{F} faces · {V} sommets"
  std::string body;        // "vide", "fermee : solide", "ouverte : surface"
  std::string symmetry;    // "aucune", "miroir", "circulaire x6"
  std::string elements;    // "{a} sommets · {b} aretes · {c} faces"
  bool symmetric = false;  // the remove button is shown
  bool frame_row = false;  // the Global / Local row is shown
};
FormPanelTexts form_panel_texts(const FormEditState& state);

}  // namespace vx::app
