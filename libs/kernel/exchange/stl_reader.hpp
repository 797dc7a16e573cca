#pragma once
// Reading an STL triangle file into a solid: the facets joined across their shared edges into shells,
// coplanar neighbours into one face each, closed shells into solids.
#include <cstdint>
#include <string_view>

#include "kernel/exchange/exchange_progress.hpp"
#include "kernel/exchange/stl_layout.hpp"
#include "kernel/model/base/model_common.hpp"

namespace vx::kernel::exchange {

// The largest coordinate a corner may have, in the file's own unit (a kilometre in millimetres): beyond
// it, and for corners that are not numbers, the file is unreadable. A float corner that far out is
// coarser than a tenth of a millimetre, and the kernel's sewing stalls for minutes on a long sliver
// from one (at 8e6) to corners a micron apart.
inline constexpr double kStlCoordinateLimit = 1e6;

// The most faces a read may make (facets of one plane joined count as one). Each face costs the kernel
// and the part's naming some ten kilobytes and a rebuild cannot be stopped inside one feature: 100,000
// took 13 s and 1.7 GB in the window, 10^6 went past 13 GB. The facets are planned first, so a file
// past the bound is refused before the kernel builds anything.
inline constexpr std::uint64_t kStlFaceLimit = 100'000;

// The shape read, with `ok` true; a null shape with `ok` false for an unreadable file or an empty
// mesh. A text file's every `solid ... endsolid` block is read and joined on its own, each closed piece
// a solid of its own; a block cut short or holding other than whole three-corner facets makes the file
// unreadable. Corners within `sewing_tolerance` of one another are one; a piece that cannot be closed
// comes back as its shell. The file's layout is checked first (stl_layout.hpp): nothing is read from a
// file whose layout is neither binary nor ASCII, and `layout` tells the caller why. `progress` (with its
// context) hears the reading of the file (stage 0), the joining of the facets (1) and the making of the
// faces (2), and may stop the read, which then fails.
// Why a file whose layout passed was still refused: the first facet (counted from 1, in file order) or
// text line at fault and what was wrong with it.
struct StlRefusal {
  enum class Kind : std::uint8_t {
    None,
    CornerNotFinite,    // `facet`: a corner coordinate that is not a number or infinite
    CornerOutOfRange,   // `facet`: beyond kStlCoordinateLimit, `value` the coordinate
    TextLine,           // `line`: not the facet, loop or vertex line the text needs there
    TextCutShort,       // the text ends before its "endsolid"
    NoArea,             // every facet is degenerate (two corners equal or in a line)
    NoFacet,            // a binary file announcing no facet
    TooManyFaces,       // `faces`: more than kStlFaceLimit
  };
  Kind kind = Kind::None;
  std::uint64_t facet = 0;
  std::uint64_t line = 0;
  double value = 0.0;
  std::uint64_t faces = 0;
};

// What a read made, for the work to be seen bounded by the facets: the facets kept (repeated and
// degenerate ones left out), and the faces and edges built from them (one face per plane of
// neighbouring facets, one edge per straight run of a face's boundary).
struct StlReadWork {
  std::uint64_t facets = 0;
  std::uint64_t faces = 0;
  std::uint64_t edges = 0;
};

model::Shape read_stl_solid(std::string_view path, double sewing_tolerance, bool& ok, StlFileLayout& layout,
                            StagedProgressFn progress = nullptr, void* context = nullptr,
                            StlRefusal* refusal = nullptr, StlReadWork* work = nullptr) noexcept;
model::Shape read_stl_solid(std::string_view path, double sewing_tolerance, bool& ok) noexcept;

}  // namespace vx::kernel::exchange
