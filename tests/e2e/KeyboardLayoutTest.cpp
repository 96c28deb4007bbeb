// Ctrl+letter shortcuts under other keyboard layouts, each key pressed by its key code as a
// keyboard sends it: layouts without Latin letters use the key's US letter, Latin layouts their own.
#include "DesktopProcess.h"
#include "Fixture.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstring>
#include <stdexcept>
#include <string>

namespace E2e {
namespace {

    using namespace Layout;

    enum class TCommand { Nothing, StartStop, Gauge, Settings, Version, Exit };

    const char* Name(TCommand command)
    {
        constexpr const char* Names[] = {"nothing", "Start/Stop", "menu with gauge", "Settings", "Version", "Exit"};
        return Names[static_cast<int>(command)];
    }

    struct TLayoutCase {
        const char* Layouts; // as setxkbmap takes them; the first is active
        const char* Variants;
        const char* KeyName; // where the key sits: AD01 is QWERTY's Q, AC02 its S
        TCommand Expected;
    };

    std::ostream& operator<<(std::ostream& stream, const TLayoutCase& layoutCase)
    {
        return stream << layoutCase.Layouts << "(" << layoutCase.Variants << ") Ctrl+" << layoutCase.KeyName;
    }

    // The key code the server gives that key position in its keymap now.
    KeyCode KeyCodeNamed(Display* display, const char* keyName)
    {
        XkbDescPtr keyboard = XkbGetMap(display, 0, XkbUseCoreKbd);
        KeyCode found = 0;
        if (keyboard != nullptr && XkbGetNames(display, XkbKeyNamesMask, keyboard) == Success) {
            for (int code = keyboard->min_key_code; code <= keyboard->max_key_code && found == 0; ++code) {
                if (std::strncmp(keyboard->names->keys[code].name, keyName, XkbKeyNameLength) == 0) {
                    found = static_cast<KeyCode>(code);
                }
            }
        }
        XkbFreeKeyboard(keyboard, 0, True);
        if (found == 0) {
            throw std::runtime_error(std::string("no key named ") + keyName);
        }
        return found;
    }

    void TypeWithControl(Display* display, KeyCode key)
    {
        const KeyCode control = XKeysymToKeycode(display, XK_Control_L);
        XTestFakeKeyEvent(display, control, True, CurrentTime);
        XTestFakeKeyEvent(display, key, True, CurrentTime);
        XTestFakeKeyEvent(display, key, False, CurrentTime);
        XTestFakeKeyEvent(display, control, False, CurrentTime);
        XSync(display, False);
    }

    class TKeyboardLayoutTest : public TVislampFixture, public ::testing::WithParamInterface<TLayoutCase> {
    protected:
        void SetLayout(const TLayoutCase& layoutCase)
        {
            const int status = RunToEnd({{"setxkbmap", "-display", FXvfb.DisplayName(), "-layout", layoutCase.Layouts,
                                          "-variant", layoutCase.Variants},
                                         InheritedEnvironment()});
            ASSERT_EQ(status, 0) << "setxkbmap failed (is x11-xkb-utils installed?)";
        }

        // After the key, the pointer goes onto the Speed button (where Ctrl+R may still show the
        // gauge): the program handles that after the key, so once the menu shows, whatever the key
        // did shows too.
        TCommand CommandSeen(pid_t pid)
        {
            const TScreenRect speed = MenuButton(SpeedButton);
            FXvfb.MovePointer(speed.X + speed.Width / 2, speed.Y + speed.Height / 2);
            TCommand seen = TCommand::Nothing;
            const bool decided = WaitUntil([&] { return Decide(pid, seen); }, 10s);
            EXPECT_TRUE(decided) << "neither the menu nor any command's outcome showed";
            return seen;
        }

        // A closing window shows the white root before the process ends, so the other outcomes
        // count only while the window's black is there, with the menu on it.
        bool Decide(pid_t pid, TCommand& seen)
        {
            const auto pick = [&](TCommand command) { return seen = command, true; };
            if (!FRun.Running(pid)) {
                return pick(TCommand::Exit);
            }
            for (const auto& [title, command] :
                 {std::pair{"設定", TCommand::Settings}, {"バージョン情報", TCommand::Version}}) {
                if (FRun.WaitForWindowTitled(pid, title, 0ms)) {
                    return pick(command);
                }
            }
            if (FXvfb.PixelAt(ScreenWidth / 2, 20) != Black || !Contains(FXvfb.Grab(MenuButton(0)), CaptionWhite)) {
                return false;
            }
            if (FXvfb.PixelAt(GaugePanel.X + 1, GaugePanel.Y + 1) == GaugePanelColour) {
                return pick(TCommand::Gauge);
            }
            // The yellow frame round the bar is there only while the sweep is idle, and one lamp is
            // lit only while it runs. The window may go between two reads: the white root behind it
            // lights every lamp, so the black is looked at again after the lamps.
            if (FXvfb.PixelAt(ScreenWidth / 2, DefaultBarTop) == Yellow) {
                return pick(TCommand::Nothing);
            }
            if (LitLampsNow(FullRow()).size() == 1 && FXvfb.PixelAt(ScreenWidth / 2, 20) == Black) {
                return pick(TCommand::StartStop);
            }
            return false;
        }
    };

    TEST_P(TKeyboardLayoutTest, CtrlAndTheKeyRunTheCommandOfItsLetter)
    {
        const TLayoutCase& layoutCase = GetParam();
        SetLayout(layoutCase);
        const pid_t pid = StartShown();
        ASSERT_TRUE(WaitForScreen({ScreenWidth / 2, DefaultBarTop, 1, 1}, [](const TScreenImage& image) {
            return image.Pixels.front() == Yellow;
        })) << "the idle bar never showed its frame";
        TypeWithControl(FXvfb.Connection(), KeyCodeNamed(FXvfb.Connection(), layoutCase.KeyName));
        EXPECT_STREQ(Name(CommandSeen(pid)), Name(layoutCase.Expected));
    }

    INSTANTIATE_TEST_SUITE_P(
        Layouts, TKeyboardLayoutTest,
        ::testing::Values(
            TLayoutCase{"us", "", "AC02", TCommand::StartStop}, TLayoutCase{"us", "", "AD01", TCommand::Exit},
            // Without Latin letters: the US letter of the key.
            TLayoutCase{"ru", "", "AC02", TCommand::StartStop}, TLayoutCase{"ru", "", "AD04", TCommand::Gauge},
            TLayoutCase{"ru", "", "AD09", TCommand::Settings}, TLayoutCase{"ru", "", "AB04", TCommand::Version},
            TLayoutCase{"ru", "", "AD01", TCommand::Exit},
            // Beside US, the non-Latin layout active: Greek and Hebrew type ';' and '/' on the Q key.
            TLayoutCase{"gr,us", ",", "AD01", TCommand::Exit}, TLayoutCase{"gr,us", ",", "AC02", TCommand::StartStop},
            TLayoutCase{"il,us", ",", "AD01", TCommand::Exit}, TLayoutCase{"il,us", ",", "AD04", TCommand::Gauge},
            TLayoutCase{"ara", "", "AC02", TCommand::StartStop}, TLayoutCase{"ara", "", "AB04", TCommand::Version},
            // Latin layouts: their own letters, wherever the keys sit.
            TLayoutCase{"us", "dvorak", "AC10", TCommand::StartStop},
            TLayoutCase{"us", "dvorak", "AC02", TCommand::Settings},
            TLayoutCase{"us", "dvorak", "AB02", TCommand::Exit}, TLayoutCase{"us", "dvorak", "AD04", TCommand::Nothing},
            TLayoutCase{"fr", "", "AC01", TCommand::Exit}, TLayoutCase{"fr", "", "AD01", TCommand::Nothing},
            TLayoutCase{"fr", "", "AC02", TCommand::StartStop}));

} // namespace
} // namespace E2e
