/*
 * Computes a sine frame by frame, scaled by volume and by distance to the nearer edge.
 */
#include "lightbar/ToneSamples.h"

#include <algorithm>
#include <cmath>
#include <numbers>

std::vector<float> ToneSamples(const TTone& tone, int sampleRate)
{
    const int frames = sampleRate * ToneMilliseconds / 1000;
    const int ramp = sampleRate * ToneRampMilliseconds / 1000;
    const double amplitude = 0.5 * tone.Volume / 100.0;
    std::vector<float> samples(std::size_t(std::max(frames, 0)));
    for (int i = 0; i < frames; ++i) {
        const int fromEdge = std::min(i, frames - 1 - i);
        // At 48000 Hz ramp is 240, so frame 120 gets 0.5; a ramp of 0 takes 1.0 and never divides.
        const double envelope = fromEdge >= ramp ? 1.0 : 0.5 - 0.5 * std::cos(std::numbers::pi * fromEdge / ramp);
        const double wave = std::sin(2.0 * std::numbers::pi * tone.Pitch * i / sampleRate);
        samples[std::size_t(i)] = float(amplitude * envelope * wave);
    }
    return samples;
}
