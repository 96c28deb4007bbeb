/*
 * Drives the window by calling its event handlers directly; Create must run first, since the other
 * methods use its Form.
 */
#include "FormFixture.h"

#include "toolkit/SettingsLocation.h"

void FormTest::Create(TSize screen)
{
    Host.Screen = screen;
    Form = std::make_unique<TFormProbe>(Host, TestArtwork(), SettingsFileName(Dir.Path()));
    Form->FormCreate();
}

int FormTest::TicksToNextStep(int limit)
{
    // A changed repaint count marks a step: a change on the third event returns 3.
    for (int ticks = 1; ticks <= limit; ++ticks) {
        const int before = Host.RepaintRequests;
        Form->TMmainTimer();
        if (Host.RepaintRequests != before)
            return ticks;
    }
    return -1;
}

void FormTest::Tick(int count)
{
    for (int i = 0; i < count; ++i)
        Form->TMmainTimer();
}

void FormTest::MoveTo(int x, int y)
{
    Host.Pointer = {x, y};
    Form->FormMouseMove({}, x, y);
}

void FormTest::Click(int x, int y)
{
    // Set before the events, so the host's pointer agrees with their coordinates.
    Host.Pointer = {x, y};
    Form->FormMouseDown(TMouseButton::Left, {}, x, y);
    Form->FormClick();
    Form->FormMouseUp(TMouseButton::Left, {}, x, y);
}
