#pragma once

#include <string>
#include <vector>

namespace Bench {

// Milliseconds from the first Ctrl+S of a fresh session to the first lamp lit on the screen,
// one fresh program (and session bus, and service) per start. service: "none" (no session bus
// at all), or "portal-now", "portal-late", "portal-never", "screensaver-never": the tests' fake
// service on a private bus, answering at once, after three seconds (a portal still starting) or never.
std::vector<double> MeasureFirstLamps(int starts, const std::string& service);

} // namespace Bench
