#pragma once
// The Realistic mode's GLSL 330 programs: the scene (prepass, main, glass, mirror, background with the
// ground), the shadow casters, and the screen passes (occlusion and its blur, resolve with screen
// reflections and the circle of confusion, bloom, tone mapping with depth of field, accumulation and
// the composite into the view). Each program is the concatenation of the listed parts after the
// mesh renderer's `Uniforms` part.
namespace vx::render_gl::realistic_shaders {

// The Look block, the samplers and the shared shading functions.
extern const char* const kLook;
extern const char* const kSceneVertex;
extern const char* const kMirrorVertex;
extern const char* const kScreenVertex;  // a full-screen triangle from gl_VertexID
extern const char* const kScene;         // surface, maps, lights, shadows, ground: used by the fragments below
extern const char* const kPrepassFragment;
extern const char* const kMainFragment;
extern const char* const kGlassFragment;
extern const char* const kMirrorFragment;
extern const char* const kBackgroundFragment;
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
extern const char* const kAoFragment;
extern const char* const kBlurFragment;
extern const char* const kResolveFragment;
extern const char* const kPrefilterFragment;
extern const char* const kDownFragment;
extern const char* const kUpFragment;
extern const char* const kTonemapFragment;
extern const char* const kAccumulateFragment;
extern const char* const kCompositeFragment;

}  // namespace vx::render_gl::realistic_shaders
