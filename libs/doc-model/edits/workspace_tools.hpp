#pragma once
// The tools and modes of the 3D sketch, solid, surface and Form workspaces that commands carry; their
// diagnostic text is the variant name.
#include "doc-model/records/record_codecs.hpp"

namespace vx::doc {

enum class Sketch3dTool {
  Select,
  Point,
  Line,
  Arc,
  Spline,
  Circle,
  Circle3,
  Rectangle,
  RectCenter,
  Rect3,
  Helix,
  Fillet,
  Chamfer,
  Dimension,
  Measure,
  Include,
  Intersect,
  Project
};
enum class FeatureTool {
  Sweep,
  Loft,
  Pipe,
  Coil,
  Hole,
  Thicken,
  PressPull,
  Draft,
  Split,
  Scale,
  Move,
  Mirror,
  RectangularPattern,
  CircularPattern,
  PathPattern,
  Thread,
  Rib,
  Web,
  Emboss
};
enum class SurfaceTool {
  Extrude,
  Revolve,
  Sweep,
  Loft,
  Patch,
  Ruled,
  Offset,
  Extract,
  Trim,
  Untrim,
  Extend,
  Stitch,
  Unstitch,
  Reverse,
  Split,
  Mirror,
  Remove,
  ExtendEdge
};
enum class FormTool {
  Box,
  Plane,
  Cylinder,
  Sphere,
  Torus,
  Quadball,
  Pipe,
  Face,
  Extrude,
  Revolve,
  Sweep,
  Loft,
  EditForm,
  InsertEdge,
  Subdivide,
  InsertPoint,
  MergeEdge,
  Bridge,
  FillHole,
  EraseAndFill,
  Weld,
  Unweld,
  Crease,
  Uncrease,
  Bevel,
  Slide,
  Pull,
  Flatten,
  Match,
  Interpolate,
  Thicken,
  Freeze,
  Unfreeze,
  Delete,
  MirrorInternal,
  CircularInternal,
  MirrorDuplicate,
  CircularDuplicate,
  ClearSymmetry,
  IsolateSymmetry,
  Repair,
  MakeUniform,
  SelectLoop,
  SelectRing,
  Grow,
  Shrink,
  SelectAll,
  SelectInvert,
  SelectBoundary,
  SelectNonManifold,
  LoopGrow,
  RingGrow
};
enum class FormDisplayMode { Box, Frame, Smooth };
enum class AnalysisMode { Draft, Curvature };

}  // namespace vx::doc

VX_UNIT_ENUM(vx::doc::Sketch3dTool, Select, Point, Line, Arc, Spline, Circle, Circle3, Rectangle, RectCenter, Rect3,
             Helix, Fillet, Chamfer, Dimension, Measure, Include, Intersect, Project)
VX_UNIT_ENUM(vx::doc::FeatureTool, Sweep, Loft, Pipe, Coil, Hole, Thicken, PressPull, Draft, Split, Scale, Move, Mirror,
             RectangularPattern, CircularPattern, PathPattern, Thread, Rib, Web, Emboss)
VX_UNIT_ENUM(vx::doc::SurfaceTool, Extrude, Revolve, Sweep, Loft, Patch, Ruled, Offset, Extract, Trim, Untrim, Extend,
             Stitch, Unstitch, Reverse, Split, Mirror, Remove, ExtendEdge)
VX_UNIT_ENUM(vx::doc::FormTool, Box, Plane, Cylinder, Sphere, Torus, Quadball, Pipe, Face, Extrude, Revolve, Sweep,
             Loft, EditForm, InsertEdge, Subdivide, InsertPoint, MergeEdge, Bridge, FillHole, EraseAndFill, Weld,
             Unweld, Crease, Uncrease, Bevel, Slide, Pull, Flatten, Match, Interpolate, Thicken, Freeze, Unfreeze,
             Delete, MirrorInternal, CircularInternal, MirrorDuplicate, CircularDuplicate, ClearSymmetry,
             IsolateSymmetry, Repair, MakeUniform, SelectLoop, SelectRing, Grow, Shrink, SelectAll, SelectInvert,
             SelectBoundary, SelectNonManifold, LoopGrow, RingGrow)
VX_UNIT_ENUM(vx::doc::FormDisplayMode, Box, Frame, Smooth)
VX_UNIT_ENUM(vx::doc::AnalysisMode, Draft, Curvature)
