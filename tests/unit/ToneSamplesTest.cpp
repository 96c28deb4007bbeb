// The end-of-row tone's samples, which every host plays.
#include "lightbar/ToneSamples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <span>

namespace {

// The largest distance from zero on either side; 0 for an empty span.
float Loudest(std::span<const float> samples)
{
    float loudest = 0;
    for (const float sample : samples)
        loudest = std::max(loudest, std::abs(sample));
    return loudest;
}

// Zero counts as positive, so -1, 0, 1 is one change and 1, 0, 1 is none.
int SignChanges(std::span<const float> samples)
{
    int changes = 0;
    for (std::size_t i = 1; i < samples.size(); ++i)
        changes += (samples[i - 1] < 0) != (samples[i] < 0) ? 1 : 0;
    return changes;
}

struct TToneCase {
    int Pitch;
    int Volume;
    int Rate;
};

class ToneSamplesTest : public ::testing::TestWithParam<TToneCase> {};

TEST_P(ToneSamplesTest, PitchLoudnessLengthAndSoftEdges)
{
    const auto [pitch, volume, rate] = GetParam();
    const std::vector<float> samples = ToneSamples({pitch, volume}, rate);
    ASSERT_EQ(samples.size(), std::size_t(rate * ToneMilliseconds / 1000));
    const std::span<const float> all(samples);

    // Volume is a percentage of half scale: 100 peaks at 0.5, 1 at 0.005.
    const float full = 0.5f * float(volume) / 100.0f;
    const std::size_t ramp = std::size_t(rate * ToneRampMilliseconds / 1000);
    // Both ramps are cut off here, and 1% is allowed because the samples may fall beside the
    // crest.
    EXPECT_NEAR(Loudest(all.subspan(ramp, all.size() - 2 * ramp)), full, full * 0.01f);
    EXPECT_LE(Loudest(all), full * 1.0001f);
    // A raised cosine has reached a tenth of full scale a fifth of the way along the ramp.
    EXPECT_LE(Loudest(all.first(ramp / 5)), full * 0.1f);
    // The fade-out mirrors the fade-in: a fifth of the way, (1 - cos 36°) / 2 is about 0.095, just
    // under the limit.
    EXPECT_LE(Loudest(all.last(ramp / 5)), full * 0.1f);

    // A wave crosses zero twice a cycle; the margin of 2 covers a crossing gained or lost at
    // either end.
    const int expectedChanges = 2 * pitch * ToneMilliseconds / 1000;
    EXPECT_NEAR(SignChanges(all), expectedChanges, 2);
}

INSTANTIATE_TEST_SUITE_P(Tones, ToneSamplesTest,
                         ::testing::Values(TToneCase{DefaultTonePitch, DefaultToneVolume, 48000},
                                           TToneCase{MinTonePitch, 100, 44100}, TToneCase{MaxTonePitch, 1, 96000}));

} // namespace
