#include "tests/support/FormProbe.h"

int TFormProbe::CountLitLamps() const
{
    int lit = 0;
    for (int i = 0; i < FLampSettings.Count; ++i) {
        const TPoint at = LampPosition(i);
        lit += FBackBuffer.Pixel(at.X + 19, at.Y + 19) != Black;
    }
    return lit;
}

int TFormProbe::LitLamp() const
{
    int found = -1;
    for (int i = 0; i < FLampSettings.Count; ++i) {
        const TPoint at = LampPosition(i);
        if (FBackBuffer.Pixel(at.X + 19, at.Y + 19) != Black)
            found = found == -1 ? i : -2;
    }
    return found;
}
