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

// The distinct sets of lit lamps seen, in order, until none is lit (a set that ended by itself)
// or the bound passes: the last set in the list is empty only when the bar went dark.
std::vector<std::vector<int>> WatchSweepUntilDark(const TXvfb& xvfb, const Layout::TLampRow& row,
                                                  std::chrono::milliseconds timeout);

} // namespace TestSupport
