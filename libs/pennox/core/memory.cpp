/*
 * Keeps values of any type in an open-addressed table keyed by id and type number. Slots hold only
 * an index into a separate value array, so growing moves slots and not values, and places freed by
 * erase are handed out again. Persisted values live in a map of their own, which a settings
 * handler reads from and writes to ImGui's ini text.
 */
#include "pennox/core/memory.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace vx::pennox {

// Counting starts at 1 because a slot of type 0 is empty. Relaxed order is enough, since the
// numbers only have to be distinct.
std::uint32_t Memory::next_type_number() {
  static std::atomic<std::uint32_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

// The flag tells whether the place is new; its std::any is then empty and the caller has to fill
// it.
std::pair<std::any*, bool> Memory::slot(Id id, std::uint32_t type) {
  // Keeps at least half the slots empty so that every probe ends: in 64 slots the 32nd key still
  // fits, and the next insertion grows the table first.
  if ((used_slots_ + 1) * 2 > slots_.size()) grow();
  const std::size_t mask = slots_.size() - 1;
  Slot* reuse = nullptr;
  for (std::size_t i = home(id, type);; i = (i + 1) & mask) {
    Slot& s = slots_[i];
    if (s.type == type && s.id == id) return {&values_[s.value], false};
    if (s.type == kErased) {
      // Remembers the first tombstone but searches on, as the key may sit further along. Reusing
      // one leaves used_slots_ alone, because tombstones are already counted in it.
      if (reuse == nullptr) reuse = &s;
      continue;
    }
    if (s.type != 0) continue;
    if (reuse == nullptr) {
      reuse = &s;
      ++used_slots_;
    }
    break;
  }
  std::uint32_t value = 0;
  if (!free_values_.empty()) {
    value = free_values_.back();
    free_values_.pop_back();
  } else {
    value = static_cast<std::uint32_t>(values_.size());
    values_.emplace_back();
  }
  *reuse = {id, type, value};
  return {&values_[value], true};
}

std::any* Memory::lookup(Id id, std::uint32_t type) {
  if (slots_.empty()) return nullptr;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = home(id, type);; i = (i + 1) & mask) {
    const Slot& s = slots_[i];
    if (s.type == type && s.id == id) return &values_[s.value];
    if (s.type == 0) return nullptr;
  }
}

void Memory::erase(Id id, std::uint32_t type) {
  if (slots_.empty()) return;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = home(id, type);; i = (i + 1) & mask) {
    Slot& s = slots_[i];
    if (s.type == 0) return;
    if (s.type == type && s.id == id) {
      // The value is destroyed at once, and its emptied place waits in the free list.
      values_[s.value].reset();
      free_values_.push_back(s.value);
      // Marking the slot empty instead would cut the probe chain and hide keys that were placed
      // beyond it.
      s.type = kErased;
      return;
    }
  }
}

void Memory::grow() {
  std::vector<Slot> old;
  old.swap(slots_);
  std::size_t live = 0;
  for (const Slot& s : old) live += s.type != 0 && s.type != kErased;
  // Tombstones are dropped; the table doubles only when the live values need it.
  std::size_t size = 64;
  while ((live + 1) * 4 > size) size *= 2;
  // Ten live values fit in 64 slots; forty need 256, as 41 * 4 is 164. A table filled mostly by
  // tombstones can therefore shrink.
  slots_.assign(size, Slot{});
  used_slots_ = live;
  const std::size_t mask = size - 1;
  for (const Slot& s : old) {
    if (s.type == 0 || s.type == kErased) continue;
    std::size_t i = home(s.id, s.type);
    while (slots_[i].type != 0) i = (i + 1) & mask;
    // The slot keeps its value index, so nothing in values_ has to move.
    slots_[i] = s;
  }
}

struct MemoryIni {
  static Memory& of(ImGuiSettingsHandler* h) { return *static_cast<Memory*>(h->UserData); }

  static void* open(ImGuiContext*, ImGuiSettingsHandler* h, const char* name) {
    // For a null result ImGui skips the lines of that section.
    return std::strcmp(name, "Memory") == 0 ? h->UserData : nullptr;
  }

  // One line per value: "XXXXXXXX=t:value", t one of b, i, f, v (two floats), s.
  static void line(ImGuiContext*, ImGuiSettingsHandler* h, void*, const char* text) {
    std::string_view l(text);
    // "0000002A=i:7" passes with '=' at 8 and ':' at 10, leaving "7" as the value. Eleven
    // characters is the least, which allows an empty string.
    if (l.size() < 11 || l[8] != '=' || l[10] != ':') return;
    Id id = 0;
    if (std::from_chars(l.data(), l.data() + 8, id, 16).ec != std::errc{}) return;
    const std::string_view v = l.substr(11);
    // A number that fails to parse stores nothing, so the entry keeps whatever it had.
    auto num = [](std::string_view s, auto& out) {
      return std::from_chars(s.data(), s.data() + s.size(), out).ec == std::errc{};
    };
    Memory& m = of(h);
    switch (l[9]) {
      case 'b': m.persisted_[id] = v == "1"; break;
      case 'i': if (int i = 0; num(v, i)) m.persisted_[id] = i; break;
      case 'f': if (float f = 0; num(v, f)) m.persisted_[id] = f; break;
      case 'v': {
        const auto comma = v.find(',');
        float x = 0, y = 0;
        if (comma != std::string_view::npos && num(v.substr(0, comma), x) && num(v.substr(comma + 1), y))
          m.persisted_[id] = Vec2{x, y};
        break;
      }
      case 's': m.persisted_[id] = std::string(v); break;
      default: break;
    }
  }

  static void write(ImGuiContext*, ImGuiSettingsHandler* h, ImGuiTextBuffer* out) {
    Memory& m = of(h);
    if (m.persisted_.empty()) return;
    out->append("[Pennox][Memory]\n");
    for (const auto& [id, value] : m.persisted_) {
      char head[16];
      // Padding to eight digits puts the '=' where the reader expects it.
      std::snprintf(head, sizeof head, "%08X=", id);
      out->append(head);
      std::visit(
          [out](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            char buf[64];
            if constexpr (std::is_same_v<T, bool>) {
              out->append(v ? "b:1" : "b:0");
            } else if constexpr (std::is_same_v<T, int>) {
              std::snprintf(buf, sizeof buf, "i:%d", v);
              out->append(buf);
            } else if constexpr (std::is_same_v<T, float>) {
              // Nine significant digits bring a float back exactly.
              std::snprintf(buf, sizeof buf, "f:%.9g", static_cast<double>(v));
              out->append(buf);
            } else if constexpr (std::is_same_v<T, Vec2>) {
              std::snprintf(buf, sizeof buf, "v:%.9g,%.9g", static_cast<double>(v.x), static_cast<double>(v.y));
              out->append(buf);
            } else {
              // One line per value: a line break would end it early.
              std::string s = v;
              for (char& c : s)
                if (c == '\n' || c == '\r') c = ' ';
              out->append("s:");
              out->append(s.c_str());
            }
          },
          value);
      out->append("\n");
    }
    out->append("\n");
  }
};

// The handler keeps a plain pointer to this object, which must stay at its address while the
// context uses its settings. Install it before ImGui loads the ini, or the saved section finds no
// handler.
void Memory::install_settings_handler(ImGuiContext& ctx) {
  ImGuiSettingsHandler h;
  h.TypeName = "Pennox";
  h.TypeHash = ImHashStr("Pennox");
  h.ReadOpenFn = MemoryIni::open;
  h.ReadLineFn = MemoryIni::line;
  h.WriteAllFn = MemoryIni::write;
  h.UserData = this;
  ctx.SettingsHandlers.push_back(h);
}

}  // namespace vx::pennox
