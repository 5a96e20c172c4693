#pragma once
// What changed in a picture since it was last shown, as a few rectangles that together cover
// every changed pixel, so that a window redraws only those.

#include <vector>

#include "gfx/surface.h"
#include "host/pixel_rect.h"

class Damage {
  public:
    // Beyond this many rectangles they become the one that bounds them all.
    static constexpr size_t kMostRects = 16;

    const std::vector<PixelRect>& Rects() const { return rects_; }
    bool Empty() const { return rects_.empty(); }
    void Add(const PixelRect& rect);
    void Add(const Damage& other);
    void Clear() { rects_.clear(); }

  private:
    std::vector<PixelRect> rects_;
};

// Copies into `kept` the pixels of `picture` that differ from it, and notes in `damage` where
// they are: bands of consecutive changed rows, each as wide as its changes. A picture of
// another size replaces `kept` whole.
void TakeChanges(const Surface& picture, Surface& kept, Damage& damage);

// Copies the damaged rectangles of `picture` into `kept`, of the same size.
void CopyDamaged(const Surface& picture, Surface& kept, const Damage& damage);
