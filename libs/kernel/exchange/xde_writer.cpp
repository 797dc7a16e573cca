/*
 * Collects shapes and assemblies in one document, scaled into the file's length unit as they are
 * added, then transfers that document to a STEP or IGES file. The adding calls return positions in
 * a shared label list, and placing an instance takes two of those positions, so both parts must be
 * added before they are joined. The unit has to be set first, since a later change does not touch
 * geometry already stored. Both writes hold the exchange lock while they change the kernel's
 * process-wide parameters. Failures in adding or writing come back as -1 or false.
 */
#include "kernel/exchange/xde_writer.hpp"

#include <BRepBuilderAPI_Transform.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <IGESCAFControl_Writer.hxx>
#include <IGESControl_Controller.hxx>
#include <Interface_Static.hxx>
#include <Quantity_Color.hxx>
#include <STEPCAFControl_Controller.hxx>
#include <STEPCAFControl_Writer.hxx>
#include <Standard_Failure.hxx>
#include <TDF_Label.hxx>
#include <TopLoc_Location.hxx>
#include <XCAFDoc_ColorTool.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <gp_Trsf.hxx>

#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "kernel/exchange/xde_document_kernel.hpp"
#include "kernel/exchange/xde_writer_kernel.hpp"
#include "kernel/model/base/model_shape_impl.hpp"

namespace vx::kernel::exchange {

namespace {

// One line on the standard error stream for the exception being handled.
void log_exception(const char* context) {
  // Rethrows the current exception to find its type, so this may only be called from inside a
  // catch block; with no exception in flight, the bare throw would end the process.
  try {
    throw;
  } catch (const Standard_Failure& failure) {
    std::cerr << context << " : " << failure.DynamicType()->Name() << ' ' << failure.GetMessageString()
              << '\n';
  } catch (const std::exception& error) {
    std::cerr << context << " : " << error.what() << '\n';
  } catch (...) {
    std::cerr << context << " : exception\n";
  }
}

// The document's length unit, in millimetres, for a file unit name.
double unit_in_mm(double scale) { return 1.0 / scale; }

// The kernel's STEP write parameters are process-wide and also read by its other writers (the IGES
// writer takes its resolution from the precision ones): they are set for one write and given back after
// it on every path.
class StepParameters {
 public:
  StepParameters()
      : schema_(text_of("write.step.schema")),
        unit_(text_of("write.step.unit")),
        mode_(Interface_Static::IVal("write.precision.mode")),
        value_(Interface_Static::RVal("write.precision.val")) {}
  // An exception leaving a destructor would end the process, so a failure to restore is swallowed.
  ~StepParameters() {
    try {
      Interface_Static::SetCVal("write.step.schema", schema_.c_str());
      Interface_Static::SetCVal("write.step.unit", unit_.c_str());
      Interface_Static::SetIVal("write.precision.mode", mode_);
      Interface_Static::SetRVal("write.precision.val", value_);
    } catch (...) {
    }
  }
  StepParameters(const StepParameters&) = delete;
  StepParameters& operator=(const StepParameters&) = delete;

 private:
  // Copies the text at once, because the kernel owns what the pointer leads to and the value is
  // about to be replaced. A null value becomes an empty string.
  static std::string text_of(const char* name) {
    const char* value = Interface_Static::CVal(name);
    return value != nullptr ? std::string(value) : std::string();
  }

  std::string schema_;
  std::string unit_;
  int mode_;
  double value_;
};

}  // namespace

// The two tools hang off the document's main label, so the document has to exist before them.
VextrelXdeWriter::VextrelXdeWriter() : data_(std::make_unique<Data>()) {
  data_->document = new_xde_document();
  data_->shape_tool = XCAFDoc_DocumentTool::ShapeTool(data_->document->Main());
  data_->colour_tool = XCAFDoc_DocumentTool::ColorTool(data_->document->Main());
}

// Defined here, where Data is a complete type, as the unique_ptr needs for deleting it.
VextrelXdeWriter::~VextrelXdeWriter() = default;

std::unique_ptr<VextrelXdeWriter> new_xde_writer() { return std::make_unique<VextrelXdeWriter>(); }

double VextrelXdeWriter::scale() const noexcept { return data_->scale; }

double VextrelXdeWriter::set_unit(std::string_view unit) noexcept {
  // The factor is file units per millimetre: with "INCH" a length of 50.8 is stored as 2. The
  // match is exact, so any other spelling is treated as millimetres.
  data_->scale = unit == "M" ? 0.001 : unit == "INCH" ? 1.0 / 25.4 : 1.0;
  return data_->scale;
}

std::int32_t VextrelXdeWriter::add_shape(const model::Shape& handle, std::string_view name, double red,
                                         double green, double blue, bool has_colour) noexcept {
  // Stays -1 unless the guarded block reaches its end, so an exception on the way gives the caller
  // no index.
  std::int32_t index = -1;
  model::kernel_guard([&] {
    TopoDS_Shape shape = model::shape_of(handle);
    if (data_->scale != 1.0) {
      gp_Trsf scaling;
      scaling.SetScale(gp_Pnt(0.0, 0.0, 0.0), data_->scale);
      // The last argument asks for a copy of the geometry, so the caller's model keeps its
      // millimetre size.
      shape = BRepBuilderAPI_Transform(shape, scaling, true).Shape();
    }
    // The false keeps a compound as one shape instead of splitting it into an assembly of its
    // parts.
    const TDF_Label label = data_->shape_tool->AddShape(shape, false, true);
    set_label_name(label, name);
    if (has_colour) {
      const Quantity_Color colour(red, green, blue, Quantity_TOC_sRGB);
      // Set both as the general and as the surface colour, so that it is found under either kind.
      data_->colour_tool->SetColor(label, colour, XCAFDoc_ColorGen);
      data_->colour_tool->SetColor(label, colour, XCAFDoc_ColorSurf);
    }
    data_->labels.push_back(label);
    index = static_cast<std::int32_t>(data_->labels.size() - 1);
  });
  return index;
}

std::int32_t VextrelXdeWriter::add_assembly(std::string_view name) noexcept {
  std::int32_t index = -1;
  model::kernel_guard([&] {
    const TDF_Label label = data_->shape_tool->NewShape();
    set_label_name(label, name);
    data_->labels.push_back(label);
    index = static_cast<std::int32_t>(data_->labels.size() - 1);
  });
  return index;
}

bool VextrelXdeWriter::add_instance(std::int32_t assembly, std::int32_t component,
                                    std::span<const double> placement, std::string_view name) noexcept {
  const auto count = static_cast<std::int64_t>(data_->labels.size());
  if (assembly < 0 || assembly >= count || component < 0 || component >= count) return false;
  // The matrix is read up to m[11], so a shorter span would be read past its end.
  if (placement.size() != 12) return false;
  bool added = false;
  model::kernel_guard([&] {
    const double s = data_->scale;
    const auto& m = placement;
    gp_Trsf trsf;
    // Only the translation column carries a length, so only it is scaled; the rotation has no
    // unit. In inches, an offset of 254 mm becomes 10.
    trsf.SetValues(m[0], m[1], m[2], m[3] * s, m[4], m[5], m[6], m[7] * s, m[8], m[9], m[10], m[11] * s);
    const TDF_Label made = data_->shape_tool->AddComponent(data_->labels[static_cast<std::size_t>(assembly)],
                                                           data_->labels[static_cast<std::size_t>(component)],
                                                           TopLoc_Location(trsf));
    if (made.IsNull()) return;
    set_label_name(made, name);
    added = true;
  });
  return added;
}

bool VextrelXdeWriter::write_step(std::string_view path_view, std::string_view schema,
                                  std::string_view unit, double precision) noexcept {
  try {
    // Declared first and so released last: the saved parameters are put back while the lock is
    // still held.
    const std::lock_guard lock(exchange_lock());
    const std::string path(path_view);
    // A kernel fault jumps back to the guard past every destructor in between: the saved parameters
    // live out here, so that they are given back whatever the kernel did.
    std::optional<StepParameters> restored;
    try {
      // Has to open the try block, so that a signal raised in the kernel calls below can arrive in
      // its catch as an exception.
      OCC_CATCH_SIGNALS
      data_->shape_tool->UpdateAssemblies();
      STEPCAFControl_Controller::Init();
      // Saved only after the controller's Init, which defines these parameters; before it there
      // may be nothing to save.
      restored.emplace();
      Interface_Static::SetCVal("write.step.schema", std::string(schema).c_str());
      Interface_Static::SetCVal("write.step.unit", std::string(unit).c_str());
      // Mode 2 makes the writer use the value set next instead of working one out from the shapes'
      // tolerances.
      Interface_Static::SetIVal("write.precision.mode", 2);
      // The precision comes in millimetres and is scaled like the geometry: 0.001 mm is about
      // 0.0000394 in an inch file.
      Interface_Static::SetRVal("write.precision.val", precision * data_->scale);
      // Geometry was scaled into the file unit when it was added: the document says so, so that the
      // kernel does not convert it from millimetres a second time.
      XCAFDoc_DocumentTool::SetLengthUnit(data_->document, unit_in_mm(data_->scale),
                                          UnitsMethods_LengthUnit_Millimeter);
      STEPCAFControl_Writer writer;
      writer.SetColorMode(true);
      writer.SetNameMode(true);
      const bool transferred = writer.Transfer(data_->document, STEPControl_AsIs);
      // Put back before the result is tested, so a transfer that returns false also leaves the
      // document at 1 mm.
      XCAFDoc_DocumentTool::SetLengthUnit(data_->document, 1.0, UnitsMethods_LengthUnit_Millimeter);
      if (!transferred) return false;
      return writer.Write(path.c_str()) == IFSelect_RetDone;
    } catch (...) {
      log_exception("write_step");
      return false;
    }
  } catch (...) {
    return false;
  }
}

bool VextrelXdeWriter::write_iges(std::string_view path_view, std::string_view unit) noexcept {
  try {
    const std::lock_guard lock(exchange_lock());
    const std::string path(path_view);
    bool written = false;
    model::kernel_guard([&] {
      // Adding components does not refresh the assemblies' own compound shapes, so they are
      // rebuilt before the transfer.
      data_->shape_tool->UpdateAssemblies();
      IGESControl_Controller::Init();
      Interface_Static::SetCVal("write.iges.unit", std::string(unit).c_str());
      // Solids as B-rep solids (MSBO, entity 186) rather than loose trimmed surfaces, so that a reader
      // gets solids back; the writer reads the mode when it is made.
      Interface_Static::SetIVal("write.iges.brep.mode", 1);
      // The inverse of the scale gives the unit's size in millimetres: 0.001 for metres gives
      // 1000.
      XCAFDoc_DocumentTool::SetLengthUnit(data_->document, unit_in_mm(data_->scale),
                                          UnitsMethods_LengthUnit_Millimeter);
      IGESCAFControl_Writer writer;
      writer.SetColorMode(true);
      writer.SetNameMode(true);
      const bool transferred = writer.Transfer(data_->document);
      XCAFDoc_DocumentTool::SetLengthUnit(data_->document, 1.0, UnitsMethods_LengthUnit_Millimeter);
      if (!transferred) return;
      // The false asks for the ordinary IGES text form, not the FNES one.
      written = writer.Write(path.c_str(), false);
    });
    return written;
  } catch (...) {
    return false;
  }
}

}  // namespace vx::kernel::exchange
