#pragma once
// A region of a frame drawn once and given again on later passes without running its code: the
// vertices, indices and draw commands it added to its window's draw list, the widgets it registered, the
// responses it recorded, the shapes it logged, the textures it held and the room it took. The caller
// knows what the region reads and when nothing can touch it, and keys the record with that; this keeps
// the rest of what the frame needs of the region, and refuses a replay (doing nothing) wherever the
// region, its window's draw list, the textures, the styles or the font atlas do not stand as they stood
// when it was recorded.
#include <memory>
#include <span>

#include "pennox/core/context.hpp"

namespace vx::pennox {

class Ui;

class KeptRegion {
 public:
  KeptRegion();
  ~KeptRegion();
  KeptRegion(KeptRegion&&) noexcept;
  KeptRegion& operator=(KeptRegion&&) noexcept;

  // Starts taking what the region about to be drawn in `ui` adds to the frame; what was held goes.
  void begin(Ui& ui);
  // After the region was drawn in `ui` (always called after begin): holds what it added when `keep` and
  // when it did nothing that a copy cannot give again (a window begun, a draw callback, a pass asked
  // for, a painting cut off); else holds nothing. Returns whether it holds a record.
  bool end(Ui& ui, bool keep);
  bool held() const;
  void drop();
  // The region as it was recorded, added again to this pass and to `ui`; false, with nothing done,
  // where the record does not fit the pass.
  bool replay(Ui& ui);

  // What the record holds: the widgets registered and the responses recorded, in their order.
  std::span<const WidgetInfo> widgets() const;
  std::span<const Response> responses() const;

 private:
  struct Record;
  std::unique_ptr<Record> record_;
  bool recording_ = false;
};

}  // namespace vx::pennox
