#pragma once

#include "tests/support/Xvfb.h"

#include <vector>

namespace Bench {

// A rectangle the X server reports drawn into a window, with the server's time in ms.
struct TDamage {
    unsigned long ServerTime = 0;
    int X = 0, Y = 0, Width = 0, Height = 0;
};

// The events a benchmark listens for on the server's connection: top-level windows mapped
// and drawing into a window. Listening starts here, so make this before the program starts.
class TWindowEvents {
public:
    explicit TWindowEvents(const TestSupport::TXvfb& server);

    // Reads the events that have arrived, without waiting.
    void PollEvents();
    // The last top-level window wider than one pixel that was mapped, 0 for none yet.
    unsigned long MappedWindow() const { return FMappedWindow; }
    void ForgetMappedWindow() { FMappedWindow = 0; }
    // From now on, every rectangle drawn into window is collected (X DAMAGE, raw rectangles).
    void WatchDamage(unsigned long window);
    std::vector<TDamage> TakeDamage();

private:
    void HandleEvent(const void* event);

    _XDisplay* FDisplay;
    unsigned long FMappedWindow = 0;
    int FDamageEventBase = -1;
    unsigned long FDamageHandle = 0;
    std::vector<TDamage> FDamage;
};

} // namespace Bench
