#include "tests/support/Pixels.h"

#include <algorithm>

namespace TestSupport {

std::vector<int> LitLamps(const TScreenImage& image, const Layout::TLampRow& row)
{
    std::vector<int> lit;
    for (int lamp = 0; lamp < static_cast<int>(row.Lefts.size()); ++lamp) {
        if (IsLampCentreLit(image.At(row.CentreX(lamp), row.CentreY()))) {
            lit.push_back(lamp);
        }
    }
    return lit;
}

bool Contains(const TScreenImage& image, std::uint32_t colour)
{
    return std::ranges::find(image.Pixels, colour) != image.Pixels.end();
}

} // namespace TestSupport
