#include "kernel/model/base/brep_io.hpp"

#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BinTools.hxx>
#include <Message_ProgressIndicator.hxx>
#include <Message_ProgressScope.hxx>

#include <istream>
#include <ostream>

#include "kernel/model/base/model_shape_impl.hpp"

namespace vx::kernel::model {

namespace {

class BrepIndicator : public Message_ProgressIndicator {
 public:
  BrepIndicator(BrepProgressFn progress, void* context) : progress_(progress), context_(context) {}

  Standard_Boolean UserBreak() override { return cancelled_; }

  void Show(const Message_ProgressScope&, const Standard_Boolean) override { report(GetPosition()); }

  // The kernel's own steps can add up to a hair below 1: the caller still sees the end.
  void finish() {
    if (last_ < 1.0) report(1.0);
  }

  bool cancelled() const { return cancelled_; }

 private:
  void report(double position) {
    if (position - last_ < 0.002 && position < 1.0) return;
    last_ = position;
    if (progress_ != nullptr && progress_(position, context_)) cancelled_ = true;
  }

  BrepProgressFn progress_;
  void* context_;
  double last_ = -1.0;
  bool cancelled_ = false;
};

}  // namespace

StringSink::int_type StringSink::overflow(int_type byte) {
  if (traits_type::eq_int_type(byte, traits_type::eof())) return 0;
  target_.push_back(traits_type::to_char_type(byte));
  return byte;
}

std::streamsize StringSink::xsputn(const char* bytes, std::streamsize n) {
  target_.append(bytes, static_cast<std::size_t>(n));
  return n;
}

StringSink::pos_type StringSink::seekoff(off_type offset, std::ios_base::seekdir direction,
                                         std::ios_base::openmode) {
  if (offset != 0 || direction != std::ios_base::cur) return pos_type(off_type(-1));
  return pos_type(static_cast<off_type>(target_.size()));
}

ViewSource::ViewSource(std::string_view bytes) {
  // The get area only ever reads: the const is never cast away for writing.
  char* first = const_cast<char*>(bytes.data());
  setg(first, first, first + bytes.size());
}

ViewSource::pos_type ViewSource::seekoff(off_type offset, std::ios_base::seekdir direction,
                                         std::ios_base::openmode) {
  const off_type size = egptr() - eback();
  const off_type base = direction == std::ios_base::beg   ? 0
                        : direction == std::ios_base::cur ? gptr() - eback()
                                                          : size;
  // Compared without forming an out-of-range pointer.
  if (offset < -base || offset > size - base) return pos_type(off_type(-1));
  const off_type target = base + offset;
  setg(eback(), eback() + target, egptr());
  return pos_type(target);
}

ViewSource::pos_type ViewSource::seekpos(pos_type position, std::ios_base::openmode mode) {
  return seekoff(off_type(position), std::ios_base::beg, mode);
}

std::unique_ptr<std::string> vextrel_brep_write(const Shape& shape, bool binary, bool& ok,
                                                BrepProgressFn progress, void* context) noexcept {
  ok = false;
  std::unique_ptr<std::string> bytes;
  try {
    bytes = std::make_unique<std::string>();
  } catch (...) {
    return bytes;
  }
  const bool done = kernel_guard([&] {
    Handle(BrepIndicator) indicator = new BrepIndicator(progress, context);
    StringSink sink(*bytes);
    std::ostream out(&sink);
    if (binary) {
      BinTools::Write(shape_of(shape), out, false, false, BinTools_FormatVersion_VERSION_4, indicator->Start());
    } else {
      BRepTools::Write(shape_of(shape), out, false, false, TopTools_FormatVersion_VERSION_3, indicator->Start());
    }
    out.flush();
    if (!indicator->cancelled()) indicator->finish();
    ok = !indicator->cancelled() && !out.fail() && !out.bad() && !bytes->empty();
  });
  if (!done) ok = false;
  if (!ok) bytes->clear();
  return bytes;
}

Shape vextrel_brep_read(std::string_view bytes, bool binary, bool& ok, BrepProgressFn progress,
                        void* context) noexcept {
  ok = false;
  // A fault inside the kernel jumps back to the guard past every destructor in between, so our own
  // objects (the indicator, the stream over the bytes) and the result live out here.
  Handle(BrepIndicator) indicator;
  try {
    indicator = new BrepIndicator(progress, context);
  } catch (...) {
    return nullptr;
  }
  ViewSource source(bytes);
  std::istream in(&source);
  TopoDS_Shape shape;
  const bool finished = kernel_guard([&] {
    // The kernel's text reader does not check its reads: on truncated data it can loop for ever on a
    // failed extraction. A failed read throws instead, which ends the read as a failure.
    in.exceptions(std::ios::failbit | std::ios::badbit);
    if (binary) {
      BinTools::Read(shape, in, indicator->Start());
    } else {
      BRepTools::Read(shape, in, BRep_Builder(), indicator->Start());
    }
    if (shape.IsNull() || indicator->cancelled()) return;
    indicator->finish();
  });
  if (!finished || shape.IsNull() || indicator->cancelled()) return nullptr;
  Shape result;
  try {
    result = make_shape(shape);
  } catch (...) {
    return nullptr;
  }
  ok = true;
  return result;
}

}  // namespace vx::kernel::model
