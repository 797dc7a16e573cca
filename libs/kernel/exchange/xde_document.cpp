#include <TCollection_AsciiString.hxx>
#include <TCollection_ExtendedString.hxx>
#include <TDataStd_Name.hxx>
#include <XCAFDoc_DocumentTool.hxx>

#include "kernel/exchange/xde_document_kernel.hpp"

namespace vx::kernel::exchange {

std::mutex& exchange_lock() noexcept {
  static std::mutex lock;
  return lock;
}

Handle(TDocStd_Document) new_xde_document() {
  Handle(TDocStd_Document) document = new TDocStd_Document("BinXCAF");
  XCAFDoc_DocumentTool::Set(document->Main(), false);
  XCAFDoc_DocumentTool::SetLengthUnit(document, 1.0, UnitsMethods_LengthUnit_Millimeter);
  return document;
}

std::string label_name(const TDF_Label& label) {
  Handle(TDataStd_Name) name;
  if (label.IsNull() || !label.FindAttribute(TDataStd_Name::GetID(), name)) return {};
  // Without a replacement character the conversion gives UTF-8.
  const TCollection_AsciiString utf8(name->Get());
  return std::string(utf8.ToCString(), static_cast<std::size_t>(utf8.Length()));
}

void set_label_name(const TDF_Label& label, std::string_view name) {
  const std::string text(name);
  TDataStd_Name::Set(label, TCollection_ExtendedString(text.c_str(), Standard_True));
}

}  // namespace vx::kernel::exchange
