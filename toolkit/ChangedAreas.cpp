/*
 * Tests each new run against the whole list: the first rectangle it touches grows to take it in,
 * and later ones it touches are folded into that one. A run touching none starts a rectangle of
 * its own. Past MaxAreas the list collapses to a single rectangle.
 */
#include "toolkit/ChangedAreas.h"

namespace {

// A run on row y touches a rectangle that reaches row y - 1 (or already row y) and
// shares a column with it.
bool Touches(const TRect& area, int y, int left, int right)
{
    return area.Bottom >= y && left < area.Right && right > area.Left;
}

} // namespace

void TChangedAreas::AddRun(int y, int left, int right)
{
    const TRect run{left, y, right, y + 1};
    std::size_t joined = FAreas.size();
    for (std::size_t i = 0; i < FAreas.size(); ++i) {
        if (!Touches(FAreas[i], y, left, right))
            continue;
        if (joined == FAreas.size()) {
            joined = i;
            FAreas[i] = FAreas[i].United(run);
        } else {
            // Erasing shifts the next rectangle into slot i, so i steps back to test it; joined is
            // below i and stays valid.
            Absorb(joined, i--);
        }
    }
    if (joined == FAreas.size())
        FAreas.push_back(run);
    if (FAreas.size() > MaxAreas)
        MergeAll();
}

void TChangedAreas::Absorb(std::size_t into, std::size_t from)
{
    FAreas[into] = FAreas[into].United(FAreas[from]);
    FAreas.erase(FAreas.begin() + std::ptrdiff_t(from));
}

void TChangedAreas::MergeAll()
{
    TRect all = FAreas.front();
    for (const TRect& area : FAreas)
        all = all.United(area);
    FAreas.assign(1, all);
}

void TChangedAreas::MoveTo(std::vector<TRect>& log)
{
    log.insert(log.end(), FAreas.begin(), FAreas.end());
    FAreas.clear();
}
