#pragma once

#include "SinkRecorder.h"

#include <vector>

namespace Bench {

// A step that lit an end lamp, as the screen showed it: Time is the middle between the read
// before and the first read that showed the lamp lit (GapMs apart). The first step after a
// start lights lamp 0 again, which the screen cannot show; its time is taken as one step period
// before lamp 1 showed (Derived).
struct TEndSeen {
    TClock::time_point Time;
    double GapMs = 0;
    int Side = 0; // 0 left (the first lamp), 1 right (the last)
    bool Derived = false;
};

// One run of the sweep, from Ctrl+S to Ctrl+S.
struct TSweepSpan {
    TClock::time_point Started;
    TClock::time_point Stopped;
    std::vector<TEndSeen> Ends;
};

struct TPairedTone {
    double AtSeconds = 0; // since the first start of the level
    double OffsetMs = 0;  // tone onset - screen
    double GapMs = 0;     // of the reads around the end
    bool Derived = false;
};

// The tones heard against the ends seen.
struct TSyncRecord {
    std::vector<TPairedTone> Tones;
    int WrongEar = 0;
    int Missing = 0;   // an end seen with no onset within the pairing window
    int Extra = 0;     // an onset during a sweep that no end claimed
    int AfterStop = 0; // an onset that began more than 20 ms after a Ctrl+S, before the next start
    std::vector<double> ScreenGapsMs;
};

// Each end is paired with the nearest onset (either ear) within +-PairingWindowMs of it.
inline constexpr double PairingWindowMs = 80;
TSyncRecord PairTones(const std::vector<TSweepSpan>& spans, const std::vector<TToneOnset>& onsets);

// The least-squares slope of the offsets against time, in ms per 10 minutes.
double DriftMsPer10Minutes(const std::vector<TPairedTone>& tones);

} // namespace Bench
