/*
 * Tests images for full alpha throughout, and admits to a list only those that match its size.
 */
#include "toolkit/ImageList.h"

#include "toolkit/Exception.h"

#include <algorithm>
#include <string>

bool TImage::IsOpaque() const
{
    return std::all_of(Pixels.begin(), Pixels.end(), [](std::uint32_t pixel) { return (pixel >> 24) == 0xFF; });
}

void TImageList::Add(TImage image)
{
    // The pixel count is checked as well, because Pixel() indexes the vector without a bounds
    // check.
    const bool sizeFits = image.Width == FWidth && image.Height == FHeight
        && image.Pixels.size() == std::size_t(FWidth) * std::size_t(FHeight);
    if (!sizeFits)
        throw TException("image of " + std::to_string(image.Width) + "x" + std::to_string(image.Height)
                         + " does not fit a list of " + std::to_string(FWidth) + "x" + std::to_string(FHeight));
    FImages.push_back(std::move(image));
}
