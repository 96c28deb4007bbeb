#include "tests/support/TestArtwork.h"

#include "tools/artgen/Artwork.h"

const TArtwork& TestArtwork()
{
    static const TArtwork artwork = [] {
        TArtwork made;
        for (int i = 0; i < LampImageCount; ++i)
            made.Lamps.Add(MakeLampImage(i));
        for (int i = 0; i < 2; ++i)
            made.Gauge.Add(MakeGaugeSegmentImage(i));
        made.CloseBox.Add(MakeCloseBoxImage());
        return made;
    }();
    return artwork;
}
