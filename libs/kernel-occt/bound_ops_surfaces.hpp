#pragma once
// Bound reading operations of the modelling unit: plane sections, topology and hidden-line projection,
// each as the unit's flat list of numbers or OperationFailed.
#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "kernel/bridge/binding_error.hpp"
#include "kernel/bridge/shape.hpp"

namespace vx::kernel_occt::bound_ops {

using kernel::bridge::BindingError;
using kernel::bridge::ShapeHandle;
using Numbers = std::expected<std::vector<double>, BindingError>;

Numbers section(const ShapeHandle& body, kernel_traits::Point3 point, kernel_traits::Point3 normal,
                std::span<const std::int32_t> faces);
Numbers topology(const ShapeHandle& body);
// `view`: origin, view direction, X direction.
Numbers project(const ShapeHandle& body, const std::array<double, 9>& view, bool with_hidden, bool exact,
                double deflection);

}  // namespace vx::kernel_occt::bound_ops
