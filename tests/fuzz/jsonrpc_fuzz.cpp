// Feeds arbitrary bytes to the MCP message handling as both transports hand it a body or a line: the
// JSON-RPC framing, batches, ids as sent, tool calls through a caller that echoes. Whatever the bytes,
// the answer must be well-formed JSON (or nothing), and the scan for a long request's token must hold
// on any prefix.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "control/mcp.hpp"
#include "control/wire.hpp"
#include "control_fuzz_support.hpp"
#include "record/parser.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vx::control;
  const std::string_view raw(reinterpret_cast<const char*>(data), size);
  (void)leading_string_member(raw, "token");
  const std::string mended = is_valid_utf8(raw) ? std::string(raw) : replace_invalid_utf8(raw);
  auto read = read_wire_request(mended);
  vx::fuzz::EchoCaller caller;
  const auto answer = mcp_answer_text(mended, read, caller, true);
  if (answer && !vx::record::parse(*answer)) std::abort();
  return 0;
}
