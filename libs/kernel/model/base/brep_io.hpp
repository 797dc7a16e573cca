#pragma once
// Shapes as B-rep bytes in memory, without the file system: the kernel's text format (version 3) or
// its binary format (version 4), both without triangulations. Both directions report progress to the
// caller's function, which can cancel.
#include <cstdint>
#include <memory>
#include <streambuf>
#include <string>
#include <string_view>

#include "kernel/model/base/model_common.hpp"

namespace vx::kernel::model {

// Called with the position (0 to 1) and the caller's context; answers true to cancel. Reports are at
// least 0.002 apart, the first (0) and those at 1 or more always go through.
using BrepProgressFn = bool (*)(double fraction, void* context);

// The bytes written; the string is always returned, empty unless `ok`.
std::unique_ptr<std::string> vextrel_brep_write(const Shape& shape, bool binary, bool& ok,
                                                BrepProgressFn progress, void* context) noexcept;

// The shape read from `bytes` (borrowed for the call, never copied); a null shape unless `ok`.
Shape vextrel_brep_read(std::string_view bytes, bool binary, bool& ok, BrepProgressFn progress,
                        void* context) noexcept;

// An output stream buffer appending to a string it does not own. Only the current position can be
// asked for (offset 0 from the current position): the string's length.
class StringSink : public std::streambuf {
 public:
  explicit StringSink(std::string& target) : target_(target) {}

 protected:
  int_type overflow(int_type byte) override;
  std::streamsize xsputn(const char* bytes, std::streamsize n) override;
  pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode mode) override;

 private:
  std::string& target_;
};

// An input stream buffer reading a byte view in place; seeks stay inside the view.
class ViewSource : public std::streambuf {
 public:
  explicit ViewSource(std::string_view bytes);

 protected:
  pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode mode) override;
  pos_type seekpos(pos_type position, std::ios_base::openmode mode) override;
};

}  // namespace vx::kernel::model
