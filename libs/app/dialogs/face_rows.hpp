#pragma once
// The faces a shell or a face deletion lists: what a click in the view does to them, and the faces a
// deletion reports it cannot remove.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/state/app_state.hpp"
#include "doc-model/records/reference_records.hpp"

namespace vx::features {
struct BodyTopology;
}  // namespace vx::features

namespace vx::app {

// What a click on a face does while a shell's dialog is open.
enum class ShellPickMode : std::uint8_t { OpenFaces, ThicknessPerFace };

ShellPickMode shell_pick_mode(const AppState& app);
void set_shell_pick_mode(AppState& app, ShellPickMode mode);

// Whether a listed face is the picked one: the same name, and where other faces of the model bear that name
// too (two side faces swept by one curve in two pieces), the same place.
bool same_listed_face(const doc::FaceRef& listed, const doc::FaceRef& picked, const features::BodyTopology* model);

// The face a shell's inner face came from: named `outer`, and where the model has several such, the one
// nearest the inner face.
doc::FaceRef outer_face_of(const doc::FaceRef& inner, std::string_view outer, const features::BodyTopology* model);

// Each picked face joins the list, or leaves it when listed. A face named `prefix` + X + ")" (a shell's
// inner face) stands for the face X it came from, which leaves.
std::vector<doc::FaceRef> toggle_face_picks(std::span<const doc::FaceRef> list, std::span<const doc::FaceRef> picked,
                                            std::optional<std::string_view> prefix,
                                            const features::BodyTopology* model = nullptr);

// The names a face deletion's error gives between guillemets, in order; none while it builds.
std::vector<std::string> failing_delete_faces(const AppState& app, doc::FeatureId id);

// "Face ouverte 2  ·  F1/top": the row's words, its position from 1 and the face's name.
std::string face_row_label(std::string_view words, std::size_t position, std::string_view face);

}  // namespace vx::app
