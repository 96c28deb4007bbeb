/*
 * Matches the tones heard with the end lamps seen and measures how far apart they are. PairTones
 * takes the spans in time order: each end claims its nearest free onset, then the onsets left over
 * before the next start are counted as extra or as after the stop. DriftMsPer10Minutes fits a line
 * through the offsets that come out.
 */
#include "AvSync.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace Bench {

namespace {

    using namespace std::chrono_literals;

    double Milliseconds(TClock::duration duration)
    {
        return std::chrono::duration<double, std::milli>(duration).count();
    }

    // The unclaimed onset nearest to the end, within the window.
    std::optional<std::size_t> NearestOnset(const TEndSeen& end, const std::vector<TToneOnset>& onsets,
                                            const std::vector<bool>& claimed)
    {
        std::optional<std::size_t> nearest;
        for (std::size_t i = 0; i < onsets.size(); ++i) {
            const double distance = std::abs(Milliseconds(onsets[i].Time - end.Time));
            // A claimed onset is skipped, so one tone cannot answer for two ends.
            if (claimed[i] || distance > PairingWindowMs)
                continue;
            // Strictly less, so of two onsets equally far away the earlier in the list wins.
            if (!nearest || distance < std::abs(Milliseconds(onsets[*nearest].Time - end.Time)))
                nearest = i;
        }
        return nearest;
    }

} // namespace

TSyncRecord PairTones(const std::vector<TSweepSpan>& spans, const std::vector<TToneOnset>& onsets)
{
    TSyncRecord record;
    if (spans.empty())
        return record;
    const TClock::time_point origin = spans.front().Started;
    std::vector<bool> claimed(onsets.size(), false);
    for (std::size_t s = 0; s < spans.size(); ++s) {
        const TSweepSpan& span = spans[s];
        for (const TEndSeen& end : span.Ends) {
            record.ScreenGapsMs.push_back(end.GapMs);
            const auto paired = NearestOnset(end, onsets, claimed);
            if (!paired) {
                ++record.Missing;
                continue;
            }
            claimed[*paired] = true;
            const TToneOnset& onset = onsets[*paired];
            // Adds 1 when the ear differs; the tone still counts as paired.
            record.WrongEar += onset.Channel != end.Side;
            record.Tones.push_back({std::chrono::duration<double>(end.Time - origin).count(),
                                    Milliseconds(onset.Time - end.Time), end.GapMs, end.Derived});
        }
        // The last span has no next start, so all later unclaimed onsets fall to it.
        const TClock::time_point nextStart = s + 1 < spans.size() ? spans[s + 1].Started : TClock::time_point::max();
        for (std::size_t i = 0; i < onsets.size(); ++i) {
            const TClock::time_point at = onsets[i].Time;
            if (claimed[i] || at < span.Started || at >= nextStart)
                continue;
            // With a stop at 10.000 s, an onset at 10.015 s is extra and one at 10.030 s is after
            // the stop.
            if (at <= span.Stopped + 20ms)
                ++record.Extra;
            else
                ++record.AfterStop;
        }
    }
    return record;
}

double DriftMsPer10Minutes(const std::vector<TPairedTone>& tones)
{
    double n = 0, sumX = 0, sumY = 0, sumXX = 0, sumXY = 0;
    for (const TPairedTone& tone : tones) {
        // A derived end has a computed screen time, so it stays out of the slope.
        if (tone.Derived)
            continue;
        n += 1, sumX += tone.AtSeconds, sumY += tone.OffsetMs;
        sumXX += tone.AtSeconds * tone.AtSeconds, sumXY += tone.AtSeconds * tone.OffsetMs;
    }
    const double spread = n * sumXX - sumX * sumX;
    // 600 turns ms per second into ms per 10 minutes. Offsets of 1 ms at 0 s and 2 ms at 100 s
    // give a spread of 10000 and 600 * (400 - 300) / 10000 = 6. Fewer than two tones, or all at
    // one moment, give 0 in place of a division by zero.
    return n >= 2 && spread > 0 ? 600 * (n * sumXY - sumX * sumY) / spread : 0;
}

} // namespace Bench
