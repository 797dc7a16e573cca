/*
 * Routes messages from the kernel's default messenger to the collector open on the reporting
 * thread. A thread-local pointer names the innermost collector, and each collector remembers the
 * one it displaced, so adding a report takes no lock; with none open, the message is dropped.
 * Texts are trimmed before they are compared and kept.
 */
#include "kernel/model/base/kernel_console.hpp"

#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_Printer.hxx>
#include <TCollection_AsciiString.hxx>

#include <algorithm>
#include <mutex>
#include <string_view>

namespace vx::kernel::model {
namespace {

thread_local KernelReports* current_reports = nullptr;

class CollectingPrinter : public Message_Printer {
 public:
  // The base class drops messages below this gravity before they reach send.
  CollectingPrinter() { myTraceLevel = Message_Alarm; }

 protected:
  void send(const TCollection_AsciiString& text, const Message_Gravity) const override {
    if (current_reports == nullptr) return;
    try {
      current_reports->add(text.ToCString());
    } catch (...) {
    }
  }
};

}  // namespace

void silence_kernel_console() noexcept {
  static std::once_flag once;
  try {
    // An exception leaves the flag unset, so a later call tries again.
    std::call_once(once, [] {
      const Handle(Message_Messenger)& messenger = Message::DefaultMessenger();
      messenger->ChangePrinters().Clear();
      messenger->AddPrinter(new CollectingPrinter());
    });
  } catch (...) {
  }
}

KernelReports::KernelReports() noexcept : outer_(current_reports) { current_reports = this; }

// Collectors must end in reverse order on the thread that made them, or the pointer would name a
// dead one.
KernelReports::~KernelReports() { current_reports = outer_; }

void KernelReports::add(std::string text) {
  if (messages_.size() >= kMaxKept) return;
  text = trimmed_kernel_report(std::move(text));
  // The readers repeat a report when they pass over the file twice: kept once.
  if (text.empty() || std::find(messages_.begin(), messages_.end(), text) != messages_.end()) return;
  messages_.push_back(std::move(text));
}

std::string KernelReports::joined() const {
  std::string out;
  for (const std::string& m : messages_) out += (out.empty() ? "" : "; ") + m;
  return out;
}

std::string trimmed_kernel_report(std::string text) {
  constexpr std::string_view edges = "* \t\r\n";
  const std::size_t first = text.find_first_not_of(edges);
  if (first == std::string::npos) return {};
  text = text.substr(first, text.find_last_not_of(edges) - first + 1);
  for (const std::string_view banner : {"ERR ", "StepFile : ", "Undefined Parsing: "}) {
    if (std::string_view(text).starts_with(banner)) text.erase(0, banner.size());
  }
  // One line, of a bounded length: a hostile file may send long ones.
  for (char& c : text)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  if (text.size() > 200) text.resize(200);
  return text;
}

}  // namespace vx::kernel::model
