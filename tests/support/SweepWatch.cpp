/*
 * Follows a sweep on the X screen by grabbing the bar's strip again and again and noting which
 * lamps are lit. Both public functions share WatchUntil and differ in the condition that ends the
 * watch.
 */
#include "tests/support/SweepWatch.h"

#include "tests/support/Pixels.h"
#include "tests/support/Wait.h"

namespace TestSupport {

namespace {

    // Returns the distinct readings in order: none, 0, 0, 1 becomes three entries. A timeout
    // returns what was seen so far without an error, so the caller has to look at the last entry.
    // Steps that fall between two grabs are missing.
    std::vector<std::vector<int>> WatchUntil(const TXvfb& xvfb, const Layout::TLampRow& row,
                                             const std::function<bool(const std::vector<int>&)>& done,
                                             std::chrono::milliseconds timeout,
                                             const std::function<void(const TScreenImage&)>& inspect)
    {
        std::vector<std::vector<int>> seen;
        WaitUntil(
            [&] {
                const TScreenImage image = xvfb.Grab({0, row.BarTop, xvfb.Size().Width, Layout::BarHeight});
                // Sees every grab, including those whose reading is not new.
                if (inspect) {
                    inspect(image);
                }
                const std::vector<int> lit = LitLamps(image, row);
                if (seen.empty() || seen.back() != lit) {
                    seen.push_back(lit);
                }
                return done(lit);
            },
            timeout);
        return seen;
    }

} // namespace

std::vector<std::vector<int>> WatchSweep(const TXvfb& xvfb, const Layout::TLampRow& row, int lastLamp,
                                         std::chrono::milliseconds timeout,
                                         const std::function<void(const TScreenImage&)>& inspect)
{
    return WatchUntil(
        xvfb, row, [lastLamp](const std::vector<int>& lit) { return lit == std::vector<int>{lastLamp}; }, timeout,
        inspect);
}

// A row that is already dark meets the condition at once, so the sweep should be visible before
// this is called.
std::vector<std::vector<int>> WatchSweepUntilDark(const TXvfb& xvfb, const Layout::TLampRow& row,
                                                  std::chrono::milliseconds timeout)
{
    return WatchUntil(xvfb, row, [](const std::vector<int>& lit) { return lit.empty(); }, timeout, {});
}

} // namespace TestSupport
