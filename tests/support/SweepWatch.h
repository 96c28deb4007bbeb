#pragma once

#include "tests/support/Layout.h"
#include "tests/support/ScreenImage.h"
#include "tests/support/Xvfb.h"

#include <chrono>
#include <functional>
#include <vector>

namespace TestSupport {

// The distinct sets of lit lamps seen on the bar, in order, until only lastLamp is lit or the
// bound passes. Each image read also goes to the inspector, when given one.
std::vector<std::vector<int>> WatchSweep(const TXvfb& xvfb, const Layout::TLampRow& row, int lastLamp,
                                         std::chrono::milliseconds timeout,
                                         const std::function<void(const TScreenImage&)>& inspect = {});

} // namespace TestSupport
