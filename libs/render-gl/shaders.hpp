#pragma once
// The viewport's GLSL 330 programs: mesh (shaded and fill), line (grid), thick (wide edges and axes),
// silhouette and overlay. Depth follows the renderer's 0..1 convention: each vertex stage maps its
// clip z to OpenGL's with z' = 2z - w, after any line pull.
namespace vx::render_gl::shaders {

extern const char* const kUniforms;
extern const char* const kOverlayUniforms;
extern const char* const kMeshVertex;
extern const char* const kMeshShaded;
extern const char* const kMeshFill;
extern const char* const kLineVertex;
extern const char* const kLineFragment;
extern const char* const kThickVertex;
extern const char* const kThickFragment;
extern const char* const kSilhouetteVertex;
extern const char* const kSilhouetteFragment;
extern const char* const kOverlayVertex;
extern const char* const kOverlayFragment;

}  // namespace vx::render_gl::shaders
