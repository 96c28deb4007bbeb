#include "toolkit/Bitmap.h"

#include <algorithm>

void TBitmap::SetSize(int width, int height, TColor fill)
{
    FWidth = std::max(width, 0);
    FHeight = std::max(height, 0);
    FPixels.assign(std::size_t(FWidth) * std::size_t(FHeight), fill);
}
