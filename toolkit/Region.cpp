#include "toolkit/Region.h"

#include "toolkit/Exception.h"

void TRegion::Add(const TRect& rect)
{
    if (rect.IsEmpty())
        return;
    if (FCount == Capacity)
        throw TException("clipping region too complex");
    FRects[std::size_t(FCount++)] = rect;
}

void TRegion::Subtract(const TRect& hole)
{
    TRegion result;
    for (const TRect& rect : Rects()) {
        const TRect cut = rect.Intersected(hole);
        if (cut.IsEmpty()) {
            result.Add(rect);
            continue;
        }
        // Up to four pieces: the full-width bands above and below, then left and right of the cut.
        result.Add({rect.Left, rect.Top, rect.Right, cut.Top});
        result.Add({rect.Left, cut.Bottom, rect.Right, rect.Bottom});
        result.Add({rect.Left, cut.Top, cut.Left, cut.Bottom});
        result.Add({cut.Right, cut.Top, rect.Right, cut.Bottom});
    }
    *this = result;
}
