/*
 * Plays pointer, button and key input into the X server through the XTest extension, so the
 * program receives it as if from real devices. Each public action ends with XSync, directly or
 * through the actions it is made of, so the server has processed the requests on return; the
 * program may still have to react. Buttons and keys stay down until they are released.
 */
#include "tests/support/Xvfb.h"

#include <X11/Xlib.h>

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace TestSupport {

namespace {

    unsigned long ModifierKeySym(TModifier modifier)
    {
        switch (modifier) {
        case TModifier::Control: return XK_Control_L;
        case TModifier::Shift: return XK_Shift_L;
        case TModifier::Alt: return XK_Alt_L;
        case TModifier::Plain: break;
        }
        return NoSymbol;
    }

    enum class TKeyMotion { Down, Up };

    // XTest takes key codes, so the symbol is looked up in the current keyboard map. The code
    // names only the physical key: 'A' and 'a' share one, and a capital letter needs the Shift
    // modifier from the caller.
    void SendKey(Display* display, unsigned long keySym, TKeyMotion motion)
    {
        const KeyCode code = XKeysymToKeycode(display, keySym);
        if (code == 0) {
            throw std::runtime_error("no key code for key symbol " + std::to_string(keySym));
        }
        XTestFakeKeyEvent(display, code, motion == TKeyMotion::Down ? True : False, CurrentTime);
    }

} // namespace

void TXvfb::MovePointer(int x, int y) const
{
    XTestFakeMotionEvent(FDisplay, DefaultScreen(FDisplay), x, y, CurrentTime);
    XSync(FDisplay, False);
}

void TXvfb::GlidePointer(int fromX, int fromY, int toX, int toY) const
{
    constexpr int StepPixels = 5;
    // At least one step, so that even a glide over no distance reaches the target. From (0, 0) to
    // (23, 7) the maximum of 1, 4 and 1 gives 4 steps: (5, 1), (11, 3), (17, 5), (23, 7).
    // Multiplying before dividing makes the last step land exactly on the target.
    const int steps = std::max({1, std::abs(toX - fromX) / StepPixels, std::abs(toY - fromY) / StepPixels});
    for (int step = 1; step <= steps; ++step) {
        MovePointer(fromX + (toX - fromX) * step / steps, fromY + (toY - fromY) * step / steps);
    }
}

void TXvfb::PressButton(TButton button) const
{
    // The enumerator's value goes to the server as the X button number.
    XTestFakeButtonEvent(FDisplay, static_cast<unsigned>(button), True, CurrentTime);
    XSync(FDisplay, False);
}

void TXvfb::ReleaseButton(TButton button) const
{
    XTestFakeButtonEvent(FDisplay, static_cast<unsigned>(button), False, CurrentTime);
    XSync(FDisplay, False);
}

void TXvfb::Click(TButton button) const
{
    PressButton(button);
    ReleaseButton(button);
}

// The modifier goes down first and up last, as a person's fingers do; the program
// therefore also sees a modifier-only key event, which it has to ignore.
void TXvfb::PressKey(unsigned long keySym, TModifier modifier) const
{
    if (modifier != TModifier::Plain) {
        SendKey(FDisplay, ModifierKeySym(modifier), TKeyMotion::Down);
    }
    SendKey(FDisplay, keySym, TKeyMotion::Down);
    XSync(FDisplay, False);
}

void TXvfb::ReleaseKey(unsigned long keySym, TModifier modifier) const
{
    // Needs the modifier that was given to PressKey: with another one, the first would stay down
    // and change later keys.
    SendKey(FDisplay, keySym, TKeyMotion::Up);
    if (modifier != TModifier::Plain) {
        SendKey(FDisplay, ModifierKeySym(modifier), TKeyMotion::Up);
    }
    XSync(FDisplay, False);
}

void TXvfb::TypeKey(unsigned long keySym, TModifier modifier) const
{
    PressKey(keySym, modifier);
    ReleaseKey(keySym, modifier);
}

} // namespace TestSupport
