#pragma once
// The plane reference argument of the tools that cut or mirror: a base plane by its two letters, a
// construction plane as {"datum": id}, or a face of the evaluated body by exact name or index.
#include "tools/args.hpp"

namespace vx::app {
struct AppState;
}

namespace vx::tools {

Read<doc::PlaneRef> read_plane_ref_arg(const app::AppState& app, const Json& value);

}  // namespace vx::tools
