#pragma once
// Private to the exchange unit's .cpp files: the kernel adapters that feed a ProgressState.
#include <Message_ProgressIndicator.hxx>
#include <STEPCAFControl_Reader.hxx>

#include <fstream>
#include <istream>
#include <optional>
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

// A STEP file opened for the parser, its bytes counted as they are pulled. It holds memory of ours, so
// it is made before the guarded work that reads it: a kernel fault would strand it otherwise.
class CountedFile {
 public:
  CountedFile(const std::string& path, ProgressState& state);

  bool is_open() const { return file_.is_open(); }
  std::istream& stream() { return *stream_; }

 private:
  std::ifstream file_;
  std::optional<CountingBuffer> counting_;
  std::optional<std::istream> stream_;
};

// Reads a STEP file into the reader from `file` (opened on `path`), reporting the bytes read. A file
// that did not open, or a failed stream read that was not cancelled, is read through the kernel's own
// file reading.
IFSelect_ReturnStatus read_step_with_progress(STEPCAFControl_Reader& reader, const std::string& path,
                                              CountedFile& file, ProgressState& state);

}  // namespace vx::kernel::exchange
