#include "expr/parameters.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "expr/names.hpp"
#include "expr/parser.hpp"

namespace vx::expr {
namespace {

struct Entry {
  std::string_view name;
  Expr tree;
};

enum class Visit : std::uint8_t { New, Visiting, Done };

class TableWalk {
 public:
  TableWalk(const ValueMap& outer, std::span<const ParameterText> table) {
    out_.values = outer;
    for (const ParameterText& row : table) add(row);
  }

  ParameterValues run() && {
    state_.assign(entries_.size(), Visit::New);
    path_pos_.assign(entries_.size(), 0);
    for (std::uint32_t id = 0; id < entries_.size(); ++id) walk(id);
    return std::move(out_);
  }

 private:
  struct Frame {
    std::uint32_t id;
    std::vector<std::uint32_t> deps;
    std::size_t next = 0;
    std::size_t first_cycle = 0;  // number of cycles closed before this name was entered
  };

  // A closed cycle: every name from stack position `from` to the top at closing time is on it.
  struct Cycle {
    std::size_t from;
    std::size_t number;
    std::string text;
  };

  void set_error(std::string_view name, ExprError error) {
    out_.errors.insert_or_assign(std::string(name), std::move(error));
  }

  void drop_value(std::string_view name) {
    if (const auto it = out_.values.find(name); it != out_.values.end()) out_.values.erase(it);
  }

  void add(const ParameterText& row) {
    if (!is_valid_parameter_name(row.name)) {
      set_error(row.name, ExprError::invalid_name(std::string(row.name)));
      return;
    }
    if (index_.contains(row.name)) {
      set_error(row.name, ExprError::duplicate_name(std::string(row.name)));
      return;
    }
    auto tree = parse_expression(row.expression);
    drop_value(row.name);
    if (!tree) {
      set_error(row.name, std::move(tree.error()));
      return;
    }
    index_.emplace(row.name, static_cast<std::uint32_t>(entries_.size()));
    entries_.push_back({row.name, std::move(*tree)});
  }

  // The table entries that `id` uses, in byte order of their names, each once.
  std::vector<std::uint32_t> dependencies(std::uint32_t id) const {
    std::vector<std::string_view> names;
    for (const ExprNode& node : entries_[id].tree.nodes()) {
      if (const auto* var = std::get_if<VarNode>(&node)) {
        if (var->name != "e" && var->name != "pi") names.push_back(var->name);
      }
    }
    std::sort(names.begin(), names.end());
    names = dedup_names(std::move(names));
    std::vector<std::uint32_t> deps;
    for (std::string_view name : names) {
      if (const auto it = index_.find(name); it != index_.end()) deps.push_back(it->second);
    }
    return deps;
  }

  void enter(std::uint32_t id) {
    state_[id] = Visit::Visiting;
    path_pos_[id] = stack_.size();
    stack_.push_back({id, dependencies(id), 0, cycles_closed_});
  }

  // Depth-first over the dependencies with a stack of our own: a chain as long as the table never
  // deepens the call stack.
  void walk(std::uint32_t root) {
    if (state_[root] != Visit::New) return;
    enter(root);
    while (!stack_.empty()) {
      Frame& top = stack_.back();
      if (top.next < top.deps.size()) {
        const std::uint32_t dep = top.deps[top.next++];
        if (state_[dep] == Visit::Done) continue;
        if (state_[dep] == Visit::Visiting) {
          close_cycle(path_pos_[dep]);
          continue;
        }
        enter(dep);
        continue;
      }
      leave();
    }
  }

  // A name on a cycle carries the text of the last cycle closed over it while it was on the path.
  // Writing that text under every name of the path at each closing would cost the path's length each
  // time (quadratic for a long chain whose entries also use its first one), so closed cycles wait on a
  // stack of their own and are read as each name is left. A newer cycle that starts at or below an
  // older one covers all that the older one does, so the live cycles start ever higher up the path;
  // the newest covers the name on top, and counts for it when closed after that name was entered.
  void close_cycle(std::size_t from) {
    std::string text;
    const std::size_t count = stack_.size() - from + 1;  // the first name comes back at the end
    const auto name_at = [&](std::size_t k) {
      return entries_[stack_[from + (k + 1 == count ? 0 : k)].id].name;
    };
    const auto append = [&](std::size_t first, std::size_t last) {
      for (std::size_t k = first; k < last; ++k) {
        if (!text.empty()) text += " -> ";
        text += name_at(k);
      }
    };
    if (count <= MAX_CYCLE_NAMES_SHOWN) {
      append(0, count);
    } else {
      const std::size_t half = MAX_CYCLE_NAMES_SHOWN / 2;
      append(0, half);
      text += " -> ...";
      append(count - half, count);
    }
    while (!cycles_.empty() && cycles_.back().from >= from) cycles_.pop_back();
    cycles_.push_back({from, cycles_closed_++, std::move(text)});
  }

  void leave() {
    const std::size_t depth = stack_.size() - 1;
    const Frame& top = stack_.back();
    const std::uint32_t id = top.id;
    if (!cycles_.empty() && cycles_.back().number >= top.first_cycle) {
      set_error(entries_[id].name, ExprError::circular_dependency(cycles_.back().text));
    }
    if (!cycles_.empty() && cycles_.back().from == depth) cycles_.pop_back();
    stack_.pop_back();
    state_[id] = Visit::Done;
    finish(id);
  }

  void finish(std::uint32_t id) {
    const Entry& entry = entries_[id];
    if (out_.errors.contains(entry.name)) {
      drop_value(entry.name);
      return;
    }
    auto value = eval_expression(entry.tree, out_.values);
    if (value) {
      out_.values.insert_or_assign(std::string(entry.name), *value);
    } else {
      drop_value(entry.name);
      set_error(entry.name, std::move(value.error()));
    }
  }

  ParameterValues out_;
  std::vector<Entry> entries_;
  std::unordered_map<std::string_view, std::uint32_t> index_;
  std::vector<Visit> state_;
  std::vector<std::size_t> path_pos_;
  std::vector<Frame> stack_;
  std::vector<Cycle> cycles_;
  std::size_t cycles_closed_ = 0;
};

}  // namespace

ParameterValues evaluate_parameters(const ValueMap& outer, std::span<const ParameterText> table) {
  return TableWalk(outer, table).run();
}

}  // namespace vx::expr
