#pragma once

#include "artwork/Artwork.h"
#include "lightbar/VislampForm.h"
#include "tests/support/FakeHost.h"
#include "tests/support/Layout.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestArtwork.h"
#include "toolkit/SettingsLocation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// A created main window over a fake host, its settings file in a private directory. Tests see
// the window as its user and its host do: the screen it shows, what it asks of the host, and
// its control state.
template <class TForm>
class TFormTestOf : public ::testing::Test {
protected:
    TFakeHost Host;
    TTempDir Dir;
    std::unique_ptr<TForm> Form;

    void Create(TSize screen = {1920, 1080})
    {
        Host.Screen = screen;
        Form = std::make_unique<TForm>(Host, TestArtwork(), SettingsFileName(Dir.Path()));
        Form->FormCreate();
    }

    // Delivers timer events until the next step; returns how many it took.
    int TicksToNextStep(int limit = 1000)
    {
        for (int ticks = 1; ticks <= limit; ++ticks) {
            const int before = Host.RepaintRequests;
            Form->TMmainTimer();
            if (Host.RepaintRequests != before)
                return ticks;
        }
        return -1;
    }

    void Tick(int count)
    {
        for (int i = 0; i < count; ++i)
            Form->TMmainTimer();
    }

    // Moves the pointer and tells the window, as the host does.
    void MoveTo(int x, int y)
    {
        Host.Pointer = {x, y};
        Form->FormMouseMove({}, x, y);
    }

    void Click(int x, int y)
    {
        Host.Pointer = {x, y};
        Form->FormMouseDown(TMouseButton::Left, {}, x, y);
        Form->FormClick();
        Form->FormMouseUp(TMouseButton::Left, {}, x, y);
    }

    bool Running() const { return Form->ControlState().Running; }

    // The screen changes since the last take, as the host takes them.
    std::vector<TRect> TakeChanges()
    {
        std::vector<TRect> changes;
        Form->TakeScreenChanges(changes);
        return changes;
    }

    // The idle bar as the painted screen shows it: the rectangle its yellow frame bounds, found
    // from the screen's middle column and the frame's middle row (pixels at scale 1); empty when
    // no frame shows.
    TRect IdleBarOnScreen()
    {
        Form->FormPaint();
        const TBitmap& screen = Form->Screen();
        const auto yellow = [&](int x, int y) { return screen.Pixel(x, y) == Yellow; };
        TRect bar{0, -1, 0, -1};
        for (int y = 0; y < screen.Height(); ++y)
            if (yellow(screen.Width() / 2, y)) {
                bar.Top = bar.Top < 0 ? y : bar.Top;
                bar.Bottom = y + 1;
            }
        if (bar.Top < 0)
            return {};
        const int middle = (bar.Top + bar.Bottom) / 2;
        for (int x = screen.Width() - 1; x >= 0; --x)
            if (yellow(x, middle)) {
                bar.Left = x;
                bar.Right = bar.Right == 0 ? x + 1 : bar.Right;
            }
        return bar;
    }
    int IdleBarTopOnScreen()
    {
        const TRect bar = IdleBarOnScreen();
        return bar.IsEmpty() ? -1 : bar.Top;
    }
};

using FormTest = TFormTestOf<TVislampForm>;

// The lamps of the row whose centres the screen shows lit: white at the centre whatever the
// lamp's colour, black when unlit.
inline std::vector<int> LitLampsOnScreen(const TBitmap& screen, const TestSupport::Layout::TLampRow& row)
{
    std::vector<int> lit;
    for (int lamp = 0; lamp < int(row.Lefts.size()); ++lamp) {
        const TColor centre = screen.Pixel(row.CentreX(lamp), row.CentreY());
        if (RedOf(centre) > 200 && GreenOf(centre) > 200 && BlueOf(centre) > 200)
            lit.push_back(lamp);
    }
    return lit;
}

// The smallest rectangle that holds every pixel of the area unlike its background.
inline TRect InkedBounds(const TBitmap& screen, const TRect& area, TColor background = Black)
{
    TRect inked{area.Right, area.Bottom, area.Left, area.Top};
    for (int y = area.Top; y < area.Bottom; ++y)
        for (int x = area.Left; x < area.Right; ++x)
            if (screen.Pixel(x, y) != background)
                inked = {std::min(inked.Left, x), std::min(inked.Top, y), std::max(inked.Right, x + 1),
                         std::max(inked.Bottom, y + 1)};
    return inked;
}

// Where the screen shows lit lamps along the row through their centres: the left edge of each
// lamp's cell, found from the disc around each white centre.
inline std::vector<int> LitLampLeftsOnScreen(const TBitmap& screen, int centreY)
{
    std::vector<int> lefts;
    for (int x = 0; x < screen.Width(); ++x) {
        if (screen.Pixel(x, centreY) == Black)
            continue;
        const int first = x;
        bool lit = false;
        for (; x < screen.Width() && screen.Pixel(x, centreY) != Black; ++x) {
            const TColor pixel = screen.Pixel(x, centreY);
            lit = lit || (RedOf(pixel) > 200 && GreenOf(pixel) > 200 && BlueOf(pixel) > 200);
        }
        // The disc is centred between the cell's pixels 19 and 20.
        if (lit)
            lefts.push_back((first + x) / 2 - 20);
    }
    return lefts;
}

// The lamp the window shows lit once painted, -1 for none, -2 for more than one: on the default
// screen, the row of 5 or of 38 lamps at the bar's default place.
inline int ShownLamp(TVislampForm& form)
{
    namespace Layout = TestSupport::Layout;
    form.FormPaint();
    const int count = form.ControlState().LampCount;
    EXPECT_TRUE(count == 5 || count == Layout::FullRowLampCount) << count;
    const std::vector<int> lit =
        LitLampsOnScreen(form.Screen(), count == 5 ? Layout::FiveLampRow() : Layout::FullRow());
    return lit.empty() ? -1 : lit.size() == 1 ? lit[0] : -2;
}
