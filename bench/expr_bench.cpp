// Speed of the expression language on sizes that real documents reach and exceed.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "expr/parameters.hpp"
#include "expr/parser.hpp"

namespace {

using namespace vx::expr;

// p0 = 1.5, then each parameter uses the one before it.
void BM_EvaluateChainedParameters(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  std::vector<std::string> names(n), exprs(n);
  std::vector<ParameterText> table(n);
  for (std::size_t i = 0; i < n; ++i) {
    names[i].append("p").append(std::to_string(i));
    if (i == 0) exprs[i] = "1.5";
    else exprs[i].append("p").append(std::to_string(i - 1)).append(" * 1.0001 + 0.5");
  }
  // Written last first, so that the walk has to follow the whole chain from its first entry.
  for (std::size_t i = 0; i < n; ++i) table[i] = {names[n - 1 - i], exprs[n - 1 - i]};
  const ValueMap outer{{"L", 10}};
  for (auto _ : state) {
    ParameterValues r = evaluate_parameters(outer, table);
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n));
}
BENCHMARK(BM_EvaluateChainedParameters)->Arg(10'000)->Unit(benchmark::kMillisecond);

// Expressions of the kind typed into parameter tables and numeric fields.
void BM_ParseTypicalExpressions(benchmark::State& state) {
  const char* const forms[] = {
      "largeur * 2 + {}",
      "sin(angle + {}) * rayon",
      "max(a, b, {}) - 0.5",
      "(L1 + L2) / {}",
      "sqrt(x^2 + y^2) + {}",
      "if(n > {}, 10, 20)",
      "\u00e9paisseur * {}e-1",
      "round(diam / pas) * {}",
      "{}",
      "-(h - {}) % 3",
  };
  const auto n = static_cast<std::size_t>(state.range(0));
  std::vector<std::string> texts;
  texts.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    std::string form = forms[i % std::size(forms)];
    form.replace(form.find("{}"), 2, std::to_string(i % 997) + "." + std::to_string(i % 7));
    texts.push_back(std::move(form));
  }
  for (auto _ : state) {
    std::size_t nodes = 0;
    for (const std::string& text : texts) {
      const auto r = parse_expression(text);
      nodes += r ? r->nodes().size() : 0;
    }
    benchmark::DoNotOptimize(nodes);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n));
}
BENCHMARK(BM_ParseTypicalExpressions)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
