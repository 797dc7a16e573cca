#pragma once
// Private to the kernel libraries' .cpp files: the section shapes shared by pipes and coils.
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax2.hxx>

#include <cstdint>

namespace vx::kernel::model {

// The closed section wire of size `size` centred on the frame's origin in its plane: a circle of that
// diameter, a square of that side, or an equilateral triangle of that side whose first vertex points
// along +X (code 2) or -X (any other code).
TopoDS_Wire section_wire(std::int32_t section, const gp_Ax2& frame, double size);

// The planar section face, with a hole of the same shape when 0 < inner size < size. Raises "section
// face failed".
TopoDS_Face section_face(std::int32_t section, const gp_Ax2& frame, double size, double inner_size);

}  // namespace vx::kernel::model
