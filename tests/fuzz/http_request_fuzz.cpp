// Feeds arbitrary bytes to the MCP endpoint's request reader as a client's connection would: heads
// and bodies read in turn, each request that reads whole answered as the endpoint answers it (refusals,
// sessions, JSON-RPC bodies). Whatever the bytes, the reader must end, never read past what a head
// allows, and every answer must be a well-formed response.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "control/mcp_http.hpp"
#include "control_fuzz_support.hpp"

namespace {

std::shared_ptr<vx::control::McpHttpEndpoint> endpoint(bool open) {
  auto e = std::make_shared<vx::control::McpHttpEndpoint>();
  e->control = std::make_shared<vx::control::ControlShared>(vx::jobs::make_channel<vx::control::ToolCall>().sender, nullptr,
                                                            "0123456789abcdef0123456789abcdef");
  e->open = open;
  return e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vx::control;
  if (size < 1) return 0;
  static auto closed = endpoint(false);
  static auto open = endpoint(true);
  McpHttpEndpoint& ep = data[0] & 1 ? *open : *closed;
  vx::fuzz::FedSocket fed(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  net::Reader reader(fed.near());
  vx::fuzz::EchoCaller caller;
  for (int requests = 0; requests < 64; ++requests) {
    HttpRequest request;
    const HeadRead head = read_request_head(reader, request);
    if (head.result == HeadRead::Close) break;
    if (head.result == HeadRead::Refused) {
      if (head.status != 400 && head.status != 411 && head.status != 413 && head.status != 431 &&
          head.status != 501 && head.status != 505)
        std::abort();
      break;
    }
    if (head.body_length > kMaxBodyBytes) std::abort();
    if (reader.read_exact(request.body, head.body_length) != net::Reader::Status::Ok) break;
    const HttpResponse response = answer_mcp_request(request, ep, caller);
    const std::string text = http_response_text(response);
    if (!text.starts_with("HTTP/1.1 ") || text.find("\r\n\r\n") == std::string::npos) std::abort();
  }
  return 0;
}
