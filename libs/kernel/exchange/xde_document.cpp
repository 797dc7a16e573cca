/*
 * Holds what the XDE reader and writer share: the lock they take around kernel transfers, the
 * creation of a millimetre document, and label names converted to and from UTF-8.
 */
#include <TCollection_AsciiString.hxx>
#include <TCollection_ExtendedString.hxx>
#include <TDataStd_Name.hxx>
#include <XCAFDoc_DocumentTool.hxx>

#include "kernel/exchange/xde_document_kernel.hpp"

namespace vx::kernel::exchange {

std::mutex& exchange_lock() noexcept {
  // Built on the first call, in a thread-safe way, and then shared by the whole process.
  static std::mutex lock;
  return lock;
}

Handle(TDocStd_Document) new_xde_document() {
  Handle(TDocStd_Document) document = new TDocStd_Document("BinXCAF");
  XCAFDoc_DocumentTool::Set(document->Main(), false);
  XCAFDoc_DocumentTool::SetLengthUnit(document, 1.0, UnitsMethods_LengthUnit_Millimeter);
  return document;
}

void label_name(const TDF_Label& label, std::string& name) {
  // Cleared first, so the early return leaves no name from an earlier label.
  name.clear();
  Handle(TDataStd_Name) attribute;
  if (label.IsNull() || !label.FindAttribute(TDataStd_Name::GetID(), attribute)) return;
  // Without a replacement character the conversion gives UTF-8.
  const TCollection_AsciiString utf8(attribute->Get());
  name.assign(utf8.ToCString(), static_cast<std::size_t>(utf8.Length()));
}

void set_label_name(const TDF_Label& label, std::string_view name) {
  // A string_view need not end in a null, which c_str() below guarantees.
  const std::string text(name);
  TDataStd_Name::Set(label, TCollection_ExtendedString(text.c_str(), Standard_True));
}

}  // namespace vx::kernel::exchange
