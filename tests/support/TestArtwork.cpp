/*
 * Draws the artwork at the first request for a scale and returns that same object afterwards.
 */
#include "tests/support/TestArtwork.h"

#include "artwork/Artwork.h"

#include <map>

const TArtwork& TestArtwork(double scale)
{
    // Map nodes do not move, so references handed out earlier survive later insertions.
    static std::map<double, TArtwork> drawn;
    auto found = drawn.find(scale);
    if (found == drawn.end())
        found = drawn.emplace(scale, MakeWindowArtwork(scale)).first;
    return found->second;
}
