// The Windows program under Wine, driven as a person drives it and checked from the screen.
#include "WineFixture.h"

#include "tests/support/Pixels.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace E2e {

using namespace TestSupport;
namespace {

    constexpr int SettingsClientWidth = 259;
    constexpr int SettingsClientHeight = 146;

    std::string ReadFile(const std::filesystem::path& path)
    {
        std::ifstream file(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

    // Where a caption's pixels are white, as a picture of the button.
    std::vector<bool> CaptionShape(const TScreenImage& image)
    {
        std::vector<bool> shape;
        for (const std::uint32_t pixel : image.Pixels) {
            shape.push_back(pixel == Layout::CaptionWhite);
        }
        return shape;
    }

    struct TCursorShape {
        int Width = 0;
        int Height = 0;
        int HotX = 0;
        int HotY = 0;
        std::vector<unsigned long> Pixels; // ARGB
        bool operator==(const TCursorShape&) const = default;
    };

    // The cursor the X server shows now, as Wine gave it.
    TCursorShape CurrentCursor(const TXvfb& xvfb)
    {
        TCursorShape shape;
        if (XFixesCursorImage* image = XFixesGetCursorImage(xvfb.Connection())) {
            shape = {image->width, image->height, image->xhot, image->yhot,
                     std::vector<unsigned long>(image->pixels, image->pixels + image->width * image->height)};
            XFree(image);
        }
        return shape;
    }

    using TWineTest = TWineFixture;

    TEST_F(TWineTest, WindowCoversTheScreenInBlack)
    {
        StartShown();
        const auto window = WaitForWindowTitled(WindowsMainWindowCaption);
        ASSERT_TRUE(window);
        EXPECT_EQ(window->Geometry.X, 0);
        EXPECT_EQ(window->Geometry.Y, 0);
        EXPECT_EQ(window->Geometry.Width, FXvfb.Size().Width);
        EXPECT_EQ(window->Geometry.Height, FXvfb.Size().Height);
        const TScreenRect aboveTheBar{0, 40, FXvfb.Size().Width, Layout::DefaultBarTop - 60};
        EXPECT_TRUE(WaitForScreen(aboveTheBar, [](const TScreenImage& image) {
            return std::all_of(image.Pixels.begin(), image.Pixels.end(),
                               [](std::uint32_t pixel) { return pixel == Black; });
        }));
    }

    TEST_F(TWineTest, CtrlSSweepsTheLampsInOrder)
    {
        StartShown();
        FXvfb.TypeKey(XK_s, TModifier::Control);
        auto seen = WatchSweep(Layout::FullRow(), 3);
        if (!seen.empty() && seen.front().empty()) {
            seen.erase(seen.begin()); // before the first step
        }
        EXPECT_EQ(seen, (std::vector<std::vector<int>>{{0}, {1}, {2}, {3}}));
    }

    TEST_F(TWineTest, MenuAppearsTopLeftWithItsCaptionsDrawn)
    {
        StartShown();
        FXvfb.GlidePointer(400, 300, 10, 30);
        const auto captionOf = [this](int button) { return FXvfb.Grab(Layout::MenuButton(button)); };
        ASSERT_TRUE(WaitForScreen(Layout::MenuButton(0),
                                  [](const TScreenImage& image) { return Contains(image, Layout::CaptionWhite); }));
        // Glyphs missing from the font would all be the same empty box: 終了, 開始 and 設定
        // are two characters each, and each must look different.
        const std::vector<bool> exit = CaptionShape(captionOf(0));
        const std::vector<bool> start = CaptionShape(captionOf(1));
        const std::vector<bool> settings = CaptionShape(captionOf(3));
        EXPECT_NE(exit, start);
        EXPECT_NE(exit, settings);
        EXPECT_NE(start, settings);
        for (int button = 0; button < Layout::MenuButtonCount; ++button) {
            EXPECT_TRUE(Contains(captionOf(button), Layout::CaptionWhite)) << "button " << button;
        }
    }

    class TWineDialogTest : public TWineFixture {
    protected:
        // Ctrl+O, and the settings dialog once it shows centred with its face painted.
        std::optional<TTopLevel> OpenSettingsDialog()
        {
            FXvfb.TypeKey(XK_o, TModifier::Control);
            const auto dialog = WaitForCentredDialog("設定");
            // Mapped is not yet ready for input: wait for its face to be painted.
            if (!dialog
                || !WaitForScreen({dialog->Geometry.X + dialog->Geometry.Width / 2,
                                   dialog->Geometry.Y + dialog->Geometry.Height - 8, 1, 1},
                                  [](const TScreenImage& image) { return image.Pixels.front() != Black; }))
                return std::nullopt;
            return dialog;
        }

        bool WaitUntilDialogClosed() const
        {
            return WaitUntil([this] { return !WaitForWindowTitled("設定", 0ms); }, 60s);
        }
    };

    TEST_F(TWineDialogTest, SettingsDialogGivesABlueFiveLampSweep)
    {
        const pid_t pid = StartShown();
        const auto dialog = OpenSettingsDialog();
        ASSERT_TRUE(dialog) << "the settings dialog never showed centred";
        ClickInDialog(*dialog, SettingsClientWidth, SettingsClientHeight, 184 + 8, 39 + 8);  // Rblue
        ClickInDialog(*dialog, SettingsClientWidth, SettingsClientHeight, 68 + 14, 83 + 10); // Enumlamp
        FXvfb.TypeKey(XK_End);
        FXvfb.TypeKey(XK_BackSpace);
        FXvfb.TypeKey(XK_BackSpace);
        FXvfb.TypeKey(XK_5);
        ClickInDialog(*dialog, SettingsClientWidth, SettingsClientHeight, 46 + 37, 115 + 11); // BTNok
        ASSERT_TRUE(WaitUntilDialogClosed());
        // The choice is the window's: it is what the window writes when it closes, and what the
        // next start sweeps with.
        ASSERT_TRUE(GiveKeyboardToMainWindow()) << "the main window never took the keyboard back";
        FXvfb.TypeKey(XK_q, TModifier::Control);
        ASSERT_TRUE(WaitForExit(pid, 60s).has_value())
            << "Ctrl+Q never reached the window";
        EXPECT_EQ(ReadFile(SettingsBesideExe()), "[Pref]\r\nPos=515\r\nColor=2\r\nNum=5\r\nRate=6\r\n");

        StartShown();
        FXvfb.TypeKey(XK_s, TModifier::Control);
        const Layout::TLampRow row = Layout::FiveLampRow();
        std::vector<std::uint32_t> rims;
        auto seen = WatchSweep(row, 3, [&](const TScreenImage& image) {
            const std::vector<int> lit = LitLamps(image, row);
            if (lit.size() == 1) {
                rims.push_back(image.At(row.CentreX(lit.front()) + 16, row.CentreY()));
            }
        });
        if (!seen.empty() && seen.front().empty()) {
            seen.erase(seen.begin());
        }
        EXPECT_EQ(seen, (std::vector<std::vector<int>>{{0}, {1}, {2}, {3}}));
        ASSERT_FALSE(rims.empty());
        for (const std::uint32_t rim : rims) {
            EXPECT_GT(Blue(rim), Red(rim) + 60) << std::hex << rim;
            EXPECT_GT(Blue(rim), 150) << std::hex << rim;
        }
    }

    // Wine's dialog manager checks a radio button that the focus lands on: the colour group is
    // entered at the checked button, so tabbing round the dialog changes nothing.
    TEST_F(TWineDialogTest, TabbingThroughTheSettingsDialogKeepsTheColour)
    {
        const pid_t pid = StartShown();
        const auto dialog = OpenSettingsDialog();
        ASSERT_TRUE(dialog) << "the settings dialog never showed centred";
        ASSERT_TRUE(WaitForKeyboard(*dialog));
        // Twice round OK, Cancel, the colours and the number, back to OK, which Return presses.
        for (int tab = 0; tab < 8; ++tab) {
            FXvfb.TypeKey(XK_Tab);
        }
        FXvfb.TypeKey(XK_Return);
        ASSERT_TRUE(WaitUntilDialogClosed());
        ASSERT_TRUE(GiveKeyboardToMainWindow()) << "the main window never took the keyboard back";
        FXvfb.TypeKey(XK_q, TModifier::Control);
        ASSERT_TRUE(WaitForExit(pid).has_value()) << "Ctrl+Q never reached the window";
        EXPECT_EQ(ReadFile(SettingsBesideExe()), "[Pref]\r\nPos=515\r\nColor=1\r\nNum=38\r\nRate=6\r\n");
    }

    // The session ends while the dialog runs: the dialog ends as cancelled, and the window closes
    // the normal way once the dialog's call has returned, the settings written.
    TEST_F(TWineDialogTest, EndOfSessionDuringTheSettingsDialogCancelsItAndThenCloses)
    {
        const pid_t pid = StartShown();
        FXvfb.TypeKey(XK_Up);
        const auto dialog = OpenSettingsDialog();
        ASSERT_TRUE(dialog) << "the settings dialog never showed centred";
        ClickInDialog(*dialog, SettingsClientWidth, SettingsClientHeight, 184 + 8, 39 + 8); // Rblue, never confirmed
        const pid_t endSession = StartOther({"wineboot", "--end-session"});
        EXPECT_EQ(WaitForExit(pid), 0);
        WaitForExit(endSession);
        EXPECT_EQ(ReadFile(SettingsBesideExe()), "[Pref]\r\nPos=515\r\nColor=1\r\nNum=38\r\nRate=7\r\n");
    }

    // The Windows host speaks the language asked for: its settings dialog in German, closed by
    // its OK button, which stays where it was drawn.
    TEST_F(TWineTest, TheSettingsDialogSpeaksTheLanguageAskedFor)
    {
        StartShown({"--language", "de"});
        FXvfb.TypeKey(XK_o, TModifier::Control);
        const auto dialog = FXvfb.WaitForTopLevel(
            [&](const TTopLevel& window) { return window.Viewable && window.Title == "Einstellungen"; }, 20s);
        ASSERT_TRUE(dialog) << "no German settings dialog";
        const TScreenRect face{dialog->Geometry.X + dialog->Geometry.Width / 2,
                               dialog->Geometry.Y + dialog->Geometry.Height - 8, 1, 1};
        ASSERT_TRUE(WaitForScreen(face, [](const TScreenImage& image) { return image.Pixels.front() != Black; }));
        // Its width may have grown with the texts: taken as the client's, which puts the click a
        // border's width right of and below OK's middle, still on it.
        ClickInDialog(*dialog, dialog->Geometry.Width, SettingsClientHeight, 46 + 37, 115 + 11); // BTNok
        EXPECT_TRUE(WaitUntil([this] { return !WaitForWindowTitled("Einstellungen", 0ms); }, 60s));
    }

    // Unasked, the program speaks the language of a German user's desktop, which Wine gives
    // as the user's preferred display languages: the version dialog comes up under its German
    // title. Ctrl+V again until it does, since a window just shown may not have the keyboard yet.
    TEST_F(TWineTest, TheVersionDialogSpeaksTheDesktopsLanguage)
    {
        UseDesktopLocale("de_DE.UTF-8");
        StartShown();
        EXPECT_TRUE(WaitUntil(
            [this] {
                FXvfb.TypeKey(XK_v, TModifier::Control);
                return WaitForWindowTitled("Über Vislamp", 3s).has_value();
            },
            60s))
            << "no German version dialog";
    }

    TEST_F(TWineTest, SecondStartExits255AndTheFirstKeepsRunning)
    {
        const pid_t first = StartShown();
        const pid_t second = Start();
        EXPECT_EQ(WaitForExit(second), 255);
        EXPECT_TRUE(Running(first));
        EXPECT_TRUE(WaitForWindowTitled(WindowsMainWindowCaption, 1s));
    }

    TEST_F(TWineTest, CtrlQWritesTheFourKeysBesideTheProgram)
    {
        const pid_t pid = StartShown();
        FXvfb.TypeKey(XK_q, TModifier::Control);
        EXPECT_EQ(WaitForExit(pid), 0);
        EXPECT_EQ(ReadFile(SettingsBesideExe()), "[Pref]\r\nPos=515\r\nColor=1\r\nNum=38\r\nRate=6\r\n");
    }

    // Over the idle bar the open hand, while dragging it the closed one: both from the
    // program's cursor resources, 32x32, the hot spot at (7, 20) in the white palm.
    TEST_F(TWineTest, TheBarShowsTheHandCursors)
    {
        StartShown();
        const int barMiddle = Layout::DefaultBarTop + Layout::BarHeight / 2;
        FXvfb.GlidePointer(960, 800, 960, barMiddle);
        // Wine may pass through a blank cursor while it switches, and sets the shape as the
        // pointer moves: a hand that trembles a pixel, until a hand-sized cursor shows.
        const auto isHand = [](const TCursorShape& shape) { return shape.Width == 32 && shape.Height == 32; };
        int tremble = 0;
        const auto handAppears = [&](int y, TCursorShape& shape, const TCursorShape& unlike) {
            return WaitUntil(
                [&] {
                    FXvfb.MovePointer(960 + (++tremble % 2), y);
                    shape = CurrentCursor(FXvfb);
                    return isHand(shape) && shape != unlike;
                },
                10s);
        };
        TCursorShape openHand;
        ASSERT_TRUE(handAppears(barMiddle, openHand, {}))
            << "no hand over the bar: " << openHand.Width << "x" << openHand.Height;
        EXPECT_EQ(openHand.HotX, 7);
        EXPECT_EQ(openHand.HotY, 20);
        ASSERT_EQ(openHand.Pixels.size(), 32u * 32u);
        EXPECT_EQ(openHand.Pixels[20 * 32 + 7] & 0xFFFFFFFF, 0xFFFFFFFFu) << "the hot spot is not in the white palm";

        FXvfb.PressButton(TButton::Left);
        TCursorShape closedHand;
        EXPECT_TRUE(handAppears(barMiddle + 40, closedHand, openHand)) << "no closed hand while dragging";
        EXPECT_EQ(closedHand.HotX, 7);
        EXPECT_EQ(closedHand.HotY, 20);
        FXvfb.ReleaseButton(TButton::Left);
    }

    TEST_F(TWineTest, EndOfSessionClosesTheNormalWayWithTheSettingsWritten)
    {
        const pid_t pid = StartShown();
        FXvfb.TypeKey(XK_Up);
        const pid_t endSession = StartOther({"wineboot", "--end-session"});
        EXPECT_EQ(WaitForExit(pid), 0);
        WaitForExit(endSession);
        EXPECT_EQ(ReadFile(SettingsBesideExe()), "[Pref]\r\nPos=515\r\nColor=1\r\nNum=38\r\nRate=7\r\n");
    }

    // A folder where the settings file should be cannot be replaced by a file. The box says so and
    // asks whether to quit without saving: Return, the default, keeps the window; the user can
    // still leave, with the keyboard alone.
    TEST_F(TWineTest, ASettingsFileThatCannotBeWrittenIsReportedAndTheUserMayStayOrLeave)
    {
        std::filesystem::create_directory(SettingsBesideExe());
        const pid_t pid = StartShown();
        FXvfb.TypeKey(XK_q, TModifier::Control);
        const auto box = WaitForWindowTitled("Vislamp");
        ASSERT_TRUE(box) << "no box";
        EXPECT_TRUE(Running(pid));
        EXPECT_TRUE(WaitForWindowTitled(WindowsMainWindowCaption, 0ms));
        ASSERT_TRUE(WaitForKeyboard(*box));
        FXvfb.TypeKey(XK_Return);
        EXPECT_TRUE(WaitUntil([this] { return !WaitForWindowTitled("Vislamp", 0ms); }, 10s));
        EXPECT_TRUE(Running(pid));

        ASSERT_TRUE(GiveKeyboardToMainWindow()) << "the main window never took the keyboard back";
        FXvfb.TypeKey(XK_q, TModifier::Control);
        ASSERT_TRUE(AnswerYesInTheBox()) << "no box at the second close";
        EXPECT_EQ(WaitForExit(pid), 0);
        EXPECT_TRUE(std::filesystem::is_directory(SettingsBesideExe()));
    }

    // Windows refuses to replace a read-only file; Wine would do it silently. The program honours
    // the attribute: the same box, and the file stays as it was.
    TEST_F(TWineTest, AReadOnlySettingsFileIsAWriteError)
    {
        const std::string content = "[Pref]\r\nPos=100\r\n";
        {
            std::ofstream(SettingsBesideExe(), std::ios::binary) << content;
        }
        // Wine shows a file that nobody may write as read-only.
        namespace fs = std::filesystem;
        fs::permissions(SettingsBesideExe(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        const pid_t pid = StartShown();
        FXvfb.TypeKey(XK_q, TModifier::Control);
        ASSERT_TRUE(AnswerYesInTheBox()) << "no box";
        EXPECT_EQ(WaitForExit(pid), 0);
        EXPECT_EQ(ReadFile(SettingsBesideExe()), content);
    }

} // namespace
} // namespace E2e
