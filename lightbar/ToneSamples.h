#pragma once

// The samples of one end-of-row tone, the same for every host: each host's audio code puts them
// into one channel of its own stream format.

#include "lightbar/Session.h"

#include <vector>

// Short enough to mark the moment, with soft edges so that it does not click.
inline constexpr int ToneMilliseconds = 40;
inline constexpr int ToneRampMilliseconds = 5;

// ToneMilliseconds of the tone's pitch at `sampleRate`, full scale 1.0: at most half of it at
// volume 100, rising from silence and falling back to it along a raised cosine over
// ToneRampMilliseconds at each end.
std::vector<float> ToneSamples(const TTone& tone, int sampleRate);
