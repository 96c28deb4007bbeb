// Command latency of a remote session on loopback: from the therapist's Ctrl+S in the control
// window to the first lamp the client's screen shows, through a local relay (nats-server,
// secure WebSocket). Each program on its own Xvfb; the client's row read through MIT-SHM.
//   bench_remote_latency [samples]   (default 60)
#include "RowReader.h"
#include "Stats.h"

#include "tests/support/Layout.h"
#include "tests/support/Pixels.h"
#include "tests/support/TestRelay.h"
#include "tests/support/VislampRun.h"
#include "tests/support/Wait.h"

#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>

using namespace TestSupport;
using namespace std::chrono_literals;

namespace {

using TClock = std::chrono::steady_clock;

// Must run before the program starts. The temporary stream is closed at the end of the statement,
// so the file is complete when this returns.
void WriteSettings(const TVislampRun& run, const TTestRelay& relay)
{
    std::ofstream(run.SettingsBesideExe()) << "[Pref]\nNum=5\nRate=10\n[Session]\nRelay=" << relay.WebSocketUrl()
                                           << "\nRelayAuthority=" << relay.AuthorityFile() << "\n";
}

// The therapist's invitation, its code read from the clipboard.
std::string Invite(const TXvfb& screen)
{
    const auto control =
        screen.WaitForTopLevel([](const TTopLevel& w) { return w.Viewable && w.Title == "Vislamp control"; }, 10s);
    // Typed keys go to the window with the focus, so a visible window is not enough.
    if (!control || !WaitUntil([&] { return screen.FocusedTopLevel() == control->Id; }, 10s))
        throw std::runtime_error("no control window with the focus");
    screen.TypeKey(XK_i, TModifier::Alt);
    std::optional<std::string> code;
    // The copy key is sent again on each try, because the code may not be ready when the first one
    // arrives. A clipboard text of another length than 12 counts as not yet there.
    WaitUntil(
        [&] {
            screen.TypeKey(XK_c, TModifier::Alt);
            return (code = screen.ClipboardText(1s)) && code->size() == 12;
        },
        10s);
    if (!code || code->size() != 12)
        throw std::runtime_error("no code on the clipboard");
    return *code;
}

// Wraps the one row just read as an image one pixel high, placed at the lamps' centre line so that
// LitLamps finds the lamps at their screen positions.
bool AnyLit(Bench::TRowReader& row, const Layout::TLampRow& lamps, int width)
{
    const std::uint32_t* pixels = row.Read();
    TScreenImage image{{0, lamps.CentreY(), width, 1}, {pixels, pixels + width}};
    // The top byte of a pixel is undefined; clearing it lets colours compare as plain RRGGBB, so
    // 0xFF007828 becomes 0x007828.
    for (std::uint32_t& pixel : image.Pixels)
        pixel &= 0xFFFFFF;
    return !LitLamps(image, lamps).empty();
}

} // namespace

// Sets up the relay, two screens and two programs, joins the client to the therapist's session,
// then times repeated starts. The therapist goes first because the client needs its invitation
// code on the command line.
int main(int argc, char** argv)
{
    const int samples = argc > 1 ? std::stoi(argv[1]) : 60;
    TTestRelay relay(VISLAMP_RELAY_CONFIG);
    TXvfb therapistScreen;
    TXvfb clientScreen;
    TVislampRun therapist(therapistScreen);
    TVislampRun client(clientScreen);
    WriteSettings(therapist, relay);
    WriteSettings(client, relay);
    therapist.Start({"--control", "--language", "en"});
    const std::string code = Invite(therapistScreen);
    client.Start({"--join", code, "--language", "en"});
    // Joined: the client's link mark shows its green dot in the bottom-left corner.
    const TScreenRect corner{0, clientScreen.Size().Height - 40, 40, 40};
    if (!WaitUntil([&] { return std::ranges::count(clientScreen.Grab(corner).Pixels, 0x007828u) > 0; }, 30s))
        throw std::runtime_error("the client did not join");

    const Layout::TLampRow lamps = Layout::FiveLampRow();
    const int width = clientScreen.Size().Width;
    // Reads a single row through the lamps' centres, which keeps each poll short; the time a poll
    // takes adds to the measured latency.
    Bench::TRowReader row(clientScreen, lamps.CentreY());
    std::vector<double> latencies;
    for (int k = 0; k < samples; ++k) {
        // Taken before the key is sent, so the cost of sending it is part of the sample, as is the
        // delay until the poll that sees the lamp.
        const auto pressed = TClock::now();
        therapistScreen.TypeKey(XK_s, TModifier::Control);
        if (!WaitUntil([&] { return AnyLit(row, lamps, width); }, 10s))
            throw std::runtime_error("the client did not start (command " + std::to_string(k) + ")");
        latencies.push_back(std::chrono::duration<double, std::milli>(TClock::now() - pressed).count());
        // The same key stops the sweep. Waiting until the row is dark keeps a lamp of this sample
        // from being taken for the start of the next one.
        therapistScreen.TypeKey(XK_s, TModifier::Control);
        if (!WaitUntil([&] { return !AnyLit(row, lamps, width); }, 10s))
            throw std::runtime_error("the client did not stop");
    }
    std::printf("remote command latency (therapist's Ctrl+S to the client's first lamp on screen, loopback relay, "
                "%d samples%s): p50 %.1f ms, p99 %.1f ms, largest %.1f ms\n",
                samples, row.UsesSharedMemory() ? ", MIT-SHM" : "", Bench::Percentile(latencies, 0.5),
                Bench::Percentile(latencies, 0.99), Bench::Largest(latencies));
    return 0;
}
