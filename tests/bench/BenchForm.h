#pragma once

#include "tests/support/FakeHost.h"
#include "tests/support/FormProbe.h"
#include "tests/support/TempDir.h"

#include <vector>

// A created form over the fake host, sweeping, after the first repaint (so in paint
// state 2), with the pointer resting away from the menu and the close box, the timer
// driven by hand and the settings directory private: the sweep's own cost, without Qt.
class TSweepingForm {
public:
    // screen in logical pixels; the bitmaps are that at scale.
    explicit TSweepingForm(TSize screen = {1920, 1080}, double scale = 1.0);

    // Timer ticks until one of them steps (asks for a repaint); returns how many it took.
    int TickToStep();

    TFakeHost Host;
    TTempDir Dir;
    TFormProbe Form;
    std::vector<TRect> Changes; // taken from the form as a host takes them
};
