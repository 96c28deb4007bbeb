/*
 * Brings a form up to its first painted frame, then drives its timer by hand, counting ticks until
 * the host sees a new repaint request.
 */
#include "BenchForm.h"

#include "tests/support/Layout.h"
#include "tests/support/TestArtwork.h"
#include "toolkit/SettingsLocation.h"

#include <stdexcept>

// Form is built from Host and Dir, so both must stay declared before it in the class.
TSweepingForm::TSweepingForm(TSize screen, double scale) : Form(Host, TestArtwork(scale), SettingsFileName(Dir.Path()))
{
    Host.Screen = screen;
    Host.Scale = scale;
    const TestSupport::TScreenPoint rest = TestSupport::Layout::RestingPointer({screen.Width, screen.Height});
    Host.Pointer = {rest.X, rest.Y};
    Form.FormCreate();
    Form.ToggleRun();
    Form.FormPaint();
    Form.TakeScreenChanges(Changes);
}

int TSweepingForm::TickToStep()
{
    const int before = Host.RepaintRequests;
    for (int ticks = 1; ticks <= 1000; ++ticks) {
        Form.TMmainTimer();
        if (Host.RepaintRequests != before)
            return ticks;
    }
    throw std::runtime_error("the sweep did not step in 1000 ticks");
}
