#pragma once

#include "tests/support/Layout.h"
#include "tests/support/Pixels.h"
#include "tests/support/VislampRun.h"
#include "tests/support/Wait.h"
#include "tests/support/Xvfb.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace E2e {

// The X server, the sandboxed program, the layout and the pixel helpers come from the
// test support library shared with the benchmarks.
using namespace TestSupport;

// The control window's small views of a bar: a lit cell in the green lamp's rim colour, an
// unlit one dark blue-grey.
inline constexpr std::uint32_t BarViewLit = 0x66FF66;
inline constexpr std::uint32_t BarViewUnlit = 0x282838;
// The cell a view of that many cells lights along the row y between left and right, counted
// from the left; -1 for none; nothing while the row does not cross that many cells.
std::optional<int> BarViewLitLamp(const TXvfb& xvfb, int y, int left, int right, int cells);
// Every cell it lights (a stale lit cell beside the lit one shows here).
std::optional<std::vector<int>> BarViewLitLamps(const TXvfb& xvfb, int y, int left, int right, int cells);

// Names the first pixel that differs, so a failure says where the picture is wrong.
::testing::AssertionResult IsUniform(const TScreenImage& image, std::uint32_t colour);

// One Xvfb and one sandbox per test: nothing a test leaves behind reaches the next.
class TVislampFixture : public ::testing::Test {
protected:
    explicit TVislampFixture(TScreenSize size = {}, TRunAs runAs = TRunAs::Invoker);
    void TearDown() override;

    // Starts the program and returns once its window shows its first picture: only then
    // does it answer signals and input as it should. Throws when that never happens.
    pid_t StartShown(const std::vector<std::string>& arguments = {});
    // The same wait for a process already started.
    void WaitUntilShown(pid_t pid) const;

    // Polls until the area shows one colour; the image returned is the last one read.
    TScreenImage WaitForUniform(TScreenRect area, std::uint32_t colour) const;
    // Polls until the area's pixels satisfy the condition; false when they never did.
    bool WaitForScreen(TScreenRect area, const std::function<bool(const TScreenImage&)>& condition,
                       std::chrono::milliseconds timeout = 5s) const;
    // The lamps lit on the screen right now.
    std::vector<int> LitLampsNow(const Layout::TLampRow& row) const;
    // The distinct sets of lit lamps seen, in order, until only the last lamp wanted is lit
    // (or a bound passes). Each image read also goes to the inspector, when given one.
    std::vector<std::vector<int>> WatchSweep(const Layout::TLampRow& row, int lastLamp,
                                             const std::function<void(const TScreenImage&)>& inspect = {}) const;

    TXvfb FXvfb;
    TVislampRun FRun;
};

} // namespace E2e
