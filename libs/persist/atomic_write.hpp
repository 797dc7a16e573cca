#pragma once
// The atomic file replacement lives in pennox/posix, below every module; persist's callers keep these names.
#include "pennox/posix/atomic_write.hpp"

namespace vx::persist {

using posix::AtomicWriteStep;
using posix::read_file;
using posix::write_file_atomically;
using posix::write_file_atomically_by;
using posix::write_file_atomically_failing;
using posix::write_file_atomically_streamed;

}  // namespace vx::persist
