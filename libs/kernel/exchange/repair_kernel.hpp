#pragma once
// Private to the exchange unit's .cpp files: the parallel repair of imported bodies.
#include <TopTools_ListOfShape.hxx>
#include <TopoDS_Shape.hxx>

#include <vector>

#include "kernel/exchange/exchange_progress.hpp"
#include "kernel/exchange/xde_reader_kernel.hpp"

namespace vx::kernel::exchange {

// Besides `heal_shape`, these run outside the guard and keep their own lists between kernel calls: the
// kernel work runs as guarded steps (`model::kernel_step`), which throw `model::KernelStepFailed` when
// one did not finish.

// Heals the reader's bodies and model shape in place; false when cancelled (nothing changed then). A
// failed kernel step throws: the read fails, and what it changed goes with the read's record.
bool repair_bodies(VextrelXdeReader::Data& reader, ProgressState& state);

// The independently repairable pieces of a shape; the whole shape when it does not split safely.
std::vector<TopoDS_Shape> split_into_pieces(const TopoDS_Shape& shape);

// For each piece, the smallest index of the pieces it shares kernel topology with (any vertex, at
// any placement), directly or through others: pieces of one group are never healed at the same time.
std::vector<std::size_t> topology_groups(const std::vector<TopoDS_Shape>& pieces);

// The kernel's general shape fixer at the given precision: kernel work only, run under the guard.
TopoDS_Shape heal_shape(const TopoDS_Shape& shape, double precision);

// Adds the missing 2D curves of the faces of the shapes, faces that share no vertex or edge at once.
void add_missing_pcurves(const std::vector<TopoDS_Shape>& shapes, double precision, ProgressState& state);

}  // namespace vx::kernel::exchange
