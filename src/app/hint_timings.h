#pragma once
// The hint timings of every tooltip of the program.
class QApplication;

namespace velamo {

inline constexpr int kHintPauseMs = 20;        // the mouse rests this long before a hint shows
inline constexpr int kHintHidePauseMs = 15000; // a hint stays up this long

// Applies both timings to the whole application: the delay through the application style's
// tooltip wake-up hint, the display time by giving every widget without a duration of its
// own kHintHidePauseMs when its tooltip is about to show.
void installHintTimings(QApplication& app);

} // namespace velamo
