// A remote session, all on this machine: the relay (nats-server, secure WebSocket on
// 127.0.0.1 under a test authority), a therapist's program with its control window on one X
// server and a client's program on another. The therapist's start, speed and stop reach the
// client, the control window shows the client's lamp, a wrong code is refused with a message,
// and a relay that goes away mid-set stops the client at the end of its pass; it comes back by
// itself and takes the therapist's next command.
#include "Fixture.h"

#include "tests/support/SweepWatch.h"
#include "tests/support/TestRelay.h"

#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>

namespace E2e {
namespace {

    using namespace std::chrono_literals;

    constexpr int Lamps = 5;
    // The client's link mark, bottom left: its dot when the link is up, and when it is lost.
    constexpr std::uint32_t MarkUp = 0x007828;
    constexpr std::uint32_t MarkLost = 0x961E1E;

    class TRemoteSessionTest : public TVislampFixture {
    protected:
        static void SetUpTestSuite() { Relay = std::make_unique<TTestRelay>(VISLAMP_RELAY_CONFIG); }
        static void TearDownTestSuite() { Relay.reset(); }

        void SetUp() override
        {
            Relay->Start(); // after a case that stopped it
            ASSERT_TRUE(Relay->Running()) << Relay->Log();
        }
        void TearDown() override
        {
            TVislampFixture::TearDown();
            if (HasFailure())
                std::cerr << "client:\n" << FClientRun.Logs() << "relay:\n" << Relay->Log();
        }

        void WriteSettings(const TVislampRun& run, int rate) const
        {
            std::ofstream(run.SettingsBesideExe())
                << "[Pref]\nNum=" << Lamps << "\nRate=" << rate << "\n[Session]\nRelay=" << Relay->WebSocketUrl()
                << "\nRelayAuthority=" << Relay->AuthorityFile() << "\n";
        }

        // The therapist's program with its control window, an invitation made and its code read
        // from the clipboard, where the window's Copy puts it.
        std::string StartTherapistAndInvite(int rate)
        {
            WriteSettings(FRun, rate);
            FTherapist = FRun.Start({"--control", "--language", "en"});
            const auto control = FXvfb.WaitForTopLevel(
                [](const TTopLevel& w) { return w.Viewable && w.Title == "Vislamp control"; }, 10s);
            if (!control)
                return {};
            FControl = control->Geometry;
            // Keys typed before the window has the focus would be lost.
            if (!WaitUntil([&] { return FXvfb.FocusedTopLevel() == control->Id; }, 10s))
                return {};
            FXvfb.TypeKey(XK_i, TModifier::Alt);
            std::optional<std::string> code;
            WaitUntil(
                [&] {
                    FXvfb.TypeKey(XK_c, TModifier::Alt);
                    code = FXvfb.ClipboardText(1s);
                    return code && code->size() == 12;
                },
                10s);
            return code.value_or("");
        }

        pid_t StartClient(const std::string& code)
        {
            WriteSettings(FClientRun, 1);
            const pid_t pid = FClientRun.Start({"--join", code, "--language", "en"});
            EXPECT_TRUE(FClientRun.WaitForMainWindow(pid)) << "the client's bar never showed";
            return pid;
        }

        bool ClientMarkShows(std::uint32_t dot, std::chrono::milliseconds timeout) const
        {
            const TScreenRect corner{0, FClientXvfb.Size().Height - 40, 40, 40};
            return WaitUntil(
                [&] {
                    const TScreenImage image = FClientXvfb.Grab(corner);
                    return std::ranges::find(image.Pixels, dot) != image.Pixels.end();
                },
                timeout);
        }

        std::vector<int> ClientLit() const
        {
            return LitLamps(FClientXvfb.Row(Layout::FiveLampRow().CentreY(), 0, FClientXvfb.Size().Width),
                            Layout::FiveLampRow());
        }

        // The middle line of each view in the control window, top first: rows crossing at
        // least a few of its cells.
        std::vector<int> ViewLines()
        {
            // The window grows when the client's view first shows.
            if (const auto control = FXvfb.WaitForTopLevel(
                    [](const TTopLevel& w) { return w.Viewable && w.Title == "Vislamp control"; }, 1s))
                FControl = control->Geometry;
            std::vector<int> lines;
            int runStart = -1;
            for (int y = FControl.Y; y <= FControl.Y + FControl.Height; ++y) {
                const TScreenImage row =
                    FXvfb.Row(std::min(y, FControl.Y + FControl.Height - 1), FControl.X, FControl.X + FControl.Width);
                const bool cells = y < FControl.Y + FControl.Height
                    && std::ranges::count_if(row.Pixels, [](std::uint32_t p) { return p == BarViewUnlit; }) > 40;
                if (cells && runStart < 0)
                    runStart = y;
                if (!cells && runStart >= 0) {
                    lines.push_back((runStart + y - 1) / 2);
                    runStart = -1;
                }
            }
            return lines;
        }

        // The lamp a view lights, counted from the left; -1 for none; nothing while not drawn.
        std::optional<int> ViewLitLamp(int y) const
        {
            return BarViewLitLamp(FXvfb, y, FControl.X, FControl.X + FControl.Width, Lamps);
        }

        static inline std::unique_ptr<TTestRelay> Relay;
        TXvfb FClientXvfb;
        TVislampRun FClientRun{FClientXvfb};
        pid_t FTherapist = -1;
        TScreenRect FControl;
    };

    TEST_F(TRemoteSessionTest, TheTherapistStartsSpeedsUpAndStopsTheClientAndSeesItsLamp)
    {
        const std::string code = StartTherapistAndInvite(1);
        ASSERT_FALSE(code.empty()) << "no code on the clipboard";
        StartClient(code);
        ASSERT_TRUE(ClientMarkShows(MarkUp, 20s)) << "the client never showed its link up";

        const auto click = std::chrono::steady_clock::now();
        FXvfb.TypeKey(XK_s, TModifier::Control);
        ASSERT_TRUE(WaitUntil([&] { return ClientLit().size() == 1; }, 10s)) << "Start did not reach the client";
        std::printf("therapist's Ctrl+S to the client's first lamp: %lld ms\n",
                    static_cast<long long>(
                        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - click)
                            .count()));

        // The second view is the client's: three steps in turn (half a second each at level 1),
        // each lamp the client lights shown there while the client still lights it.
        std::vector<int> lines;
        ASSERT_TRUE(WaitUntil([&] { return (lines = ViewLines()).size() == 2; }, 10s)) << "no view of the client";
        int previous = -1;
        for (int step = 0; step < 3; ++step) {
            int shown = -1;
            ASSERT_TRUE(WaitUntil(
                [&] {
                    const std::vector<int> lit = ClientLit();
                    if (lit.size() != 1 || lit.front() == previous)
                        return false;
                    shown = lit.front();
                    return ViewLitLamp(lines[1]) == shown && ClientLit() == lit;
                },
                5s))
                << "the view never showed the client's lamp " << shown << "; it shows "
                << ViewLitLamp(lines[1]).value_or(-2);
            previous = shown;
        }

        // Level 10 from the control window: 40 ms a step, the row crossed far within a second
        // where level 1 takes two.
        for (int press = 0; press < 9; ++press)
            FXvfb.TypeKey(XK_Up);
        ASSERT_TRUE(WaitUntil([&] { return ClientLit() == std::vector<int>{0}; }, 10s));
        const auto from = std::chrono::steady_clock::now();
        ASSERT_TRUE(WaitUntil([&] { return ClientLit() == std::vector<int>{Lamps - 1}; }, 10s));
        EXPECT_LT(std::chrono::steady_clock::now() - from, 1500ms) << "the speed did not reach the client";

        FXvfb.TypeKey(XK_s, TModifier::Control);
        EXPECT_TRUE(WaitUntil([&] { return ClientLit().empty(); }, 10s)) << "Stop did not reach the client";
        EXPECT_TRUE(WaitUntil([&] { return ViewLitLamp(lines[1]) == -1; }, 5s)) << "the view still lights a lamp";
    }

    TEST_F(TRemoteSessionTest, JoinWithoutACodeAsksForItInABox)
    {
        const std::string code = StartTherapistAndInvite(1);
        ASSERT_FALSE(code.empty()) << "no code on the clipboard";
        WriteSettings(FClientRun, 1);
        FClientRun.Start({"--join", "--language", "en"});
        const auto box =
            FClientXvfb.WaitForTopLevel([](const TTopLevel& w) { return w.Viewable && w.Title == "Vislamp"; }, 10s);
        ASSERT_TRUE(box) << "no box asks for the code";
        ASSERT_TRUE(WaitUntil([&] { return FClientXvfb.FocusedTopLevel() == box->Id; }, 10s));
        for (const char c : code)
            FClientXvfb.TypeKey(c == '-' ? XK_minus : XK_0 + unsigned(c - '0'));
        FClientXvfb.TypeKey(XK_Return);
        EXPECT_TRUE(ClientMarkShows(MarkUp, 20s)) << "the code typed did not join";
    }

    TEST_F(TRemoteSessionTest, AWrongCodeIsRefusedWithAMessageAndTheClientRunsOn)
    {
        std::string code = StartTherapistAndInvite(1);
        ASSERT_FALSE(code.empty()) << "no code on the clipboard";
        // The room's number right, the secret digits wrong.
        code.back() = code.back() == '0' ? '1' : '0';
        const pid_t client = StartClient(code);
        EXPECT_TRUE(
            WaitUntil([&] { return FClientRun.Logs().find("The code was not accepted") != std::string::npos; }, 20s))
            << "no message for the wrong code";
        EXPECT_TRUE(ClientMarkShows(MarkLost, 5s)) << "the mark does not say so";
        EXPECT_TRUE(FClientRun.Running(client));
        EXPECT_FALSE(FClientRun.WaitForExit(client, 1s).has_value());
    }

    TEST_F(TRemoteSessionTest, ARelayThatCannotBeReachedIsSaidAndTheClientRunsOn)
    {
        // The relay's port, with the relay gone: nothing listens there.
        Relay->Stop();
        const pid_t client = StartClient("0000-000-000");
        EXPECT_TRUE(
            WaitUntil([&] { return FClientRun.Logs().find("The relay cannot be reached") != std::string::npos; }, 30s))
            << "no message for the relay";
        EXPECT_TRUE(ClientMarkShows(MarkLost, 5s)) << "the mark does not say so";
        EXPECT_TRUE(FClientRun.Running(client));
    }

    TEST_F(TRemoteSessionTest, TheClientStopsAtItsEndWhenTheRelayGoesAndTakesTheNextCommandWhenItReturns)
    {
        const std::string code = StartTherapistAndInvite(3);
        ASSERT_FALSE(code.empty()) << "no code on the clipboard";
        StartClient(code);
        ASSERT_TRUE(ClientMarkShows(MarkUp, 20s)) << "the client never showed its link up";
        FXvfb.TypeKey(XK_s, TModifier::Control);
        ASSERT_TRUE(WaitUntil([&] { return ClientLit().size() == 1; }, 10s)) << "Start did not reach the client";

        Relay->Stop();
        // Three seconds without a heartbeat, then the pass under way (1.2 s at level 3) ends.
        const std::vector<std::vector<int>> seen = WatchSweepUntilDark(FClientXvfb, Layout::FiveLampRow(), 20s);
        ASSERT_GE(seen.size(), 2u);
        ASSERT_TRUE(seen.back().empty()) << "the client did not stop without its therapist";
        const std::vector<int> last = seen[seen.size() - 2];
        EXPECT_TRUE(last == std::vector<int>{0} || last == std::vector<int>{Lamps - 1})
            << "it stopped between the ends";
        EXPECT_TRUE(ClientMarkShows(MarkLost, 5s)) << "the mark does not say the link is lost";

        Relay->Start();
        ASSERT_TRUE(Relay->Running()) << Relay->Log();
        ASSERT_TRUE(ClientMarkShows(MarkUp, 30s)) << "the client did not come back by itself";
        // The therapist's bar ran on: Stop, then Start, and the client starts again.
        FXvfb.TypeKey(XK_s, TModifier::Control);
        FXvfb.TypeKey(XK_s, TModifier::Control);
        EXPECT_TRUE(WaitUntil([&] { return ClientLit().size() == 1; }, 10s)) << "the client did not take the command";
    }

} // namespace
} // namespace E2e
