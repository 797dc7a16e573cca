#pragma once
// A ToolCaller that records each call and answers from a table, for the protocol tests.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "control/tool_result.hpp"

namespace vx::control::testing {

class FakeCaller : public ToolCaller {
 public:
  using Answer = std::function<ToolResult(std::string_view, const Json&)>;
  FakeCaller() : answer_([](std::string_view, const Json&) -> ToolResult { return Json::object(); }) {}
  explicit FakeCaller(Answer answer) : answer_(std::move(answer)) {}

  ToolResult call(std::string_view tool, Json args) override {
    calls.emplace_back(std::string(tool), args);
    return answer_(tool, args);
  }

  std::vector<std::pair<std::string, Json>> calls;

 private:
  Answer answer_;
};

}  // namespace vx::control::testing
