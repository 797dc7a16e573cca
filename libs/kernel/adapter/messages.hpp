#pragma once
// The kernel adapter's texts, French half first, stored without accents. A text is picked in the model
// language at the moment an error is made; an error made before a language switch keeps its language.
#include <string>
#include <string_view>

#include "kernel/traits/build_error.hpp"

namespace vx::kernel::adapter {

struct Message {
  std::string_view fr;
  std::string_view en;
};

// The half of the pair in the model language of the moment, as a new owned text.
std::string pick(Message message);
kernel::traits::BuildError failed(Message message);
kernel::traits::BuildError kernel_error(Message message);
// Why a file could not be looked at or opened for reading (an errno value), in the model language:
// "fichier introuvable" / "file not found", "permission refusee" / "permission denied"...
std::string file_failure_words(int error);

namespace msg {
inline constexpr Message boolean_failed{"operation booleenne impossible", "boolean operation failed"};
inline constexpr Message faces_merge_failed{"fusion des faces d'une meme surface impossible",
                                            "merging the faces of one surface failed"};
inline constexpr Message new_body_not_combined{"un nouveau corps ne se combine pas", "a new body is not combined"};
inline constexpr Message transform_failed{"transformation impossible", "transform failed"};
inline constexpr Message mass_failed{"proprietes de masse incalculables", "mass properties cannot be computed"};
inline constexpr Message inconsistent_properties{"proprietes incoherentes", "inconsistent properties"};
inline constexpr Message distance_failed{"distance incalculable", "distance cannot be computed"};
inline constexpr Message inconsistent_distance{"distance incoherente", "inconsistent distance"};
inline constexpr Message empty_path{"trajectoire vide", "empty path"};
inline constexpr Message empty_profile{"profil vide", "empty profile"};
inline constexpr Message empty_contour{"contour vide", "empty contour"};
inline constexpr Message zero_depth{"profondeur nulle", "zero depth"};
inline constexpr Message extrude_failed{"extrusion impossible", "extrude failed"};
inline constexpr Message zero_angle{"angle nul", "zero angle"};
inline constexpr Message revolve_failed{"revolution impossible", "revolve failed"};
inline constexpr Message press_pull_failed{"appuyer / tirer impossible (faces planes seulement)",
                                           "press pull failed (planar faces only)"};
inline constexpr Message no_face{"aucune face", "no face"};
inline constexpr Message combining_bodies_failed{"assemblage des corps impossible", "combining the bodies failed"};
inline constexpr Message solid_not_found{"solide introuvable", "solid not found"};
}  // namespace msg

}  // namespace vx::kernel::adapter
