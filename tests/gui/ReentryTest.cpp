// While a modal loop runs inside a call into the form (a dialog, an error box), timer ticks and
// closing signals still arrive: the host must neither pile up error boxes nor pull the window
// out from under the call that opened the dialog.
#include "lightbar/VislampForm.h"
#include "qthost/LightBarWindow.h"
#include "qthost/Resources.h"
#include "qthost/TerminationSignals.h"
#include "toolkit/Exception.h"
#include "toolkit/IniFile.h"

#include <QApplication>
#include <QDialog>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// Error boxes that stay open, as a real one does, until the timer has ticked a few more times.
class TPatientErrorWindow final : public TLightBarWindow {
public:
    static constexpr int BoxesToSee = 3;
    int Shown = 0;
    int Depth = 0;
    int MaxDepth = 0;
    const int* Ticks = nullptr;

protected:
    void ShowError(const QString&) override
    {
        ++Shown;
        MaxDepth = std::max(MaxDepth, ++Depth);
        // A box within a box is the fault; waiting inside it too would only deepen the pile.
        if (Depth > 1) {
            --Depth;
            return;
        }
        const int until = *Ticks + 5;
        [[maybe_unused]] const bool ticked = QTest::qWaitFor([this, until] { return *Ticks >= until; }, 1000);
        --Depth;
        if (Shown >= BoxesToSee)
            SetTimer(TTimerState::Disabled);
    }
};

// A form whose every step asks for a repaint that fails.
class TFailingSteps final : public TFormEvents {
public:
    explicit TFailingSteps(THost& host) : FHost(host) {}

    int Ticks = 0;

    void FormCreate() override { FScreen.SetSize(8, 8); }
    bool FormClose() override { return true; }
    void FormPaint() override { throw TException("paint failed"); }
    void TMmainTimer() override
    {
        ++Ticks;
        FHost.RequestRepaint();
    }
    void FormClick() override {}
    void FormMouseDown(TMouseButton, TShiftState, int, int) override {}
    void FormMouseMove(TShiftState, int, int) override {}
    void FormMouseUp(TMouseButton, TShiftState, int, int) override {}
    void FormKeyDown(TKey, TShiftState) override {}
    const TBitmap& Screen() const override { return FScreen; }
    void TakeScreenChanges(std::vector<TRect>& changes) override { changes.clear(); }

private:
    THost& FHost;
    TBitmap FScreen;
};

TEST(ReentryTest, AnErrorRepeatingOnEveryStepShowsOneBoxAtATime)
{
    TPatientErrorWindow window;
    TFailingSteps form(window);
    window.Ticks = &form.Ticks;
    window.Open(form);
    window.SetTimer(TTimerState::Enabled);

    ASSERT_TRUE(QTest::qWaitFor([&] { return window.Shown >= TPatientErrorWindow::BoxesToSee; }, 20000));
    EXPECT_EQ(window.MaxDepth, 1);
    window.close();
}

class TQuietWindow final : public TLightBarWindow {
protected:
    void ShowError(const QString& message) override { ADD_FAILURE() << message.toStdString(); }
};

struct TDialogCase {
    const char* Name;
    Qt::Key Key;
};

class SignalDuringDialogTest : public ::testing::TestWithParam<TDialogCase> {};

// The dialog ends as cancelled (the colour picked in it is not kept), the settings are written
// by the window's normal close, and the window is gone.
TEST_P(SignalDuringDialogTest, ClosesTheDialogAndThenTheWindowTheNormalWay)
{
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const std::string fileName = directory.filePath("Vislamp.ini").toStdString();
    TQuietWindow window;
    TVislampForm form(window, LoadArtwork(), fileName);
    const TTerminationSignals closingSignals(window);
    window.Open(form);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    bool signalled = false;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (signalled || dialog == nullptr || !dialog->isVisible())
            return;
        if (auto* blue = dialog->findChild<QRadioButton*>("Rblue"))
            blue->click();
        signalled = true;
        std::raise(SIGTERM);
    });
    watcher.start(10);
    QTest::keyClick(&window, GetParam().Key, Qt::ControlModifier);

    ASSERT_TRUE(signalled);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 5000));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    const TIniFile saved(fileName);
    EXPECT_EQ(saved.ReadInteger("Pref", "Color", -1), DefaultLampColor);
    EXPECT_EQ(saved.ReadInteger("Pref", "Rate", -1), DefaultSpeedLevel);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, SignalDuringDialogTest,
                         ::testing::Values(TDialogCase{"Settings", Qt::Key_O}, TDialogCase{"Version", Qt::Key_V}),
                         [](const ::testing::TestParamInfo<TDialogCase>& param) {
                             return std::string(param.param.Name);
                         });

} // namespace
