#pragma once
// The toolkit's memory by id: typed values that last while the program runs, values persisted in
// imgui.ini (through an ImGui settings handler), and every widget's response of the previous frame.
#include <any>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "pennox/core/geometry.hpp"
#include "pennox/core/id_table.hpp"
#include "pennox/core/shapes.hpp"

struct ImGuiContext;

namespace vx::pennox {

// What one widget did in one frame.
struct Response {
  Id id = 0;
  Rect rect;
  bool hovered = false;
  bool held = false;     // pressed and not yet released
  bool clicked = false;  // released over it after a press on it
  bool enabled = true;
  // The union of two responses, as one widget made of two parts.
  Response operator|(const Response& o) const {
    Response r = *this;
    r.rect = rect.unite(o.rect);
    r.hovered = hovered || o.hovered;
    r.held = held || o.held;
    r.clicked = clicked || o.clicked;
    r.enabled = enabled || o.enabled;
    return r;
  }
};

// Values that can be persisted: the ini file holds them as text.
using PersistedValue = std::variant<bool, int, float, Vec2, std::string>;

class Memory {
 public:
  // The value of type T under id, made from `init` on first use. Values of different types under one id
  // are independent.
  template <class T>
  T& get(Id id, T init = T{}) {
    auto [value, fresh] = slot(id, type_number<T>());
    if (fresh) *value = std::move(init);
    return *std::any_cast<T>(value);
  }
  template <class T>
  T* find(Id id) {
    std::any* value = lookup(id, type_number<T>());
    return value == nullptr ? nullptr : std::any_cast<T>(value);
  }
  template <class T>
  void remove(Id id) {
    erase(id, type_number<T>());
  }

  // A persisted value; a stored value of another type is replaced by `init`.
  template <class T>
  T& persisted(Id id, T init) {
    auto [it, fresh] = persisted_.try_emplace(id, init);
    if (!fresh && !std::holds_alternative<T>(it->second)) it->second = init;
    return std::get<T>(it->second);
  }
  template <class T>
  const T* find_persisted(Id id) const {
    auto it = persisted_.find(id);
    return it == persisted_.end() ? nullptr : std::get_if<T>(&it->second);
  }
  const std::map<Id, PersistedValue>& persisted_values() const { return persisted_; }

  // Responses: what the previous frame answered for an id (none on a widget's first frame).
  const Response* previous(Id id) const { return previous_.find(id); }
  void record(const Response& r) {
    current_[r.id] = r;
    if (tap_ != nullptr) tap_->push_back(r);
  }
  // While set, each response recorded is appended there too (a region kept to be replayed); returns the
  // one set before.
  std::vector<Response>* set_record_tap(std::vector<Response>* tap) { return std::exchange(tap_, tap); }
  // At the end of a pass: this pass's responses become the previous ones.
  void end_pass() {
    previous_.swap(current_);
    current_.clear();
  }

  // Registers the ini handler "[Pennox][Memory]" with the context (once per context).
  void install_settings_handler(ImGuiContext& ctx);

 private:
  // A small number for each type asked for, in the order first asked: a key compares two integers.
  static std::uint32_t next_type_number();
  template <class T>
  static std::uint32_t type_number() {
    static const std::uint32_t n = next_type_number();
    return n;
  }
  // Open addressing over (id, type), each slot naming a value in `values_`, whose elements never move
  // (callers keep references to several values at once). An erased slot stays a tombstone so that the
  // probes of the others go on past it; its value's place is reused.
  struct Slot {
    Id id = 0;
    std::uint32_t type = 0;  // 0: empty; kErased: erased
    std::uint32_t value = 0;
  };
  static constexpr std::uint32_t kErased = ~std::uint32_t{0};
  std::pair<std::any*, bool> slot(Id id, std::uint32_t type);
  std::any* lookup(Id id, std::uint32_t type);
  void erase(Id id, std::uint32_t type);
  std::size_t home(Id id, std::uint32_t type) const {
    const std::uint64_t h = (std::uint64_t{id} ^ (std::uint64_t{type} << 32)) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(h >> 32) & (slots_.size() - 1);
  }
  void grow();
  std::vector<Slot> slots_;
  std::size_t used_slots_ = 0;  // live and erased
  std::deque<std::any> values_;
  std::vector<std::uint32_t> free_values_;
  std::map<Id, PersistedValue> persisted_;
  IdTable<Response> previous_;
  IdTable<Response> current_;
  std::vector<Response>* tap_ = nullptr;
  friend struct MemoryIni;
};

}  // namespace vx::pennox
