#pragma once
// Private to the exchange unit's .cpp files: the kernel adapters that feed a ProgressState.
#include <Message_ProgressIndicator.hxx>
#include <STEPCAFControl_Reader.hxx>

#include <streambuf>
#include <string>
#include <vector>

#include "kernel/exchange/exchange_progress.hpp"

namespace vx::kernel::exchange {

// The kernel's progress indicator during transfer: every position change becomes a report of `stage`.
class Indicator : public Message_ProgressIndicator {
 public:
  Indicator(ProgressState* state, std::uint32_t stage) : state_(state), stage_(stage) {}
  Standard_Boolean UserBreak() override;
  void Show(const Message_ProgressScope& scope, const Standard_Boolean force) override;

 private:
  ProgressState* state_;
  std::uint32_t stage_;
};

// A stream buffer over the opened file that counts the bytes the parser pulls and reports them as
// stage 0; a cancelled read ends the stream at the next refill, which stops the parser.
class CountingBuffer : public std::streambuf {
 public:
  static constexpr std::size_t chunk = 65536;
  CountingBuffer(std::streambuf* source, double total, ProgressState* state);
  ~CountingBuffer() override;

 protected:
  int_type underflow() override;

 private:
  std::streambuf* source_;
  double total_;
  double read_so_far_ = 0.0;
  ProgressState* state_;
  std::vector<char> buffer_;
};

// Reads a STEP file into the reader, reporting the bytes read. A failed stream read that was not
// cancelled is tried once more through the kernel's own file reading.
IFSelect_ReturnStatus read_step_with_progress(STEPCAFControl_Reader& reader, const std::string& path,
                                              ProgressState& state);

}  // namespace vx::kernel::exchange
