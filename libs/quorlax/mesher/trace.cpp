#include "quorlax/mesher/trace.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace vx::quorlax::trace {

bool enabled() {
  static const bool on = std::getenv("QUORLAX_MESH_TRACE") != nullptr;
  return on;
}

void write_line(std::string_view message) {
  std::string text = "[mailleur] ";
  text.append(message);
  text.push_back('\n');
  // One call per line: stdio locks the stream for its duration, so lines of threads do not mix.
  std::fwrite(text.data(), 1, text.size(), stderr);
}

double seconds_since(Clock::time_point start) {
  const auto now = Clock::now();
  if (now < start) return 0;
  return std::chrono::duration<double>(now - start).count();
}

}  // namespace vx::quorlax::trace
