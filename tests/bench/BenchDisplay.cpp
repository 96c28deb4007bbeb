/*
 * Starts an X server as a child process, learns its display number through a pipe and does
 * everything else over one Xlib connection. Events wait on that connection until PollEvents or
 * TakeDamage drains them, so a newly mapped window or a drawn rectangle is seen only after such a
 * call. Damage is collected only once WatchDamage has named a window. The row reader borrows the
 * display's connection and has to be destroyed before the display is.
 */
#include "BenchDisplay.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>

#include "Process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <stdexcept>
#include <utility>

namespace Bench {

namespace {

    // Windows come and go under our feet (Qt's helpers, a program being stopped).
    int IgnoreXError(Display*, XErrorEvent*) { return 0; }

    // Collects text up to the newline, because the number may arrive in pieces, such as "9" and
    // then "9\n". The ten seconds bound each wait, not the whole read. On a timeout the result is
    // whatever came so far, empty if nothing did.
    std::string ReadDisplayNumber(int readEnd)
    {
        std::string text;
        pollfd watch{readEnd, POLLIN, 0};
        while (text.find('\n') == std::string::npos && poll(&watch, 1, 10'000) > 0) {
            char chunk[32];
            const ssize_t count = read(readEnd, chunk, sizeof chunk);
            // Zero is end of file: every write end is closed, so the server is gone and no more
            // text can come.
            if (count <= 0)
                break;
            text.append(chunk, std::size_t(count));
        }
        return text;
    }

    void SendKey(Display* display, unsigned long keySym, bool down)
    {
        // Only the key itself is looked up. No Shift is added for a symbol that needs it.
        const KeyCode code = XKeysymToKeycode(display, keySym);
        if (code == 0)
            throw std::runtime_error("no key code for key symbol " + std::to_string(keySym));
        XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
    }

} // namespace

TBenchDisplay::TBenchDisplay(int width, int height)
    : FWidth(width), FHeight(height)
{
    // Xlib's own handler would end the process on the first failed request. The setting is
    // process-wide, so it covers every connection.
    XSetErrorHandler(IgnoreXError);
    StartServer();
    // On the root window this mask reports the mapping of its direct children, which are the
    // top-level windows.
    XSelectInput(FDisplay, DefaultRootWindow(FDisplay), SubstructureNotifyMask);
    int errorBase = 0;
    if (XDamageQueryExtension(FDisplay, &FDamageEventBase, &errorBase) == 0)
        FDamageEventBase = -1;
}

TBenchDisplay::~TBenchDisplay()
{
    // The connection goes first: Xlib exits the process when it finds the server gone from under
    // an open connection.
    if (FDisplay != nullptr)
        XCloseDisplay(FDisplay);
    if (FServerPid > 0)
        StopChild(FServerPid);
}

std::string TBenchDisplay::Name() const
{
    // Appended rather than ":" + number, which trips a false -Wrestrict in GCC 12.
    std::string name = ":";
    name += std::to_string(FDisplayNumber);
    return name;
}

// A white root window, so that black on the screen is the program's doing.
void TBenchDisplay::StartServer()
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    TChildLaunch launch;
    // With -displayfd the server picks a free display number itself and writes it to the pipe, so
    // parallel runs do not collide.
    launch.Arguments = {"Xvfb", "-displayfd", std::to_string(ends[1]), "-screen", "0",
                        std::to_string(FWidth) + "x" + std::to_string(FHeight) + "x24",
                        "-nolisten", "tcp", "-noreset", "-wr"};
    launch.Environment = InheritedEnvironment();
    launch.InheritedFd = ends[1];
    FServerPid = SpawnChild(launch);
    // While this copy stayed open, a server that died early would cause a full timeout instead of
    // an end of file.
    close(ends[1]);
    const std::string number = ReadDisplayNumber(ends[0]);
    close(ends[0]);
    if (number.empty())
        throw std::runtime_error("Xvfb did not report a display number (is the xvfb package installed?)");
    // std::stoi stops at the newline, so "99\n" gives 99.
    FDisplayNumber = std::stoi(number);
    FDisplay = XOpenDisplay(Name().c_str());
    if (FDisplay == nullptr)
        throw std::runtime_error("cannot open display " + Name());
}

void TBenchDisplay::MovePointer(int x, int y) const
{
    XTestFakeMotionEvent(FDisplay, DefaultScreen(FDisplay), x, y, CurrentTime);
    // Waits until the server has processed the request, so the motion is not left in Xlib's output
    // buffer.
    XSync(FDisplay, False);
}

void TBenchDisplay::TypeKey(unsigned long keySym, TModifier modifier) const
{
    // Control goes down before the key and up after it, so both key events carry the modifier.
    if (modifier == TModifier::Control)
        SendKey(FDisplay, XK_Control_L, true);
    SendKey(FDisplay, keySym, true);
    SendKey(FDisplay, keySym, false);
    if (modifier == TModifier::Control)
        SendKey(FDisplay, XK_Control_L, false);
    XSync(FDisplay, False);
}

std::uint32_t TBenchDisplay::PixelAt(int x, int y) const
{
    XImage* image = XGetImage(FDisplay, DefaultRootWindow(FDisplay), x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr)
        throw std::runtime_error("XGetImage failed");
    // The mask drops the unused top byte: 0xFF102030 becomes 0x102030.
    const auto pixel = std::uint32_t(XGetPixel(image, 0, 0) & 0xFFFFFF);
    XDestroyImage(image);
    return pixel;
}

void TBenchDisplay::PollEvents()
{
    // XPending also reads what has arrived on the socket, and XNextEvent cannot block while the
    // count is above zero.
    while (XPending(FDisplay) > 0) {
        XEvent event;
        XNextEvent(FDisplay, &event);
        HandleEvent(&event);
    }
}

void TBenchDisplay::HandleEvent(const void* raw)
{
    const auto& event = *static_cast<const XEvent*>(raw);
    if (event.type == MapNotify) {
        // The window may already be destroyed when its event is read. The query then returns 0 and
        // the window is passed over.
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(FDisplay, event.xmap.window, &attributes) != 0 && attributes.width > 1)
            FMappedWindow = event.xmap.window;
    } else if (FDamageEventBase >= 0 && event.type == FDamageEventBase + XDamageNotify) {
        const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
        FDamage.push_back({damage.timestamp, damage.area.x, damage.area.y, damage.area.width, damage.area.height});
    }
}

void TBenchDisplay::WatchDamage(unsigned long window)
{
    if (FDamageEventBase < 0)
        throw std::runtime_error("the X server has no DAMAGE extension");
    // At the raw level the server reports each drawing operation without waiting for earlier
    // damage to be subtracted.
    FDamageHandle = XDamageCreate(FDisplay, window, XDamageReportRawRectangles);
    XSync(FDisplay, False);
}

std::vector<TDamage> TBenchDisplay::TakeDamage()
{
    PollEvents();
    // Leaves an empty list behind, so each rectangle is handed out once.
    return std::exchange(FDamage, {});
}

// The image keeps a pointer to Segment, so both sit in one heap block whose address survives the
// move into FShared.
struct TRowReader::TShared {
    XShmSegmentInfo Segment{};
    XImage* Image = nullptr;
};

// Each early return leaves FShared null, which is what sends Read to XGetImage.
TRowReader::TRowReader(const TBenchDisplay& display, int y)
    : FDisplay(display), FY(y), FCopy(std::size_t(display.Width()))
{
    Display* connection = display.Connection();
    if (XShmQueryExtension(connection) == 0)
        return;
    auto shared = std::make_unique<TShared>();
    shared->Image = XShmCreateImage(connection, DefaultVisual(connection, 0), 24, ZPixmap, nullptr,
                                    &shared->Segment, unsigned(display.Width()), 1);
    // Read hands the row out as 32-bit values, so another pixel size cannot use the shared path.
    if (shared->Image == nullptr || shared->Image->bits_per_pixel != 32)
        return;
    shared->Segment.shmid = shmget(IPC_PRIVATE, std::size_t(shared->Image->bytes_per_line), IPC_CREAT | 0600);
    shared->Segment.shmaddr = shared->Image->data = static_cast<char*>(shmat(shared->Segment.shmid, nullptr, 0));
    shared->Segment.readOnly = False;
    // Marked for removal now, so it goes away with the last detach whatever happens.
    shmctl(shared->Segment.shmid, IPC_RMID, nullptr);
    if (XShmAttach(connection, &shared->Segment) != 0) {
        // The attach request is only queued until this round trip makes the server carry it out.
        XSync(connection, False);
        FShared = std::move(shared);
    }
}

TRowReader::~TRowReader()
{
    if (!FShared)
        return;
    // The server lets go of the segment first, and the sync makes sure of it before the memory is
    // unmapped here.
    XShmDetach(FDisplay.Connection(), &FShared->Segment);
    XSync(FDisplay.Connection(), False);
    shmdt(FShared->Segment.shmaddr);
    FShared->Image->data = nullptr;
    XDestroyImage(FShared->Image);
}

const std::uint32_t* TRowReader::Read()
{
    Display* connection = FDisplay.Connection();
    const Window root = DefaultRootWindow(connection);
    // A failed shared read falls through to the copy for this call only; the next call tries
    // shared memory again.
    if (FShared && XShmGetImage(connection, root, FShared->Image, 0, FY, AllPlanes) != 0)
        return reinterpret_cast<const std::uint32_t*>(FShared->Image->data);
    XImage* image = XGetImage(connection, root, 0, FY, unsigned(FDisplay.Width()), 1, AllPlanes, ZPixmap);
    if (image == nullptr)
        throw std::runtime_error("XGetImage failed");
    // XGetPixel allows for the image's byte order and pixel size, which a plain cast would not.
    for (int x = 0; x < FDisplay.Width(); ++x)
        FCopy[std::size_t(x)] = std::uint32_t(XGetPixel(image, x, 0));
    XDestroyImage(image);
    return FCopy.data();
}

} // namespace Bench
