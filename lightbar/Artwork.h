#pragma once

#include "toolkit/ImageList.h"

// The main window's image lists, loaded by the host from the program's resources.
struct TArtwork {
    TImageList Lamps{40, 40};    // seven lamps: unlit, then lit and dim per colour
    TImageList Gauge{40, 12};    // unlit and lit gauge segment
    TImageList CloseBox{24, 24}; // one close box
};
