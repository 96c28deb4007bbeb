#pragma once

#include "VislampRun.h"
#include "Wait.h"
#include "Xvfb.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace E2e {

inline constexpr std::uint32_t Black = 0x000000;
inline constexpr std::uint32_t Yellow = 0xFFFF00;

// Names the first pixel that differs, so a failure says where the picture is wrong.
::testing::AssertionResult IsUniform(const TScreenImage& image, std::uint32_t colour);

// One Xvfb and one sandbox per test: nothing a test leaves behind reaches the next.
class TVislampFixture : public ::testing::Test {
protected:
    explicit TVislampFixture(TScreenSize size = {}, TRunAs runAs = TRunAs::Invoker);
    void TearDown() override;

    // Polls until the area shows one colour; the image returned is the last one read.
    TScreenImage WaitForUniform(TScreenRect area, std::uint32_t colour) const;

    TXvfb FXvfb;
    TVislampRun FRun;
};

} // namespace E2e
