/*
 * Reads lamp states back from the painted back buffer, not from the form's own lamp counters.
 */
#include "tests/support/FormProbe.h"

int TFormProbe::CountLitLamps() const
{
    int lit = 0;
    for (int i = 0; i < FLampSettings.Count; ++i) {
        const TPoint at = LampPosition(i);
        lit += LampCentre(at) != Black;
    }
    return lit;
}

int TFormProbe::LitLamp() const
{
    // With lamps 3 and 7 lit, found goes -1, 3, -2, and further lit lamps leave it at -2.
    int found = -1;
    for (int i = 0; i < FLampSettings.Count; ++i) {
        const TPoint at = LampPosition(i);
        if (LampCentre(at) != Black)
            found = found == -1 ? i : -2;
    }
    return found;
}

TColor TFormProbe::LampCentre(TPoint lampAt) const
{
    const TPoint centre = FScale.ToDevice(TPoint{lampAt.X + 19, lampAt.Y + 19});
    return FBackBuffer.Pixel(centre.X, centre.Y);
}
