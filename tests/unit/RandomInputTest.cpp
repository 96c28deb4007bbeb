// Long seeded runs of pointer, key, timer and paint events against the window, checking after
// every event what must always hold: one lit lamp while the sweep runs, the gauge panel clean,
// the bar in its range, the step period matching the speed, and each overlay flag matching
// what the back buffer shows. A failure names its seed and event index.
#include "FormFixture.h"
#include "tests/support/FormProbe.h"

#include "toolkit/Canvas.h"

#include <algorithm>
#include <deque>
#include <random>
#include <sstream>

using ProbeFormTest = TFormTestOf<TFormProbe>;

namespace {

struct TRunCase {
    const char* Name;
    unsigned Seed;
    TSize Screen;
    int Events;
    const char* SettingsFile; // nullptr: none
};

void PrintTo(const TRunCase& run, std::ostream* out)
{
    *out << run.Name << " (seed " << run.Seed << ")";
}

// What a run must have gone through for its checks to mean much.
struct TReached {
    int Steps = 0;
    int StepsUnderGauge = 0; // the gauge shown and the bar across its panel
    int BarMoves = 0;
    int SettingsAccepted = 0;
};

constexpr TColor CloseBoxRed = Rgb(97, 0, 0);
constexpr int LampSize = 40;
constexpr int LampMiddle = 19;
constexpr std::size_t RecentEventCount = 16;

class RandomInputTest : public ProbeFormTest, public ::testing::WithParamInterface<TRunCase> {
protected:
    void SetUp() override;
    // Returns the index of the event after which a check failed, or -1.
    int Run(int events);

    int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(FRandom); }
    bool Chance(int percent) { return Uniform(0, 99) < percent; }

    void RunEvent();
    void DeliverTick();
    void Paint();
    void Move();
    void Press();
    void Release();
    void PressKey();
    TPoint NextPointer();
    TPoint PointNear(const TRect& rect, int margin);
    void Note(std::string text);

    std::string Violation() const;
    std::string OverlayViolation() const;
    std::string BarCopyViolation() const;
    std::string GaugeViolation() const;
    std::string LampViolation() const;
    bool LampPixelAsDrawn(TPoint at, std::uint32_t imagePixel) const;
    TBitmap GaugePicture(int level) const;

    std::mt19937 FRandom;
    TArtwork FArtwork = TestArtwork();
    std::vector<TBitmap> FGaugePictures; // by level
    bool FLeftDown = false;
    int FPaintedRequests = 0;
    TReached FReached;
    std::deque<std::string> FRecent;
    std::string FPaintViolation;
};

void RandomInputTest::SetUp()
{
    const TRunCase& run = GetParam();
    FRandom.seed(run.Seed);
    if (run.SettingsFile)
        Dir.Write("Vislamp.ini", run.SettingsFile);
    Host.SettingsDialog = [this](TLampSettings& settings) {
        if (Chance(40))
            return false;
        settings.Color = Uniform(0, LampColorCount - 1);
        settings.Count = Uniform(5, settings.MaxCount);
        ++FReached.SettingsAccepted;
        return true;
    };
    Create(run.Screen);
    for (int level = 0; level <= 10; ++level)
        FGaugePictures.push_back(GaugePicture(level));
}

TBitmap RandomInputTest::GaugePicture(int level) const
{
    const TRect& panel = Form->FGaugeRect;
    TBitmap picture(panel.Width(), panel.Height(), GaugePanelColor);
    TCanvas canvas(picture);
    for (int k = 0; k < 10; ++k) {
        const TRect& segment = Form->FGaugeSegRects[std::size_t(k)];
        canvas.Draw(segment.Left - panel.Left, segment.Top - panel.Top, FArtwork.Gauge.Image(k < level ? 1 : 0));
    }
    return picture;
}

int RandomInputTest::Run(int events)
{
    for (int index = 0; index < events; ++index) {
        RunEvent();
        if (const std::string violation = Violation(); !violation.empty()) {
            std::ostringstream recent;
            for (const std::string& event : FRecent)
                recent << "\n  " << event;
            ADD_FAILURE() << "seed " << GetParam().Seed << ", event " << index << ": " << violation
                          << "\nlast events:" << recent.str();
            return index;
        }
    }
    return -1;
}

void RandomInputTest::Note(std::string text)
{
    FRecent.push_back(std::move(text));
    if (FRecent.size() > RecentEventCount)
        FRecent.pop_front();
}

void RandomInputTest::RunEvent()
{
    // The host only ticks while the timer is on; otherwise the roll goes to the other events.
    const int roll = Host.Timer == TTimerState::Enabled ? Uniform(0, 99) : Uniform(45, 99);
    if (roll < 45)
        DeliverTick();
    else if (roll < 72)
        Move();
    else if (roll < 80)
        Press();
    else if (roll < 88)
        Release();
    else if (roll < 95)
        PressKey();
    else
        Paint();
    // The host answers repaint requests with one FormPaint, now and then after a few more events.
    if (Host.RepaintRequests != FPaintedRequests && Chance(80))
        Paint();
}

void RandomInputTest::DeliverTick()
{
    const int before = Host.RepaintRequests;
    Form->TMmainTimer();
    Note("tick");
    if (Host.RepaintRequests == before || !Form->FRunning)
        return;
    ++FReached.Steps;
    if (Form->FGaugeShown && Form->FBarRect.Intersects(Form->FGaugeRect))
        ++FReached.StepsUnderGauge;
}

void RandomInputTest::Paint()
{
    FPaintedRequests = Host.RepaintRequests;
    const TPaintState painted = Form->FPaintState;
    Form->FormPaint();
    Note("paint");
    using enum TPaintState;
    if (painted == Whole || painted == Bar || painted == MenuAndBar || painted == CloseBoxAndBar)
        FPaintViolation = BarCopyViolation();
}

// A paint that copies the bar leaves the screen's bar as the back buffer's, inside the frames
// drawn on top of it (the idle frame along its edge, a hovered button's frame).
std::string RandomInputTest::BarCopyViolation() const
{
    const TFormProbe& form = *Form;
    const TRect bar = form.FBarRect;
    const TRect hover =
        form.FHoverButton == TMenuButton::None ? TRect{} : form.FButtonRects[std::size_t(form.FHoverButton)];
    for (int y = bar.Top + 1; y < bar.Bottom - 1; ++y)
        for (int x = bar.Left + 1; x < bar.Right - 1; ++x)
            if (!hover.Contains({x, y}) && form.Screen().Pixel(x, y) != form.FBackBuffer.Pixel(x, y))
                return "the screen's bar differs from the back buffer at " + std::to_string(x) + ","
                    + std::to_string(y);
    return {};
}

void RandomInputTest::Move()
{
    const int barTop = Form->FBarTop;
    Host.Pointer = NextPointer();
    Form->FormMouseMove({}, Host.Pointer.X, Host.Pointer.Y);
    FReached.BarMoves += Form->FBarTop != barTop;
    Note("move to " + std::to_string(Host.Pointer.X) + "," + std::to_string(Host.Pointer.Y));
}

// Biased towards the places where something happens: menu, buttons, close box, gauge, the
// bar and its edges, the screen's edges.
TPoint RandomInputTest::NextPointer()
{
    const TSize screen = Host.Screen;
    const TRect& bar = Form->FBarRect;
    TPoint p;
    switch (Uniform(0, 9)) {
    case 0: p = PointNear(Form->FMenuRect, 3); break;
    case 1: p = PointNear(Form->FButtonRects[std::size_t(Uniform(0, 5))], 2); break;
    case 2: p = PointNear(Form->FCloseBoxRect, 3); break;
    case 3: p = PointNear(Form->FGaugeRect, 3); break;
    case 4: p = PointNear(Form->FGaugeSegRects[std::size_t(Uniform(0, 9))], 1); break;
    case 5: p = PointNear(bar, 0); break;
    case 6: p = {Uniform(0, screen.Width - 1), (Chance(50) ? bar.Top : bar.Bottom) + Uniform(-2, 2)}; break;
    case 7:
        p = {Chance(50) ? 0 : screen.Width - 1, Chance(50) ? Uniform(0, 40) : screen.Height - 1 - Uniform(0, 60)};
        break;
    case 8: p = {Host.Pointer.X + Uniform(-8, 8), Host.Pointer.Y + Uniform(-40, 40)}; break;
    default: p = {Uniform(0, screen.Width - 1), Uniform(0, screen.Height - 1)}; break;
    }
    // A full-screen window: the pointer never leaves it.
    return {std::clamp(p.X, 0, screen.Width - 1), std::clamp(p.Y, 0, screen.Height - 1)};
}

TPoint RandomInputTest::PointNear(const TRect& rect, int margin)
{
    return {Uniform(rect.Left - margin, rect.Right - 1 + margin), Uniform(rect.Top - margin, rect.Bottom - 1 + margin)};
}

void RandomInputTest::Press()
{
    const int kind = Uniform(0, 9);
    const TMouseButton button = kind < 8 ? TMouseButton::Left : kind == 8 ? TMouseButton::Right : TMouseButton::Middle;
    if (button == TMouseButton::Left) {
        if (FLeftDown) {
            Release();
            return;
        }
        FLeftDown = true;
    }
    Form->FormMouseDown(button, {}, Host.Pointer.X, Host.Pointer.Y);
    Note("press " + std::to_string(int(button)));
}

// A left release after a left press on the window comes as a click first; a release whose
// press happened elsewhere comes alone.
void RandomInputTest::Release()
{
    const TPoint p = Host.Pointer;
    if (FLeftDown) {
        FLeftDown = false;
        Form->FormClick();
        Form->FormMouseUp(TMouseButton::Left, {}, p.X, p.Y);
        Note("click and release");
        return;
    }
    const TMouseButton button = Chance(70) ? TMouseButton::Left : TMouseButton::Right;
    Form->FormMouseUp(button, {}, p.X, p.Y);
    Note("release alone " + std::to_string(int(button)));
}

void RandomInputTest::PressKey()
{
    static constexpr TKey Keys[] = {TKey::Up, TKey::Down, TKey::O, TKey::Q, TKey::R, TKey::S, TKey::V, TKey::Other};
    const int index = Uniform(0, 7);
    const TShiftState shift{Chance(10), Chance(75), Chance(10)};
    Form->FormKeyDown(Keys[index], shift);
    Note("key " + std::to_string(index) + (shift.Ctrl ? " ctrl" : "") + (shift.Shift ? " shift" : "")
         + (shift.Alt ? " alt" : ""));
}

std::string RandomInputTest::Violation() const
{
    const TFormProbe& form = *Form;
    const TSize screen = Host.Screen;
    if (form.FSpeedLevel < 1 || form.FSpeedLevel > 10
        || form.FStepPeriod != SpeedPeriods[std::size_t(form.FSpeedLevel)])
        return "step period " + std::to_string(form.FStepPeriod) + " at level " + std::to_string(form.FSpeedLevel);
    if (form.FBarTop < 36 || form.FBarTop > screen.Height - 50
        || form.FBarRect != TRect{0, form.FBarTop, screen.Width, form.FBarTop + 50})
        return "bar top " + std::to_string(form.FBarTop) + ", bar rectangle top " + std::to_string(form.FBarRect.Top);
    if (form.FRunning != (Host.Timer == TTimerState::Enabled))
        return "the timer disagrees with the sweep";
    if (!FPaintViolation.empty())
        return FPaintViolation;
    if (std::string overlay = OverlayViolation(); !overlay.empty())
        return overlay;
    return form.FRunning ? LampViolation() : std::string();
}

// The fake host draws each caption as a solid box: its colour at the button's centre.
std::string RandomInputTest::OverlayViolation() const
{
    const TFormProbe& form = *Form;
    for (int i = 0; i < 6; ++i) {
        const TRect& button = form.FButtonRects[std::size_t(i)];
        const bool grey = form.FRunning && (i == 3 || i == 4);
        const TColor expected = !form.FMenuShown ? Black : grey ? DisabledCaptionColor : White;
        if (form.FBackBuffer.Pixel((button.Left + button.Right) / 2, (button.Top + button.Bottom) / 2) != expected)
            return "caption " + std::to_string(i) + " does not match menu shown = " + std::to_string(form.FMenuShown);
    }
    const TColor closeBoxCorner = form.FBackBuffer.Pixel(form.FCloseBoxRect.Left, form.FCloseBoxRect.Top);
    if (closeBoxCorner != (form.FCloseBoxShown ? CloseBoxRed : Black))
        return "close box corner does not match close box shown = " + std::to_string(form.FCloseBoxShown);
    return GaugeViolation();
}

// While shown, the panel is exactly the gauge at the current level: no lamp, no caption on it.
std::string RandomInputTest::GaugeViolation() const
{
    const TFormProbe& form = *Form;
    const TRect& panel = form.FGaugeRect;
    if (!form.FGaugeShown)
        return form.FBackBuffer.Pixel(panel.Left, panel.Top) == Black ? "" : "gauge hidden but its corner is not black";
    const TBitmap& expected = FGaugePictures[std::size_t(form.FSpeedLevel)];
    for (int y = 0; y < panel.Height(); ++y)
        for (int x = 0; x < panel.Width(); ++x)
            if (form.FBackBuffer.Pixel(panel.Left + x, panel.Top + y) != expected.Pixel(x, y))
                return "gauge panel differs from level " + std::to_string(form.FSpeedLevel) + " at "
                    + std::to_string(panel.Left + x) + "," + std::to_string(panel.Top + y);
    return {};
}

// The lamp lit last is the only lamp on the bar: its middle row is black everywhere else,
// and the lamp's middle row and column are its lit image, except where the gauge panel is
// or was (hiding the gauge blackens whatever part of the lamp lay under it).
std::string RandomInputTest::LampViolation() const
{
    const TFormProbe& form = *Form;
    const int lit = form.FPrevLamp >= 0 ? form.FPrevLamp : form.FCurLamp;
    if (lit < 0 || lit >= form.FLampSettings.Count)
        return "lit lamp " + std::to_string(lit) + " outside the row";
    const TPoint cell = form.LampPosition(lit);
    const int middleRow = cell.Y + LampMiddle;
    for (int x = 0; x < Host.Screen.Width; ++x) {
        const bool inCell = x >= cell.X && x < cell.X + LampSize;
        if (!inCell && !(form.FGaugeShown && form.FGaugeRect.Contains({x, middleRow}))
            && form.FBackBuffer.Pixel(x, middleRow) != Black)
            return "something lit at " + std::to_string(x) + "," + std::to_string(middleRow) + " besides lamp "
                + std::to_string(lit);
    }
    const TImage& image = FArtwork.Lamps.Image(1 + 2 * form.FLampSettings.Color);
    for (int i = 0; i < LampSize; ++i)
        if (!LampPixelAsDrawn({cell.X + i, middleRow}, image.Pixel(i, LampMiddle))
            || !LampPixelAsDrawn({cell.X + LampMiddle, cell.Y + i}, image.Pixel(LampMiddle, i)))
            return "lamp " + std::to_string(lit) + " is not drawn lit (pixel " + std::to_string(i) + ")";
    return {};
}

bool RandomInputTest::LampPixelAsDrawn(TPoint at, std::uint32_t imagePixel) const
{
    const TFormProbe& form = *Form;
    const TColor actual = form.FBackBuffer.Pixel(at.X, at.Y);
    if (!form.FGaugeRect.Contains(at))
        return actual == ColorOf(imagePixel);
    if (form.FGaugeShown)
        return true; // the gauge's own check covers the panel
    return actual == ColorOf(imagePixel) || actual == Black;
}

TEST_P(RandomInputTest, EveryEventKeepsTheWindowConsistent)
{
    ASSERT_EQ(Run(GetParam().Events), -1);
    // Runs that never reached the interesting states would prove little.
    EXPECT_GT(FReached.Steps, 100);
    EXPECT_GT(FReached.StepsUnderGauge, 0);
    EXPECT_GT(FReached.BarMoves, 0);
    EXPECT_GT(FReached.SettingsAccepted, 0);
    EXPECT_GT(Host.CloseRequests, 0);
}

// The small screen keeps a run fast; the bar starts across the gauge in half of the runs.
INSTANTIATE_TEST_SUITE_P(
    Seeds, RandomInputTest,
    ::testing::Values(TRunCase{"Seed1", 1, {480, 320}, 20000, nullptr},
                      TRunCase{"Seed2", 2, {480, 320}, 20000, "[Pref]\nPos=60\nRate=10\n"},
                      TRunCase{"Seed3", 3, {480, 320}, 20000, nullptr},
                      TRunCase{"Seed4", 4, {480, 320}, 20000, "[Pref]\nPos=120\nColor=0\nNum=5\nRate=1\n"},
                      TRunCase{"Seed5", 5, {400, 240}, 20000, "[Pref]\nPos=36\nColor=2\n"},
                      TRunCase{"FullHd", 6, {1920, 1080}, 10000, "[Pref]\nPos=100\n"}),
    [](const auto& testInfo) { return std::string(testInfo.param.Name); });

} // namespace
