#pragma once

#include "lightbar/Layout.h"
#include "toolkit/ImageList.h"
#include "toolkit/Scale.h"

#include <array>
#include <string_view>

// The main window's image lists, loaded by the host from the program's resources. The images
// are drawn for one scale: each is its logical size below at that scale (TScale's rule), in
// device pixels, so the window places it at whole device pixels and it looks the same
// wherever it lands.
struct TArtwork {
    double Scale = 1.0;
    TImageList Lamps{LampSize, LampSize}; // LampImageCount: unlit, then lit and dim per colour
    TImageList Gauge{GaugeSegmentImageSize.Width, GaugeSegmentImageSize.Height}; // unlit and lit segment
    TImageList CloseBox{CloseBoxSize, CloseBoxSize};                             // one close box
};

inline constexpr int GaugeImageCount = 2;
inline constexpr int CloseBoxImageCount = 1;

// The scales besides 1 whose pictures the generator draws ahead and the program carries, as
// "lamps@2x.png" and so on: the steps desktops offer (125 % to 200 %, and 300 %) start as fast
// as 1x does. At any other scale the host draws them at start-up with the artwork layer's code,
// which adds some tens of milliseconds to the start.
struct TShippedScale {
    double Scale;
    std::string_view Suffix;
};
inline constexpr std::array ShippedArtworkScales{TShippedScale{1.25, "@1.25x"}, TShippedScale{1.5, "@1.5x"},
                                                 TShippedScale{1.75, "@1.75x"}, TShippedScale{2.0, "@2x"},
                                                 TShippedScale{3.0, "@3x"}};

// Empty lists of the sizes pictures drawn at scale have.
inline TArtwork EmptyArtworkAt(TScale scale)
{
    TArtwork artwork;
    artwork.Scale = scale.Factor();
    const int lamp = scale.ToDevice(LampSize);
    const TSize segment = scale.ToDevice(GaugeSegmentImageSize);
    const int closeBox = scale.ToDevice(CloseBoxSize);
    artwork.Lamps = TImageList(lamp, lamp);
    artwork.Gauge = TImageList(segment.Width, segment.Height);
    artwork.CloseBox = TImageList(closeBox, closeBox);
    return artwork;
}

// Every picture there, each of its size at scale (a list refuses images of another size).
inline bool IsCompleteAt(const TArtwork& artwork, TScale scale)
{
    const TArtwork sizes = EmptyArtworkAt(scale);
    const auto fits = [](const TImageList& list, const TImageList& expected, int count) {
        return list.Count() == count && list.Width() == expected.Width() && list.Height() == expected.Height();
    };
    return artwork.Scale == scale.Factor() && fits(artwork.Lamps, sizes.Lamps, LampImageCount)
        && fits(artwork.Gauge, sizes.Gauge, GaugeImageCount)
        && fits(artwork.CloseBox, sizes.CloseBox, CloseBoxImageCount);
}
