#include "kernel/exchange/xde_reader.hpp"

#include <BRepAdaptor_Curve.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <IGESCAFControl_Reader.hxx>
#include <IGESData_GeneralModule.hxx>
#include <IGESData_IGESEntity.hxx>
#include <IGESData_IGESModel.hxx>
#include <IGESData_TransfEntity.hxx>
#include <IGESData_UndefinedEntity.hxx>
#include <Interface_Check.hxx>
#include <Interface_EntityIterator.hxx>
#include <Interface_GTool.hxx>
#include <Interface_ReportEntity.hxx>
#include <Interface_Static.hxx>
#include <Quantity_Color.hxx>
#include <STEPCAFControl_Reader.hxx>
#include <StepData_StepModel.hxx>
#include <StepShape_ClosedShell.hxx>
#include <StepShape_ManifoldSolidBrep.hxx>
#include <TDF_LabelSequence.hxx>
#include <TDF_Tool.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <Transfer_TransientProcess.hxx>
#include <XSControl_TransferReader.hxx>
#include <XSControl_WorkSession.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>
#include <unordered_map>

#include "kernel/exchange/exchange_progress_kernel.hpp"
#include "kernel/exchange/repair_kernel.hpp"
#include "kernel/exchange/xde_document_kernel.hpp"
#include "kernel/exchange/xde_reader_kernel.hpp"
#include "kernel/model/base/kernel_console.hpp"
#include "kernel/model/base/model_shape_impl.hpp"

namespace vx::kernel::exchange {

namespace {

// Switches the kernel's shape processing off for one transfer by pointing it at a sequence whose
// operator list is a single blank; the previous parameters come back when the guard ends. The guard
// holds the saved text, so it is made outside the guarded work and `switch_off` runs inside it.
// The kernel's document names every shape it adds by its kind ("SOLID") or its place ("=>[0:1:1:3]")
// unless told not to; a name is only what the file gives, the rest is named by the importer. The
// setting is the process's: put back once the transfer is over.
class NoAutoNamingGuard {
 public:
  NoAutoNamingGuard() {
    model::kernel_guard([&] {
      saved_ = XCAFDoc_ShapeTool::AutoNaming();
      XCAFDoc_ShapeTool::SetAutoNaming(Standard_False);
    });
  }
  ~NoAutoNamingGuard() {
    model::kernel_guard([&] { XCAFDoc_ShapeTool::SetAutoNaming(saved_); });
  }
  NoAutoNamingGuard(const NoAutoNamingGuard&) = delete;
  NoAutoNamingGuard& operator=(const NoAutoNamingGuard&) = delete;

 private:
  Standard_Boolean saved_ = Standard_True;
};

class NoRepairGuard {
 public:
  NoRepairGuard(bool iges, bool active)
      : active_(active),
        resource_(iges ? "read.iges.resource.name" : "read.step.resource.name"),
        sequence_(iges ? "read.iges.sequence" : "read.step.sequence") {}
  ~NoRepairGuard() {
    if (!saved_) return;
    model::kernel_guard([&] {
      Interface_Static::SetCVal(resource_, saved_resource_.c_str());
      Interface_Static::SetCVal(sequence_, saved_sequence_.c_str());
    });
  }
  NoRepairGuard(const NoRepairGuard&) = delete;
  NoRepairGuard& operator=(const NoRepairGuard&) = delete;

  void switch_off() {
    if (!active_) return;
    Interface_Static::Init("XSTEP", "VextrelNoRepair.exec.op", 't', " ");
    Interface_Static::SetCVal("VextrelNoRepair.exec.op", " ");
    saved_resource_ = value_of(resource_);
    saved_sequence_ = value_of(sequence_);
    saved_ = true;
    Interface_Static::SetCVal(resource_, "");
    Interface_Static::SetCVal(sequence_, "VextrelNoRepair");
  }

 private:
  static std::string value_of(const char* name) {
    const char* value = Interface_Static::CVal(name);
    return value != nullptr ? std::string(value) : std::string();
  }

  bool active_;
  bool saved_ = false;
  const char* resource_;
  const char* sequence_;
  std::string saved_resource_;
  std::string saved_sequence_;
};

std::optional<Quantity_Color> find_colour(const Handle(XCAFDoc_ColorTool)& tool, const TDF_Label& label,
                                          const TopoDS_Shape& shape) {
  if (tool.IsNull()) return std::nullopt;
  Quantity_Color colour;
  for (const XCAFDoc_ColorType kind : {XCAFDoc_ColorSurf, XCAFDoc_ColorGen, XCAFDoc_ColorCurv}) {
    if (tool->GetColor(label, kind, colour)) return colour;
    if (tool->GetColor(shape, kind, colour)) return colour;
  }
  for (TopExp_Explorer faces(shape, TopAbs_FACE); faces.More(); faces.Next()) {
    if (tool->GetColor(faces.Current(), XCAFDoc_ColorSurf, colour)) return colour;
    if (tool->GetColor(faces.Current(), XCAFDoc_ColorGen, colour)) return colour;
  }
  return std::nullopt;
}

// The label tree is walked outside the guard, each kernel call a guarded step of its own: the walk
// builds our records (text, lists, the label map) between the calls.
std::int32_t body_index_for_label(VextrelXdeReader::Data& data, const TDF_Label& label) {
  std::string key;
  model::kernel_step([&] {
    TCollection_AsciiString entry;
    TDF_Tool::Entry(label, entry);
    key.assign(entry.ToCString(), static_cast<std::size_t>(entry.Length()));
  });
  if (const auto found = data.body_index_by_label.find(key); found != data.body_index_by_label.end()) {
    return found->second;
  }
  XdeBody body;
  model::kernel_step([&] {
    body.shape = XCAFDoc_ShapeTool::GetShape(label);
    label_name(label, body.name);
    if (const auto colour = find_colour(data.colour_tool, label, body.shape)) {
      body.has_colour = true;
      colour->Values(body.red, body.green, body.blue, Quantity_TOC_sRGB);
    }
  });
  data.bodies.push_back(std::move(body));
  const auto index = static_cast<std::int32_t>(data.bodies.size() - 1);
  data.body_index_by_label.emplace(key, index);
  return index;
}

void walk_label(VextrelXdeReader::Data& data, const TDF_Label& label, std::int32_t parent,
                const gp_Trsf& placement, const std::string& name) {
  bool assembly = false;
  model::kernel_step([&] { assembly = XCAFDoc_ShapeTool::IsAssembly(label); });
  if (!assembly) {
    const std::int32_t body = body_index_for_label(data, label);
    const std::string own = name.empty() ? data.bodies[static_cast<std::size_t>(body)].name : name;
    data.instances.push_back(XdeInstance{parent, body, own, placement});
    return;
  }
  data.instances.push_back(XdeInstance{parent, -1, name, placement});
  const auto self = static_cast<std::int32_t>(data.instances.size() - 1);
  TDF_LabelSequence components;
  model::kernel_step([&] { XCAFDoc_ShapeTool::GetComponents(label, components, false); });
  std::string child_name;
  for (const TDF_Label& component : components) {
    TDF_Label referred;
    bool refers = false;
    gp_Trsf child_placement;
    model::kernel_step([&] {
      refers = XCAFDoc_ShapeTool::GetReferredShape(component, referred);
      if (!refers) return;
      label_name(component, child_name);
      if (child_name.empty()) label_name(referred, child_name);
      child_placement = XCAFDoc_ShapeTool::GetLocation(component).Transformation();
    });
    if (refers) walk_label(data, referred, self, child_placement, child_name);
  }
}

// The free shapes of the document, each placed item once. A product whose representation holds one
// mapped item comes out twice: as a shape of the product's (its name, the items in one compound) and as
// the mapped item's own assembly of them, also free. The product's shape is left and its name goes to the
// assembly when that has none.
struct Root {
  TDF_Label label;
  std::string name;
};

// A solid where it stands: its shape and its placement, rounded so that one placement reached along two
// chains of locations reads the same.
using PlacedSolid = std::pair<const TopoDS_TShape*, std::array<std::int64_t, 12>>;

std::vector<PlacedSolid> placed_solids(const TopoDS_Shape& shape) {
  std::vector<PlacedSolid> out;
  for (TopExp_Explorer solids(shape, TopAbs_SOLID); solids.More(); solids.Next()) {
    const gp_Trsf placement = solids.Current().Location().Transformation();
    std::array<std::int64_t, 12> key{};
    for (int row = 1; row <= 3; ++row)
      for (int column = 1; column <= 4; ++column)
        key[static_cast<std::size_t>(4 * (row - 1) + column - 1)] =
            std::llround(placement.Value(row, column) * (column == 4 ? 1e6 : 1e9));
    out.emplace_back(solids.Current().TShape().get(), key);
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<Root> free_roots(const Handle(XCAFDoc_ShapeTool)& tool) {
  TDF_LabelSequence labels;
  model::kernel_step([&] { tool->GetFreeShapes(labels); });
  std::vector<Root> roots;
  std::vector<bool> assembly;
  for (const TDF_Label& label : labels) {
    roots.push_back({label, {}});
    bool is_assembly = false;
    model::kernel_step([&] {
      label_name(label, roots.back().name);
      is_assembly = XCAFDoc_ShapeTool::IsAssembly(label);
    });
    assembly.push_back(is_assembly);
  }
  if (roots.size() < 2 || std::find(assembly.begin(), assembly.end(), true) == assembly.end()) return roots;
  std::vector<std::vector<PlacedSolid>> solids(roots.size());
  for (std::size_t k = 0; k < roots.size(); ++k)
    model::kernel_step([&] { solids[k] = placed_solids(XCAFDoc_ShapeTool::GetShape(roots[k].label)); });
  std::vector<bool> left(roots.size(), false);
  for (std::size_t k = 0; k < roots.size(); ++k) {
    if (assembly[k] || solids[k].empty()) continue;
    for (std::size_t a = 0; a < roots.size() && !left[k]; ++a) {
      if (!assembly[a] || left[a] || solids[a] != solids[k]) continue;
      left[k] = true;
      if (roots[a].name.empty()) roots[a].name = roots[k].name;
    }
  }
  std::vector<Root> kept;
  for (std::size_t k = 0; k < roots.size(); ++k)
    if (!left[k]) kept.push_back(std::move(roots[k]));
  return kept;
}

// The bodies and instances under the document's free shapes, and the model shape: the one root's, or a
// compound of all.
void walk_document(VextrelXdeReader::Data& data) {
  const std::vector<Root> roots = free_roots(data.shape_tool);
  TopoDS_Compound compound;
  BRep_Builder builder;
  model::kernel_step([&] { builder.MakeCompound(compound); });
  for (const Root& root : roots) {
    walk_label(data, root.label, -1, gp_Trsf(), root.name);
    model::kernel_step([&] { builder.Add(compound, XCAFDoc_ShapeTool::GetShape(root.label)); });
  }
  model::kernel_step([&] {
    data.model_shape = roots.size() == 1 ? XCAFDoc_ShapeTool::GetShape(roots.front().label) : TopoDS_Shape(compound);
  });
}

// The first solid of the parsed file whose outer shell bounds a solid before it; `first` (the caller's)
// maps each shell to the first solid over it.
std::optional<VextrelXdeReader::SharedShell> first_shared_shell(
    const Handle(StepData_StepModel)& model, std::unordered_map<const Standard_Transient*, std::int32_t>& first) {
  if (model.IsNull()) return std::nullopt;
  for (Standard_Integer i = 1; i <= model->NbEntities(); ++i) {
    const Handle(StepShape_ManifoldSolidBrep) solid = Handle(StepShape_ManifoldSolidBrep)::DownCast(model->Value(i));
    if (solid.IsNull() || solid->Outer().IsNull()) continue;
    const std::int32_t label = model->IdentLabel(solid);
    const auto [at, added] = first.try_emplace(solid->Outer().get(), label);
    if (!added) return VextrelXdeReader::SharedShell{label, at->second, model->IdentLabel(solid->Outer())};
  }
  return std::nullopt;
}

// The first failure the kernel's parse recorded: on the file as a whole, else on the first entity in
// the file's order. Warnings are left: real files carry many.
std::optional<VextrelXdeReader::StepCheckFault> first_step_check_fault(const Handle(StepData_StepModel)& model) {
  if (model.IsNull()) return std::nullopt;
  const auto text = [](const Handle(Interface_Check)& check) {
    const Standard_CString fail = check->CFail(1);
    return std::string(fail != nullptr ? fail : "");
  };
  if (const Handle(Interface_Check)& global = model->GlobalCheck(); !global.IsNull() && global->NbFails() > 0)
    return VextrelXdeReader::StepCheckFault{0, text(global)};
  for (Standard_Integer i = 1; i <= model->NbEntities(); ++i) {
    if (!model->IsReportEntity(i)) continue;
    const Handle(Interface_ReportEntity) report = model->ReportEntity(i);
    if (report.IsNull() || report->Check().IsNull() || report->Check()->NbFails() == 0) continue;
    return VextrelXdeReader::StepCheckFault{model->IdentLabel(model->Value(i)), text(report->Check())};
  }
  return std::nullopt;
}

// The references of the entities the kernel parsed, as the file's check follows them: every entity's
// transformation matrix, and the parameters that point to entities for the kinds whose references the
// transfer recurses along. `references` is the caller's, out of the kernel's guard.
std::optional<VextrelXdeReader::IgesRefusal> iges_reference_refusal(const Handle(IGESData_IGESModel)& model,
                                                                    IgesReferences& references) {
  if (model.IsNull() || model->GTool().IsNull()) return std::nullopt;
  const Standard_Integer n = model->NbEntities();
  const auto refer = [&](const Handle(Standard_Transient)& target, bool instancing) {
    if (const Standard_Integer k = target.IsNull() ? 0 : model->Number(target); k >= 1 && k <= n)
      references.refer(static_cast<std::size_t>(k - 1), instancing);
  };
  for (Standard_Integer i = 1; i <= n; ++i) {
    const Handle(IGESData_IGESEntity) entity = model->Entity(i);
    if (!entity.IsNull()) {
      if (entity->HasTransf()) refer(entity->Transf(), false);
      const auto type = static_cast<std::uint32_t>(entity->TypeNumber());
      Handle(Interface_GeneralModule) module;
      Standard_Integer kind = 0;
      if (iges_followed_type(type) && model->GTool()->Select(entity, module, kind)) {
        if (const auto iges_module = Handle(IGESData_GeneralModule)::DownCast(module); !iges_module.IsNull()) {
          Interface_EntityIterator own;
          iges_module->OwnSharedCase(kind, entity, own);
          const bool instancing = iges_instancing_type(type, static_cast<std::uint32_t>(entity->FormNumber()));
          for (own.Start(); own.More(); own.Next()) refer(own.Value(), instancing);
        }
      }
    }
    references.end_entity();
  }
  const auto fault = iges_reference_fault(references);
  if (!fault) return std::nullopt;
  const Handle(IGESData_IGESEntity) entity = model->Entity(static_cast<Standard_Integer>(fault->entity + 1));
  return VextrelXdeReader::IgesRefusal{fault->kind, 2 * static_cast<std::uint64_t>(fault->entity) + 1,
                                       entity.IsNull() ? 0u : static_cast<std::uint32_t>(entity->TypeNumber())};
}

// Why an IGES transfer made no shape: the first entity the transfer failed, with the kernel's words, else
// the first root it made nothing of.
std::optional<VextrelXdeReader::IgesTransferFault> iges_transfer_failure(IGESCAFControl_Reader& reader) {
  const Handle(IGESData_IGESModel) model = reader.IGESModel();
  if (model.IsNull()) return std::nullopt;
  const Standard_Integer n = model->NbEntities();
  const auto fault = [&](Standard_Integer number, const char* message) {
    const Handle(IGESData_IGESEntity) entity = model->Entity(number);
    VextrelXdeReader::IgesTransferFault out;
    out.entity = 2 * static_cast<std::uint64_t>(number) - 1;
    if (!entity.IsNull()) {
      out.type = static_cast<std::uint32_t>(entity->TypeNumber());
      out.form = static_cast<std::uint32_t>(entity->FormNumber());
    }
    out.message = message != nullptr ? message : "";
    return out;
  };
  Handle(Transfer_TransientProcess) process;
  if (const Handle(XSControl_WorkSession) session = reader.WS();
      !session.IsNull() && !session->TransferReader().IsNull())
    process = session->TransferReader()->TransientProcess();
  if (!process.IsNull()) {
    const Interface_CheckIterator checks = process->CheckList(true);
    for (checks.Start(); checks.More(); checks.Next()) {
      const Standard_Integer number = checks.Number();
      const Handle(Interface_Check)& check = checks.Value();
      if (number >= 1 && number <= n && !check.IsNull() && check->NbFails() > 0)
        return fault(number, check->CFail(1));
    }
  }
  for (Standard_Integer i = 1; i <= reader.NbRootsForTransfer(); ++i) {
    const Handle(Standard_Transient) root = reader.RootForTransfer(i);
    const Standard_Integer number = root.IsNull() ? 0 : model->Number(root);
    if (number >= 1 && number <= n && (process.IsNull() || !process->IsBound(root))) return fault(number, nullptr);
  }
  if (n >= 1 && reader.NbRootsForTransfer() == 0) return fault(1, nullptr);
  return std::nullopt;
}

// Only kernel work: what it reads through (the file for STEP, the shape processing switch, the map of
// shells) is the caller's, made outside the guard.
// The entities of kinds the kernel's IGES reader does not know, which its transfer leaves out without a
// word: their types and how many of each, in the order the types first come.
std::vector<VextrelXdeReader::IgesUnconverted> iges_unknown_kinds(const Handle(IGESData_IGESModel)& model) {
  std::vector<VextrelXdeReader::IgesUnconverted> out;
  if (model.IsNull()) return out;
  for (Standard_Integer i = 1; i <= model->NbEntities(); ++i) {
    const Handle(IGESData_IGESEntity) entity = model->Entity(i);
    if (entity.IsNull() || !entity->IsKind(STANDARD_TYPE(IGESData_UndefinedEntity))) continue;
    const auto type = static_cast<std::uint32_t>(entity->TypeNumber());
    auto at = std::find_if(out.begin(), out.end(), [&](const auto& u) { return u.type == type; });
    if (at == out.end()) out.push_back({type, 1});
    else ++at->count;
  }
  return out;
}

bool transfer_file(const std::string& path, bool iges, NoRepairGuard& no_repair, std::optional<CountedFile>& step_file,
                   ProgressState& state, const Handle(Indicator)& indicator, Handle(TDocStd_Document)& document,
                   std::unordered_map<const Standard_Transient*, std::int32_t>& shells,
                   std::optional<VextrelXdeReader::SharedShell>& shared,
                   std::optional<VextrelXdeReader::StepCheckFault>& step_check,
                   IgesReferences& iges_references, std::optional<VextrelXdeReader::IgesRefusal>& iges_refusal,
                   std::optional<VextrelXdeReader::IgesTransferFault>& iges_transfer,
                   std::vector<VextrelXdeReader::IgesUnconverted>& iges_unconverted,
                   VextrelXdeReader::Stop& stop) {
  using Stop = VextrelXdeReader::Stop;
  if (iges) {
    IGESCAFControl_Reader reader;
    reader.SetColorMode(true);
    reader.SetNameMode(true);
    reader.SetLayerMode(true);
    no_repair.switch_off();
    report_progress(state, stage_read_file, -1.0);
    stop = Stop::ReadingFile;
    if (reader.ReadFile(path.c_str()) != IFSelect_RetDone || state.is_cancelled()) return false;
    iges_refusal = iges_reference_refusal(reader.IGESModel(), iges_references);
    if (iges_refusal) return false;
    iges_unconverted = iges_unknown_kinds(reader.IGESModel());
    stop = Stop::Transfer;
    if (!reader.Transfer(document, indicator->Start())) {
      if (!state.is_cancelled()) iges_transfer = iges_transfer_failure(reader);
      return false;
    }
    if (state.is_cancelled()) return false;
  } else {
    STEPCAFControl_Reader reader;
    reader.SetColorMode(true);
    reader.SetNameMode(true);
    no_repair.switch_off();
    stop = Stop::ReadingFile;
    if (read_step_with_progress(reader, path, *step_file, state) != IFSelect_RetDone || state.is_cancelled()) {
      return false;
    }
    step_check = first_step_check_fault(reader.ChangeReader().StepModel());
    if (step_check) return false;
    shared = first_shared_shell(reader.ChangeReader().StepModel(), shells);
    if (shared) return false;
    stop = Stop::Transfer;
    if (!reader.Transfer(document, indicator->Start()) || state.is_cancelled()) return false;
  }
  stop = Stop::None;
  return true;
}

template <class T, class F>
T guarded(T fallback, F&& work) noexcept {
  try {
    return work();
  } catch (...) {
    return fallback;
  }
}

}  // namespace

VextrelXdeReader::VextrelXdeReader() : data_(std::make_unique<Data>()) {}
VextrelXdeReader::~VextrelXdeReader() = default;

std::unique_ptr<VextrelXdeReader> new_xde_reader() { return std::make_unique<VextrelXdeReader>(); }

bool VextrelXdeReader::read(std::string_view path_view, bool iges, bool parallel_repair, double precision,
                            StagedProgressFn progress, void* context) noexcept {
  try {
    failure_.clear();
    stop_ = Stop::Fault;
    shared_shell_.reset();
    step_check_.reset();
    iges_refusal_.reset();
    iges_transfer_.reset();
    iges_unconverted_.clear();
    const std::lock_guard lock(exchange_lock());
    ProgressState state(progress, context);
    // The kernel's own account of a failed read (the line and what it expected), which it would
    // otherwise print on the console.
    model::KernelReports reports;
    // Reads into a scratch record, so that a failed read leaves the reader as it was.
    Data read;
    read.parallel_repair = parallel_repair;
    read.precision = precision;
    // A fault inside the kernel jumps back to the guard past every destructor in between, so what holds
    // memory of ours lives out here, where it is freed whatever the kernel does.
    const std::string path(path_view);
    Handle(Indicator) indicator = new Indicator(&state, stage_transfer);
    bool transferred = false;
    {
      // The kernel's shape processing and naming are back on once the transfer is over.
      NoRepairGuard no_repair(iges, parallel_repair);
      const NoAutoNamingGuard no_auto_names;
      std::optional<CountedFile> step_file;
      if (!iges) step_file.emplace(path, state);
      std::unordered_map<const Standard_Transient*, std::int32_t> shells;
      IgesReferences iges_references;
      const bool unfaulted = model::kernel_guard([&] {
        Handle(TDocStd_Document) document = new_xde_document();
        if (!transfer_file(path, iges, no_repair, step_file, state, indicator, document, shells, shared_shell_,
                           step_check_, iges_references, iges_refusal_, iges_transfer_, iges_unconverted_, stop_))
          return;
        read.document = document;
        read.shape_tool = XCAFDoc_DocumentTool::ShapeTool(document->Main());
        read.colour_tool = XCAFDoc_DocumentTool::ColorTool(document->Main());
        transferred = true;
      });
      if (!unfaulted) stop_ = Stop::Fault;
    }
    bool ok = false;
    try {
      if (transferred) {
        stop_ = Stop::Fault;
        walk_document(read);
        stop_ = Stop::NoBody;
        if (!read.bodies.empty()) {
          stop_ = Stop::Repair;
          ok = !parallel_repair || repair_bodies(read, state);
        }
      }
    } catch (...) {
      ok = false;
    }
    if (!ok) {
      failure_ = reports.joined();
      return false;
    }
    stop_ = Stop::None;
    *data_ = std::move(read);
    return true;
  } catch (...) {
    return false;
  }
}

model::Shape VextrelXdeReader::model_shape() const noexcept {
  return guarded(model::Shape(), [&] {
    return data_->model_shape.IsNull() ? model::Shape() : model::make_shape(data_->model_shape);
  });
}

std::int32_t VextrelXdeReader::body_count() const noexcept {
  return static_cast<std::int32_t>(data_->bodies.size());
}

namespace {
template <class Vector>
const typename Vector::value_type* at(const Vector& items, std::int32_t index) {
  if (index < 0 || static_cast<std::size_t>(index) >= items.size()) return nullptr;
  return &items[static_cast<std::size_t>(index)];
}
}  // namespace

model::Shape VextrelXdeReader::body_shape(std::int32_t index) const noexcept {
  const XdeBody* body = at(data_->bodies, index);
  if (body == nullptr || body->shape.IsNull()) return {};
  return guarded(model::Shape(), [&] { return model::make_shape(body->shape); });
}

std::string VextrelXdeReader::body_name(std::int32_t index) const noexcept {
  const XdeBody* body = at(data_->bodies, index);
  return body == nullptr ? std::string() : guarded(std::string(), [&] { return body->name; });
}

bool VextrelXdeReader::body_color(std::int32_t index, std::span<double> rgb) const noexcept {
  const XdeBody* body = at(data_->bodies, index);
  if (body == nullptr || !body->has_colour || rgb.size() <= 2) return false;
  rgb[0] = body->red;
  rgb[1] = body->green;
  rgb[2] = body->blue;
  return true;
}

bool VextrelXdeReader::body_has_faces(std::int32_t index) const noexcept {
  const XdeBody* body = at(data_->bodies, index);
  if (body == nullptr) return false;
  return guarded(false, [&] { return TopExp_Explorer(body->shape, TopAbs_FACE).More() != 0; });
}

void free_edge_polylines(const TopoDS_Shape& shape, std::vector<double>& out) {
  TopTools_IndexedDataMapOfShapeListOfShape ancestors;
  TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, ancestors);
  // The count goes in front once the edges are written: no list of ours besides the caller's.
  const std::size_t count_at = out.size();
  out.push_back(0.0);
  std::size_t count = 0;
  for (int i = 1; i <= ancestors.Extent(); ++i) {
    const TopoDS_Edge& edge = TopoDS::Edge(ancestors.FindKey(i));
    if (!ancestors(i).IsEmpty() || BRep_Tool::Degenerated(edge)) continue;
    ++count;
    const BRepAdaptor_Curve curve(edge);
    const double u0 = curve.FirstParameter();
    const double u1 = curve.LastParameter();
    const GeomAbs_CurveType kind = curve.GetType();
    const int n = kind == GeomAbs_Line ? 2 : 25;
    const bool closed = curve.Value(u0).Distance(curve.Value(u1)) < 1e-7;
    out.push_back(static_cast<double>(kind));
    out.push_back(closed ? 1.0 : 0.0);
    out.push_back(static_cast<double>(n));
    for (int j = 0; j < n; ++j) {
      const gp_Pnt p = curve.Value(u0 + j * (u1 - u0) / (n - 1));
      out.push_back(p.X());
      out.push_back(p.Y());
      out.push_back(p.Z());
    }
  }
  out[count_at] = static_cast<double>(count);
}

void VextrelXdeReader::body_free_edges(std::int32_t index, std::vector<double>& out) const noexcept {
  out.clear();
  const XdeBody* body = at(data_->bodies, index);
  if (body == nullptr) return;
  if (!model::kernel_guard([&] { free_edge_polylines(body->shape, out); })) out.clear();
}

std::int32_t VextrelXdeReader::instance_count() const noexcept {
  return static_cast<std::int32_t>(data_->instances.size());
}

std::int32_t VextrelXdeReader::instance_parent(std::int32_t index) const noexcept {
  const XdeInstance* instance = at(data_->instances, index);
  return instance == nullptr ? -1 : instance->parent;
}

std::int32_t VextrelXdeReader::instance_body(std::int32_t index) const noexcept {
  const XdeInstance* instance = at(data_->instances, index);
  return instance == nullptr ? -1 : instance->body;
}

std::string VextrelXdeReader::instance_name(std::int32_t index) const noexcept {
  const XdeInstance* instance = at(data_->instances, index);
  return instance == nullptr ? std::string() : guarded(std::string(), [&] { return instance->name; });
}

void VextrelXdeReader::instance_transform(std::int32_t index, std::span<double> out) const noexcept {
  const XdeInstance* instance = at(data_->instances, index);
  if (instance == nullptr || out.size() < 12) return;
  std::size_t k = 0;
  for (int row = 1; row <= 3; ++row) {
    for (int column = 1; column <= 4; ++column) out[k++] = instance->placement.Value(row, column);
  }
}

}  // namespace vx::kernel::exchange
