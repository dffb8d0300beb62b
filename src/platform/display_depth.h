#pragma once
// The display's colour depth in bits per pixel: what a device-format bitmap is made
// device-independent at when it is written as BMP.
#include <optional>

namespace velamo {

// The primary screen's depth; 24 when there is no screen or it cannot tell (offscreen).
int displayDepth();

// Makes displayDepth() answer depth (tests); nullopt asks the screen again.
void setDisplayDepthOverride(std::optional<int> depth);

// Sets an override for one scope and puts the previous one back.
class ScopedDisplayDepth {
  public:
    explicit ScopedDisplayDepth(int depth);
    ~ScopedDisplayDepth();
    ScopedDisplayDepth(const ScopedDisplayDepth&) = delete;
    ScopedDisplayDepth& operator=(const ScopedDisplayDepth&) = delete;

  private:
    std::optional<int> previous_;
};

} // namespace velamo
