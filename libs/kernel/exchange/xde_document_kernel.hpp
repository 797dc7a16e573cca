#pragma once
// Private to the exchange unit's .cpp files: what the reader and the writer share.
#include <TDF_Label.hxx>
#include <TDocStd_Document.hxx>

#include <mutex>
#include <string>
#include <string_view>

namespace vx::kernel::exchange {

// Makes STEP and IGES reads and writes one at a time: they set the kernel's global static parameters.
std::mutex& exchange_lock() noexcept;

// A new XDE document whose length unit is the millimetre.
Handle(TDocStd_Document) new_xde_document();

// Sets `name` to the label's name attribute as UTF-8, empty when it has none. The text goes to the
// caller's string, so the call may run under the guard while the string lives outside it.
void label_name(const TDF_Label& label, std::string& name);

// Sets the label's name attribute from UTF-8 text.
void set_label_name(const TDF_Label& label, std::string_view name);

}  // namespace vx::kernel::exchange
