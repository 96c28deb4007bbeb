// The Qt host of the main window: event translation, presentation of the
// screen surface, window flags, cursors, text and artwork.
#include "qthost/HostCursors.h"
#include "qthost/HostText.h"
#include "qthost/LightBarWindow.h"
#include "qthost/Resources.h"
#include "toolkit/Exception.h"

#include <QApplication>
#include <QBitmap>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace {

using TCalls = std::vector<std::string>;

// Writes the held modifiers in the fixed order Shift, Ctrl, Alt, each with a leading space, so the
// result can follow a button or key name directly. Ctrl and Shift together give " Shift Ctrl", and
// no modifier gives an empty string.
std::string Describe(TShiftState shift)
{
    return std::string(shift.Shift ? " Shift" : "") + (shift.Ctrl ? " Ctrl" : "") + (shift.Alt ? " Alt" : "");
}

std::string Describe(TMouseButton button)
{
    switch (button) {
    case TMouseButton::Left: return "Left";
    case TMouseButton::Right: return "Right";
    default: return "Middle";
    }
}

std::string Describe(TKey key)
{
    // Indexed by the numeric value of TKey, so the entries must stay in the order of that
    // enumeration, with one for each of its values.
    static const char* const Names[] = {"Up", "Down", "O", "Q", "R", "S", "V", "Other"};
    return Names[int(key)];
}

std::string At(int x, int y)
{
    return " " + std::to_string(x) + "," + std::to_string(y);
}

// Stands in for the form: records each call and exposes a surface the test draws into.
class TRecordingForm final : public TFormEvents {
public:
    // Keeps a reference to the window without owning it. FormCreate reads the window's state
    // through it, so the window must outlive the form.
    explicit TRecordingForm(QWidget& window) : FWindow(window) {}

    TCalls Calls;
    TBitmap Surface;
    std::vector<TRect> Changes;
    // Copied into Changes by each FormMouseMove, which lets a test make a change arise while the
    // host is handling an event.
    std::vector<TRect> ChangesOnMove;
    // When not empty, FormMouseMove throws it after recording the call and before adding any
    // changes.
    std::string MoveError;
    bool RefuseClose = false;
    bool StayOpen = false;
    // Starts as true so that the check for false also fails if FormCreate is never called.
    bool VisibleAtCreate = true;
    QRect GeometryAtCreate;

    void FormCreate() override
    {
        Calls.push_back("Create");
        VisibleAtCreate = FWindow.isVisible();
        GeometryAtCreate = FWindow.geometry();
        // Gives the surface the size the window has at this moment, so the host must have set the
        // window's geometry before it calls FormCreate.
        Surface.SetSize(FWindow.width(), FWindow.height());
    }
    bool FormClose() override
    {
        // Recorded before the throw or the return value, so a refused close still counts as one
        // call.
        Calls.push_back("Close");
        if (RefuseClose)
            throw TException("Vislamp.ini に書き込めません");
        return !StayOpen;
    }
    void FormPaint() override { Calls.push_back("Paint"); }
    void TMmainTimer() override { Calls.push_back("Timer"); }
    void FormClick() override { Calls.push_back("Click"); }
    void FormMouseDown(TMouseButton button, TShiftState shift, int x, int y) override
    {
        Calls.push_back("Down " + Describe(button) + Describe(shift) + At(x, y));
    }
    void FormMouseMove(TShiftState shift, int x, int y) override
    {
        Calls.push_back("Move" + Describe(shift) + At(x, y));
        if (!MoveError.empty())
            throw TException(MoveError);
        Changes.insert(Changes.end(), ChangesOnMove.begin(), ChangesOnMove.end());
    }
    void FormMouseUp(TMouseButton button, TShiftState shift, int x, int y) override
    {
        Calls.push_back("Up " + Describe(button) + Describe(shift) + At(x, y));
    }
    void FormKeyDown(TKey key, TShiftState shift) override
    {
        Calls.push_back("Key " + Describe(key) + Describe(shift));
    }

    const TBitmap& Screen() const override { return Surface; }
    void TakeScreenChanges(std::vector<TRect>& changes) override
    {
        // Copying and then clearing leaves Changes with its own buffer. Swapping or moving it into
        // the argument would give the buffer away, and the capacity check in the test of the
        // changed rectangles would no longer hold.
        changes.assign(Changes.begin(), Changes.end());
        Changes.clear();
    }

private:
    QWidget& FWindow;
};

// Records what reaches the screen and the errors shown, in place of modal boxes.
class TTestWindow final : public TLightBarWindow {
public:
    QStringList Errors;
    QRegion Painted;

protected:
    // Returns at once instead of waiting for a user, so a test can send its next event and look at
    // the collected messages afterwards.
    void ShowError(const QString& message) override { Errors << message; }
    void paintEvent(QPaintEvent* event) override
    {
        // Adds up the regions of successive paint events, because Qt may deliver one update in
        // several parts. A test resets the sum before the step it measures.
        Painted += event->region();
        TLightBarWindow::paintEvent(event);
    }
};

// Delivers the event straight to the window with sendEvent, which returns after the handler has
// run. The form's calls can therefore be checked on the next line without running the event loop.
void SendMouse(QWidget& window, QEvent::Type type, Qt::MouseButton button, QPoint p,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Names just the button of this event and is empty for a release. When the right button goes
    // down during a left press, the event does not say that the left one is still held.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, p, window.mapToGlobal(p), button, held, modifiers);
    QApplication::sendEvent(&window, &event);
}

// Gives each test a freshly opened window that is already exposed and painted, with the calls and
// paint regions of the opening removed from the records.
class QtHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Window.Open(Form);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));
        // Waits for a call beyond Create as well as for the first painted region. Without this,
        // late work from the opening could land in the records after they are cleared and be taken
        // for an effect of the test.
        ASSERT_TRUE(QTest::qWaitFor([this] { return Form.Calls.size() >= 2 && !Window.Painted.isEmpty(); }));
        Form.Calls.clear();
        Window.Painted = QRegion();
    }

    void TearDown() override
    {
        // A test may end with the form still refusing to close. Both flags are reset first so that
        // this close goes through.
        Form.RefuseClose = Form.StayOpen = false;
        Window.close();
    }

    TTestWindow Window;
    // Must be declared after Window, since it is built from a reference to it. Members are
    // destroyed in reverse order, so the form goes first; TearDown has closed the window by then.
    TRecordingForm Form{Window};
};

TEST_F(QtHostTest, OpenCreatesTheFormOnTheFullScreenBeforeShowingAndThenPaintsIt)
{
    // This value and the geometry were captured inside FormCreate, so they describe that moment
    // and not the present one, when SetUp has already seen the window exposed.
    EXPECT_FALSE(Form.VisibleAtCreate);
    EXPECT_EQ(Form.GeometryAtCreate, QGuiApplication::primaryScreen()->geometry());
    EXPECT_EQ(Window.ScreenSize(), (TSize{Form.GeometryAtCreate.width(), Form.GeometryAtCreate.height()}));
    EXPECT_TRUE(Window.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(Window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(Window.windowTitle(), "Vislamp");
}

struct TMouseStep {
    QEvent::Type Type;
    Qt::MouseButton Button;
    Qt::KeyboardModifiers Modifiers = Qt::NoModifier;
};

struct TMouseCase {
    const char* Name;
    std::vector<TMouseStep> Steps;
    TCalls Expected;
};

TEST_F(QtHostTest, MouseEventsReachTheFormWithTheClickBeforeTheLeftRelease)
{
    constexpr auto Press = QEvent::MouseButtonPress;
    constexpr auto Release = QEvent::MouseButtonRelease;
    constexpr auto Double = QEvent::MouseButtonDblClick;
    // A Click is expected just before the Up of a left release whose press the window saw as a
    // plain press. A lone release gives Up alone, and the second release of a double click does
    // too, so the five calls there hold a single Click.
    const std::vector<TMouseCase> cases = {
        {"left click", {{Press, Qt::LeftButton}, {Release, Qt::LeftButton}}, {"Down Left 5,6", "Click", "Up Left 5,6"}},
        {"right click", {{Press, Qt::RightButton}, {Release, Qt::RightButton}}, {"Down Right 5,6", "Up Right 5,6"}},
        {"middle click",
         {{Press, Qt::MiddleButton}, {Release, Qt::MiddleButton}},
         {"Down Middle 5,6", "Up Middle 5,6"}},
        {"release after a press elsewhere", {{Release, Qt::LeftButton}}, {"Up Left 5,6"}},
        {"right press during a left press",
         {{Press, Qt::LeftButton}, {Press, Qt::RightButton}, {Release, Qt::RightButton}, {Release, Qt::LeftButton}},
         {"Down Left 5,6", "Down Right 5,6", "Up Right 5,6", "Click", "Up Left 5,6"}},
        {"double click clicks once",
         {{Press, Qt::LeftButton}, {Release, Qt::LeftButton}, {Double, Qt::LeftButton}, {Release, Qt::LeftButton}},
         {"Down Left 5,6", "Click", "Up Left 5,6", "Down Left 5,6", "Up Left 5,6"}},
        {"modifiers",
         {{Press, Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier}},
         {"Down Left Shift Ctrl Alt 5,6"}},
        {"extra buttons are ignored", {{Press, Qt::BackButton}, {Release, Qt::BackButton}}, {}},
    };
    // The cases share one window, and a button left down in one is still down in the next. The
    // modifiers case ends without a release, so the case of a lone left release has to stay ahead
    // of it.
    for (const TMouseCase& test : cases) {
        SCOPED_TRACE(test.Name);
        Form.Calls.clear();
        for (const TMouseStep& step : test.Steps)
            SendMouse(Window, step.Type, step.Button, {5, 6}, step.Modifiers);
        EXPECT_EQ(Form.Calls, test.Expected);
    }
    Form.Calls.clear();
    SendMouse(Window, QEvent::MouseMove, Qt::NoButton, {700, 300}, Qt::ControlModifier);
    EXPECT_EQ(Form.Calls, TCalls{"Move Ctrl 700,300"});
}

struct TKeyCase {
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    TCalls Expected;
};

TEST_F(QtHostTest, KeysMapToTheFormsKeysAndModifierKeysAloneAreIgnored)
{
    // Keys without an entry of their own, such as A and Escape, arrive as Other instead of being
    // dropped. The V case lists Ctrl first but expects "Shift Ctrl", because Describe has a fixed
    // order.
    const std::vector<TKeyCase> cases = {
        {Qt::Key_Control, Qt::NoModifier, {}},
        {Qt::Key_Shift, Qt::NoModifier, {}},
        {Qt::Key_Alt, Qt::NoModifier, {}},
        {Qt::Key_Meta, Qt::NoModifier, {}},
        {Qt::Key_S, Qt::ControlModifier, {"Key S Ctrl"}},
        {Qt::Key_O, Qt::ControlModifier, {"Key O Ctrl"}},
        {Qt::Key_Q, Qt::ControlModifier, {"Key Q Ctrl"}},
        {Qt::Key_R, Qt::ControlModifier, {"Key R Ctrl"}},
        {Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier, {"Key V Shift Ctrl"}},
        {Qt::Key_S, Qt::NoModifier, {"Key S"}},
        {Qt::Key_Up, Qt::NoModifier, {"Key Up"}},
        {Qt::Key_Down, Qt::AltModifier, {"Key Down Alt"}},
        {Qt::Key_A, Qt::ControlModifier, {"Key Other Ctrl"}},
        {Qt::Key_Escape, Qt::NoModifier, {"Key Other"}},
    };
    for (const TKeyCase& test : cases) {
        SCOPED_TRACE(QKeySequence(test.Key | test.Modifiers).toString().toStdString());
        Form.Calls.clear();
        // keyClick presses and releases the modifier keys around the key, as a keyboard does.
        QTest::keyClick(&Window, test.Key, test.Modifiers);
        // Compares the whole list, so a modifier press that leaked through to the form would show
        // up as an extra entry beside the expected key.
        EXPECT_EQ(Form.Calls, test.Expected);
    }
}

TEST_F(QtHostTest, AutoRepeatedKeyPressesAreForwarded)
{
    for (int repeat = 0; repeat < 3; ++repeat) {
        // The first press is marked as fresh and the next two as auto-repeat. Three events must
        // give three calls, so holding a key down acts repeatedly.
        QKeyEvent event(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier, QString(), repeat > 0);
        QApplication::sendEvent(&Window, &event);
    }
    EXPECT_EQ(Form.Calls, (TCalls{"Key Up", "Key Up", "Key Up"}));
}

TEST_F(QtHostTest, OnlyTheChangedRectanglesReachTheScreen)
{
    Form.ChangesOnMove = {RectAt(10, 20, 30, 5), RectAt(600, 400, 8, 8)};
    SendMouse(Window, QEvent::MouseMove, Qt::NoButton, {1, 1});

    // The list is already empty when the mouse move returns, so the host takes the changes while
    // handling the event and does not leave them for a later one.
    EXPECT_TRUE(Form.Changes.empty());
    // Cleared, not freed: the next tick must not allocate.
    EXPECT_GE(Form.Changes.capacity(), 2u);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Window.Painted.isEmpty(); }));
    // The wait ends at the first paint. Running the pending events once more lets a further paint
    // add its region, so repainting too much would be noticed as well as too little.
    QCoreApplication::processEvents();
    EXPECT_EQ(Window.Painted, QRegion(10, 20, 30, 5) + QRegion(600, 400, 8, 8));
}

TEST_F(QtHostTest, PaintingShowsTheFormsSurfaceAsItIsNow)
{
    // Written to the surface without reporting a changed rectangle. The grab still has to show it,
    // because painting reads the surface itself and not a copy made at the last change.
    Form.Surface.SetPixel(7, 9, Rgb(200, 100, 50));
    const QImage shot = Window.grab(QRect(0, 0, 16, 16)).toImage();
    EXPECT_EQ(ColorOf(shot.pixel(7, 9)), Rgb(200, 100, 50));
    // The neighbour must have kept its colour, which rules out a picture that is shifted or
    // stretched.
    EXPECT_EQ(ColorOf(shot.pixel(8, 9)), Black);
}

// A Wayland backing store is ARGB and compositors that honour alpha show what lies behind a
// pixel with alpha 0: painted into such a surface, the window must be opaque, colours unchanged.
TEST_F(QtHostTest, PaintingIntoAnArgbSurfaceIsOpaqueWithTheColoursUnchanged)
{
    const std::vector<std::pair<QPoint, TColor>> pixels{
        {{7, 9}, Rgb(200, 100, 50)}, {{8, 9}, Black}, {{0, 0}, Rgb(255, 255, 255)}, {{15, 15}, Rgb(1, 2, 3)}};
    for (const auto& [at, colour] : pixels)
        Form.Surface.SetPixel(at.x(), at.y(), colour);
    QImage backingStore(16, 16, QImage::Format_ARGB32_Premultiplied);
    // Starts with alpha 0 everywhere, so an opaque pixel at the end can only come from the
    // painting under test.
    backingStore.fill(Qt::transparent);
    // With empty flags Qt does not draw a window background first, so the opacity has to come from
    // the window's own paint event.
    Window.render(&backingStore, QPoint(), QRegion(0, 0, 16, 16), QWidget::RenderFlags());

    int translucent = 0;
    for (int y = 0; y < backingStore.height(); ++y)
        for (int x = 0; x < backingStore.width(); ++x)
            translucent += qAlpha(backingStore.pixel(x, y)) != 0xFF;
    EXPECT_EQ(translucent, 0);
    for (const auto& [at, colour] : pixels)
        EXPECT_EQ(ColorOf(backingStore.pixel(at)), colour) << at.x() << "," << at.y();
}

TEST_F(QtHostTest, RepaintRequestsMakeOneFormPaintOutsideTheCaller)
{
    Window.RequestRepaint();
    Window.RequestRepaint();
    Window.RequestRepaint();
    // Three requests have been made and the form has heard nothing yet. The paint comes from the
    // event loop, so a form may ask for a repaint from inside one of its own handlers without
    // being re-entered.
    EXPECT_TRUE(Form.Calls.empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(Form.Calls, TCalls{"Paint"});

    // A request made after the first paint must bring another one, which shows that merging ends
    // once the pending paint has been delivered.
    Window.RequestRepaint();
    QCoreApplication::processEvents();
    EXPECT_EQ(Form.Calls, (TCalls{"Paint", "Paint"}));
}

TEST_F(QtHostTest, PointerPositionIsKeptFromTheWindowsOwnEvents)
{
    // Entering alone must set the position, before any move has arrived, or the window would still
    // report the pointer as outside.
    QEnterEvent enter(QPointF(40, 50), QPointF(40, 50), Window.mapToGlobal(QPointF(40, 50)));
    QApplication::sendEvent(&Window, &enter);
    EXPECT_EQ(Window.PointerPosition(), (TPoint{40, 50}));
    SendMouse(Window, QEvent::MouseMove, Qt::NoButton, {300, 200});
    EXPECT_EQ(Window.PointerPosition(), (TPoint{300, 200}));
    SendMouse(Window, QEvent::MouseButtonPress, Qt::LeftButton, {310, 210});
    EXPECT_EQ(Window.PointerPosition(), (TPoint{310, 210}));
    // Dragged off the window: no rectangle of it may contain the answer.
    SendMouse(Window, QEvent::MouseMove, Qt::LeftButton, {-30, 210});
    EXPECT_EQ(Window.PointerPosition(), TLightBarWindow::PointerOutside);
    SendMouse(Window, QEvent::MouseButtonRelease, Qt::LeftButton, {320, 220});
    EXPECT_EQ(Window.PointerPosition(), (TPoint{320, 220}));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&Window, &leave);
    EXPECT_EQ(Window.PointerPosition(), TLightBarWindow::PointerOutside);
}

TEST_F(QtHostTest, TimerTicksReachTheFormWhileEnabled)
{
    Window.SetTimer(TTimerState::Enabled);
    // Three ticks show that the timer repeats instead of firing once. The wait fails by timeout if
    // they do not come.
    EXPECT_TRUE(QTest::qWaitFor([this] { return Form.Calls.size() >= 3; }));
    Window.SetTimer(TTimerState::Disabled);
    EXPECT_EQ(Form.Calls.front(), "Timer");
}

TEST_F(QtHostTest, AnErrorInAHandlerIsShownAndEventsGoOn)
{
    Form.MoveError = "壊れました";
    SendMouse(Window, QEvent::MouseMove, Qt::NoButton, {3, 4});
    // Cleared so that the second move succeeds. The form records a move before it throws, so both
    // appear in Calls while Errors holds a single message.
    Form.MoveError.clear();
    SendMouse(Window, QEvent::MouseMove, Qt::NoButton, {5, 6});

    EXPECT_EQ(Window.Errors, QStringList{"壊れました"});
    EXPECT_EQ(Form.Calls, (TCalls{"Move 3,4", "Move 5,6"}));
}

TEST_F(QtHostTest, AFailedFormCloseShowsTheErrorAndKeepsTheWindowOpen)
{
    Form.RefuseClose = true;
    // close() asks the form through FormClose, which throws here. The window has to treat that as
    // a refusal, so that settings which could not be written do not vanish with it.
    EXPECT_FALSE(Window.close());
    EXPECT_TRUE(Window.isVisible());
    EXPECT_EQ(Window.Errors, QStringList{"Vislamp.ini に書き込めません"});
}

TEST_F(QtHostTest, AFormCloseThatSaysStayKeepsTheWindowOpenWithoutAnError)
{
    Form.StayOpen = true;
    EXPECT_FALSE(Window.close());
    EXPECT_TRUE(Window.isVisible());
    EXPECT_TRUE(Window.Errors.isEmpty());
    Form.StayOpen = false;
    EXPECT_TRUE(Window.close());
    // One entry for each attempt: the form is asked again on the second close, and the earlier
    // refusal is not remembered.
    EXPECT_EQ(Form.Calls, (TCalls{"Close", "Close"}));
}

TEST_F(QtHostTest, CloseWindowClosesOnceAndNothingReachesTheFormAfterwards)
{
    // Leaves a paint pending when the window closes. It must be dropped, since the form expects no
    // call after FormClose has agreed.
    Window.RequestRepaint();
    Window.CloseWindow();
    EXPECT_FALSE(Window.isVisible());
    QCoreApplication::processEvents();
    // sendEvent reaches the object even though the window is hidden, so the window itself has to
    // hold this event back from the form.
    SendMouse(Window, QEvent::MouseMove, Qt::NoButton, {1, 1});
    EXPECT_EQ(Form.Calls, TCalls{"Close"});
}

TEST_F(QtHostTest, StayOnTopChangesWithoutRecreatingTheWindow)
{
    // QWidget::setWindowFlags hides a window that is showing and may give it a new native handle.
    // Comparing the handle and the id before and after shows that the flag was changed in place.
    QWindow* handle = Window.windowHandle();
    const WId id = Window.winId();

    Window.SetStayOnTop(TStayOnTop::Off);
    EXPECT_FALSE(Window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // The widget and its QWindow each hold flags, and both must agree after the change; the
    // platform window follows the second.
    EXPECT_FALSE(handle->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(Window.isVisible());
    EXPECT_EQ(Window.windowHandle(), handle);
    EXPECT_EQ(Window.winId(), id);

    Window.SetStayOnTop(TStayOnTop::On);
    EXPECT_TRUE(handle->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(Window.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(Window.isVisible());
}

TEST_F(QtHostTest, CursorOverrideIsOneEntryOnQtsStack)
{
    Window.SetCursorOverride(TCursorOverride::OpenHand);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->hotSpot(), QPoint(7, 20));
    // Qt's override cursors form a stack, where each set pushes an entry and each restore pops
    // one. After OpenHand twice and ClosedHand, a single None must leave it empty, so later shapes
    // have to replace the entry instead of adding to it.
    Window.SetCursorOverride(TCursorOverride::OpenHand);
    Window.SetCursorOverride(TCursorOverride::ClosedHand);
    Window.SetCursorOverride(TCursorOverride::None);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // Asking for None when nothing is overridden must change nothing.
    Window.SetCursorOverride(TCursorOverride::None);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(QtHostCursor, BlackWhiteAndTransparentPixelsBecomeBitmapAndMask)
{
    QImage image(3, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(0, 0, 0, 255));
    image.setPixel(1, 0, qRgba(255, 255, 255, 255));
    image.setPixel(2, 0, qRgba(0, 0, 0, 0));
    const QCursor cursor = MonochromeCursor(image, 1, 0);
    const QImage shape = cursor.bitmap().toImage();
    const QImage mask = cursor.mask().toImage();

    EXPECT_EQ(shape.pixelColor(0, 0), Qt::black);
    EXPECT_EQ(shape.pixelColor(1, 0), Qt::white);
    // A set bit of a QBitmap reads back as black. In the mask that means the pixel is drawn, so
    // the black and the white pixel are both black here and the transparent one is white.
    EXPECT_EQ(mask.pixelColor(0, 0), Qt::black);
    EXPECT_EQ(mask.pixelColor(1, 0), Qt::black);
    EXPECT_EQ(mask.pixelColor(2, 0), Qt::white);
    EXPECT_EQ(cursor.hotSpot(), QPoint(1, 0));
}

TEST_F(QtHostTest, JapaneseCaptionsMeasureAndDrawInThePenColour)
{
    const TSize quit = Window.MeasureText("終了");
    const TSize version = Window.MeasureText("バージョン情報");
    EXPECT_GT(quit.Width, 0);
    EXPECT_GT(quit.Height, 0);
    EXPECT_GT(version.Width, quit.Width);

    TBitmap bitmap(160, 40, Black);
    Window.DrawText(bitmap, {10, 5}, "バージョン情報", Yellow);
    // The measured size placed at the drawing point. Text that spills over it would mean that
    // MeasureText and DrawText disagree, and captions laid out by measurement would be cut off or
    // overlap.
    const TRect box = RectAt(10, 5, version.Width, version.Height);
    int inColour = 0;
    int outside = 0;
    for (int y = 0; y < bitmap.Height(); ++y) {
        for (int x = 0; x < bitmap.Width(); ++x) {
            // Counts exact matches only, because smoothed edges may have darker shades. The next
            // count accepts such shades inside the box and objects to anything but black outside
            // it.
            inColour += bitmap.Pixel(x, y) == Yellow;
            outside += bitmap.Pixel(x, y) != Black && !box.Contains({x, y});
        }
    }
    EXPECT_GT(inColour, 0);
    EXPECT_EQ(outside, 0);
}

TEST_F(QtHostTest, DifferentKanjiDrawDifferently)
{
    // Without a Japanese font both would be the same empty box.
    TBitmap first(20, 20, Black);
    TBitmap second(20, 20, Black);
    Window.DrawText(first, {0, 0}, "終", White);
    Window.DrawText(second, {0, 0}, "了", White);
    int differing = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            differing += first.Pixel(x, y) != second.Pixel(x, y);
    // A small margin out of 400 pixels, so that a stray difference does not pass for two distinct
    // characters.
    EXPECT_GT(differing, 10);
}

// The pixels in colour within an image, and whether each aligned 2x2 block of them is one
// colour, as when a 1x picture is doubled.
struct TInk {
    int Pixels = 0;
    // Starts inside out, so the first pixel found sets all four edges. Without any ink it stays
    // that way, and Pixels must be checked before the box is used.
    TRect Box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    bool Doubled = true;
};

TInk InkOf(const TBitmap& bitmap, TColor ink)
{
    TInk found;
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) {
            if (bitmap.Pixel(x, y) != ink)
                continue;
            ++found.Pixels;
            // Right and Bottom lie one past the last pixel. A single pixel at 3,4 gives the box
            // 3,4,4,5, which is 1 wide and 1 high.
            found.Box = {std::min(found.Box.Left, x), std::min(found.Box.Top, y), std::max(found.Box.Right, x + 1),
                         std::max(found.Box.Bottom, y + 1)};
            // Clearing the lowest bit gives the even start of the block: x = 7 and x = 6 both give
            // 6, for the columns 6 and 7. The bitmap needs even sides, or the partner pixel would
            // lie beyond its edge.
            const int left = x & ~1;
            const int top = y & ~1;
            for (const TPoint p :
                 {TPoint{left, top}, TPoint{left + 1, top}, TPoint{left, top + 1}, TPoint{left + 1, top + 1}})
                found.Doubled = found.Doubled && bitmap.Pixel(p.X, p.Y) == ink;
        }
    return found;
}

// At scale 2 the caption is twice as large on the device, in strokes of the device's own
// pixels rather than the 1x glyphs doubled.
TEST_F(QtHostTest, CaptionsAtScaleTwoAreDrawnAtTheDevicesResolution)
{
    THostText text;
    TBitmap once(80, 40, Black);
    TBitmap twice(160, 80, Black);
    text.Draw(once, {4, 4}, "終了", White);
    // The position is in unscaled units, like the font size. At scale 2 the point 4,4 falls on
    // device pixel 8,8, which is why the edges below are compared with twice the small ones.
    text.Draw(twice, {4, 4}, "終了", White, 2.0);
    const TInk small = InkOf(once, White);
    const TInk large = InkOf(twice, White);
    // Has to stop the test, because the box of an empty result holds INT_MAX and doubling that
    // would overflow.
    ASSERT_GT(small.Pixels, 0);
    EXPECT_FALSE(large.Doubled);
    EXPECT_NEAR(large.Box.Left, 2 * small.Box.Left, 2);
    EXPECT_NEAR(large.Box.Top, 2 * small.Box.Top, 2);
    EXPECT_NEAR(large.Box.Width(), 2 * small.Box.Width(), 4);
    EXPECT_NEAR(large.Box.Height(), 2 * small.Box.Height(), 4);
}

TEST(QtHostResources, ArtworkAtEveryScaleIsComplete)
{
    for (const double scale : {1.0, 1.25, 1.5, 2.0, 3.0})
        EXPECT_TRUE(IsCompleteAt(LoadArtwork(scale), TScale(scale))) << scale;
}

TEST(QtHostResources, ArtworkComesFromTheCompiledInStrips)
{
    const TArtwork artwork = LoadArtwork();
    EXPECT_EQ(artwork.Lamps.Count(), 7);
    EXPECT_EQ(artwork.Gauge.Count(), 2);
    EXPECT_EQ(artwork.CloseBox.Count(), 1);
    // A QIcon built from a file that cannot be found raises no error; it merely has no sizes to
    // offer.
    EXPECT_FALSE(LoadWindowIcon().availableSizes().isEmpty());
}

TEST(QtHostResources, SlicingKeepsPremultipliedPixelsInStripOrder)
{
    QImage strip(4, 1, QImage::Format_ARGB32);
    strip.setPixel(0, 0, qRgba(255, 0, 0, 255));
    strip.setPixel(1, 0, qRgba(0, 0, 0, 0));
    strip.setPixel(2, 0, qRgba(0, 255, 0, 255));
    strip.setPixel(3, 0, qRgba(0, 0, 255, 128));
    // Cells of 2 by 1 cut the strip into columns 0 and 1 for the first image, and 2 and 3 for the
    // second. The half-transparent blue at column 3 is therefore pixel 1,0 of image 1.
    const TImageList list = SliceStrip(strip, 2, 1);

    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Image(0).Pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(list.Image(1).Pixel(0, 0), 0xFF00FF00u);
    // Blue 255 at alpha 128 is stored multiplied: 255 * 128 / 255 = 128, or 0x80, in both the
    // alpha and the blue byte.
    EXPECT_EQ(list.Image(1).Pixel(1, 0), 0x80000080u);
    // Three does not divide the width of 4, and in the next line a cell of height 2 does not fit a
    // strip of height 1. Both are refused instead of dropping or inventing pixels.
    EXPECT_THROW(SliceStrip(strip, 3, 1), TException);
    EXPECT_THROW(SliceStrip(strip, 2, 2), TException);
}

TEST(QtHostResources, AMissingImageIsAnError)
{
    EXPECT_THROW(LoadResourceImage(":/missing.png"), TException);
}

} // namespace
