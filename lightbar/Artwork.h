#pragma once

#include "lightbar/Layout.h"
#include "toolkit/ImageList.h"

// The main window's image lists, loaded by the host from the program's resources.
struct TArtwork {
    TImageList Lamps{LampSize, LampSize}; // LampImageCount: unlit, then lit and dim per colour
    TImageList Gauge{GaugeSegmentImageSize.Width, GaugeSegmentImageSize.Height}; // unlit and lit segment
    TImageList CloseBox{CloseBoxSize, CloseBoxSize};                             // one close box
};
