#include "winhost/CuePlan.h"

namespace {

// A step's cue and the one told for it differ only by how late each was handled; the same ear
// comes again two steps later at the soonest, 80 ms at the fastest speed.
constexpr auto SameStep = std::chrono::milliseconds(20);

bool SameStepTone(const TCuePlan::TPlannedTone& a, const TCuePlan::TPlannedTone& b)
{
    return a.Side == b.Side && a.At - b.At < SameStep && b.At - a.At < SameStep;
}

} // namespace

void TCuePlan::Expect(const TPlannedTone& tone)
{
    if (FNext && FPlaced && SameStepTone(*FNext, tone))
        return;
    FNext = tone;
    FPlaced = false;
}

void TCuePlan::ExpectNothing()
{
    if (!FPlaced)
        FNext.reset();
}

std::optional<TCuePlan::TPlannedTone> TCuePlan::Play(const TPlannedTone& tone)
{
    if (!FNext || !SameStepTone(*FNext, tone))
        return tone;
    const bool placed = FPlaced;
    Clear();
    if (placed)
        return std::nullopt;
    return tone;
}

void TCuePlan::Clear()
{
    FNext.reset();
    FPlaced = false;
}
