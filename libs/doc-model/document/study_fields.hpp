#pragma once
// The numbers of a simulation study that a binding without a feature drives, by dotted path.
#include <optional>
#include <string_view>
#include <type_traits>
#include <variant>

#include "doc-model/records/study_records.hpp"

namespace vx::doc {

namespace study_detail {

inline std::optional<int> axis_of(std::string_view member) {
  if (member == "x") return 0;
  if (member == "y") return 1;
  if (member == "z") return 2;
  return std::nullopt;
}

template <class S>
double* study_field(S& s, std::string_view path) {
  if constexpr (requires { s.mesh.size; }) {
    if (path == "mesh.size") return &s.mesh.size;
  }
  if constexpr (requires {
                  s.topology.volume_fraction;
                  s.topology.filter_radius;
                }) {
    if (path == "topology.volume_fraction") return &s.topology.volume_fraction;
    if (path == "topology.filter_radius") return &s.topology.filter_radius;
  }
  // Entry names may hold dots; keys never do.
  const auto dot = path.rfind('.');
  if (dot == std::string_view::npos) return nullptr;
  const std::string_view name = path.substr(0, dot);
  const std::string_view member = path.substr(dot + 1);

  if constexpr (requires {
                  s.mesh.local.front().name;
                  s.mesh.local.front().size;
                }) {
    for (auto& local : s.mesh.local)
      if (local.name == name) return member == "size" ? &local.size : nullptr;
  }
  if constexpr (requires {
                  s.contacts.front().name;
                  s.contacts.front().tolerance;
                }) {
    for (auto& contact : s.contacts)
      if (contact.name == name) return member == "tolerance" ? &contact.tolerance : nullptr;
  }
  if constexpr (requires {
                  s.supports.front().name;
                  s.supports.front().kind;
                }) {
    for (auto& support : s.supports) {
      if (support.name != name) continue;
      const auto axis = axis_of(member);
      if (!axis) return nullptr;
      return std::visit(
          [&](auto& k) -> double* {
            if constexpr (requires {
                            k.value[0].has_value();
                            *k.value[0];
                          }) {
              auto& component = k.value[static_cast<std::size_t>(*axis)];
              return component ? &*component : nullptr;
            } else {
              return nullptr;
            }
          },
          support.kind);
    }
  }
  if constexpr (requires {
                  s.loads.front().name;
                  s.loads.front().kind;
                }) {
    for (auto& load : s.loads) {
      if (load.name != name) continue;
      return std::visit(
          [&](auto& k) -> double* {
            if constexpr (requires { k.value; }) {
              if constexpr (std::is_same_v<std::decay_t<decltype(k.value)>, double>) {
                return member == "p" ? &k.value : nullptr;
              } else if constexpr (requires { k.value[0] + 0.0; }) {
                const auto axis = axis_of(member);
                return axis ? &k.value[static_cast<std::size_t>(*axis)] : nullptr;
              } else {
                return nullptr;
              }
            } else {
              return nullptr;
            }
          },
          load.kind);
    }
  }
  return nullptr;
}

}  // namespace study_detail

// "mesh.size", "topology.volume_fraction", "topology.filter_radius", or "<entry name>.<member>" (split at
// the last dot) of a
// local mesh size (size), a contact (tolerance), a support (x, y, z of a set displacement) or a load
// (p of a pressure, x, y, z of a vector). Null when the path names nothing. Written against the
// members the study records have, so that a study without some of them simply offers no such paths.
template <class S>
double* study_field(S& study, std::string_view path) {
  return study_detail::study_field(study, path);
}

// The number a study binding's path names, to be written through; null when it names nothing.
double* study_parameter(Simulation& study, std::string_view path);
inline double* simulation_field(Simulation& study, std::string_view path) { return study_parameter(study, path); }
// The same lookup, read only.
std::optional<double> study_parameter_value(const Simulation& study, std::string_view path);

}  // namespace vx::doc
