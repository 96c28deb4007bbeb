/*
 * Reads one row of the root window, through a shared memory segment if one could be set up and by
 * XGetImage otherwise. The constructor decides: FShared is set only once the server has been asked
 * to attach, and an empty FShared is what marks the slower path. Read tries the shared path first
 * and falls back for that call if it fails, so callers see the same pixel format either way.
 */
#include "RowReader.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <stdexcept>

namespace Bench {

struct TRowReader::TShared {
    XShmSegmentInfo Segment{};
    XImage* Image = nullptr;
};

TRowReader::TRowReader(const TestSupport::TXvfb& display, int y)
    : FDisplay(display), FY(y), FWidth(display.Size().Width), FCopy(std::size_t(FWidth))
{
    Display* connection = display.Connection();
    if (XShmQueryExtension(connection) == 0)
        return;
    auto shared = std::make_unique<TShared>();
    shared->Image = XShmCreateImage(connection, DefaultVisual(connection, 0), 24, ZPixmap, nullptr, &shared->Segment,
                                    unsigned(FWidth), 1);
    // Read hands out the segment as an array of 32-bit pixels, so another pixel size must take the
    // XGetImage path.
    if (shared->Image == nullptr || shared->Image->bits_per_pixel != 32)
        return;
    shared->Segment.shmid = shmget(IPC_PRIVATE, std::size_t(shared->Image->bytes_per_line), IPC_CREAT | 0600);
    shared->Segment.shmaddr = shared->Image->data = static_cast<char*>(shmat(shared->Segment.shmid, nullptr, 0));
    shared->Segment.readOnly = False;
    // Marked for removal now, so it goes away with the last detach whatever happens.
    shmctl(shared->Segment.shmid, IPC_RMID, nullptr);
    if (XShmAttach(connection, &shared->Segment) != 0) {
        XSync(connection, False);
        FShared = std::move(shared);
    }
}

TRowReader::~TRowReader()
{
    if (!FShared)
        return;
    XShmDetach(FDisplay.Connection(), &FShared->Segment);
    // Waits until the server has handled the detach before this side lets go of the memory.
    XSync(FDisplay.Connection(), False);
    shmdt(FShared->Segment.shmaddr);
    // XDestroyImage frees the data pointer, which here is shared memory and not from malloc.
    FShared->Image->data = nullptr;
    XDestroyImage(FShared->Image);
}

const std::uint32_t* TRowReader::Read()
{
    Display* connection = FDisplay.Connection();
    const Window root = DefaultRootWindow(connection);
    if (FShared && XShmGetImage(connection, root, FShared->Image, 0, FY, AllPlanes) != 0)
        return reinterpret_cast<const std::uint32_t*>(FShared->Image->data);
    XImage* image = XGetImage(connection, root, 0, FY, unsigned(FWidth), 1, AllPlanes, ZPixmap);
    if (image == nullptr)
        throw std::runtime_error("XGetImage failed");
    // Copied out because the image is destroyed before the return; FCopy keeps the pixels valid
    // until the next Read.
    for (int x = 0; x < FWidth; ++x)
        FCopy[std::size_t(x)] = std::uint32_t(XGetPixel(image, x, 0));
    XDestroyImage(image);
    return FCopy.data();
}

} // namespace Bench
