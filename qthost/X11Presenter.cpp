#include "qthost/X11Presenter.h"

#include "qthost/X11Display.h"

#include <sys/mman.h>
#include <unistd.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

using X11::TReplyPtr;

// The server must take our words as they are: 24 bits of colour in 32-bit little-endian
// pixels, red in the top byte.
bool TakesSurfacePixels(xcb_connection_t* connection, xcb_window_t window, std::uint8_t& depth, xcb_window_t& root)
{
    depth = X11::RgbDepth(connection, window, &root);
    const xcb_setup_t* setup = xcb_get_setup(connection);
    if (depth == 0 || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return false;
    bool words = false;
    for (auto format = xcb_setup_pixmap_formats_iterator(setup); format.rem > 0; xcb_format_next(&format))
        if (format.data->depth == depth)
            words = format.data->bits_per_pixel == 32;
    return words;
}

// _NET_WM_CM_S and the number of the window's screen.
xcb_atom_t CompositorSelection(xcb_connection_t* connection, xcb_window_t root)
{
    int number = 0;
    for (auto screen = xcb_setup_roots_iterator(xcb_get_setup(connection)); screen.rem > 0; xcb_screen_next(&screen)) {
        if (screen.data->root == root)
            break;
        ++number;
    }
    const std::string name = "_NET_WM_CM_S" + std::to_string(number);
    const TReplyPtr<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::uint16_t(name.size()), name.data()), nullptr));
    return atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
}

} // namespace

std::unique_ptr<TX11Presenter> TX11Presenter::Create(std::uintptr_t window, TSize size)
{
    xcb_connection_t* connection = X11::QtConnection();
    if (connection == nullptr || size.Width <= 0 || size.Height <= 0)
        return nullptr;
    std::unique_ptr<TX11Presenter> presenter(new TX11Presenter);
    presenter->FConnection = connection;
    presenter->FWindow = std::uint32_t(window);
    xcb_window_t root = 0;
    if (!TakesSurfacePixels(connection, presenter->FWindow, presenter->FDepth, root) || !presenter->Attach(size))
        return nullptr;
    presenter->FCompositorSelection = CompositorSelection(connection, root);
    presenter->FollowCompositor();
    return presenter;
}

// A compositing manager owns this selection of its screen while it runs (and may start or stop
// while the window is shown): asked about once a second, the answer taken when it has come, so
// that presenting never waits for the server.
void TX11Presenter::FollowCompositor()
{
    if (FCompositorSelection == XCB_ATOM_NONE)
        return;
    if (FCompositorQuestion) {
        void* reply = nullptr;
        xcb_generic_error_t* error = nullptr;
        if (xcb_poll_for_reply(FConnection, *FCompositorQuestion, &reply, &error) == 0)
            return;
        FCompositorQuestion.reset();
        const TReplyPtr<xcb_get_selection_owner_reply_t> owner(static_cast<xcb_get_selection_owner_reply_t*>(reply));
        std::free(error);
        if (owner)
            FComposited = owner->owner != XCB_NONE;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now < FNextCompositorQuestion)
        return;
    FNextCompositorQuestion = now + std::chrono::seconds(1);
    FCompositorQuestion = xcb_get_selection_owner(FConnection, FCompositorSelection).sequence;
}

// Shared through a file descriptor (MIT-SHM 1.2), so the memory has no name any other process
// could attach to, and it goes away with the last of us and the server.
bool TX11Presenter::Attach(TSize size)
{
    const TReplyPtr<xcb_shm_query_version_reply_t> version(
        xcb_shm_query_version_reply(FConnection, xcb_shm_query_version(FConnection), nullptr));
    if (!version || (version->major_version == 1 && version->minor_version < 2))
        return false;
    const std::size_t count = std::size_t(size.Width) * std::size_t(size.Height);
    const std::size_t bytes = count * sizeof(std::uint32_t);
    const int fd = memfd_create("vislamp-screen", MFD_CLOEXEC);
    if (fd < 0)
        return false;
    // Populated at once: one call instead of a page fault for every 4 KB of the first frame.
    void* memory = ftruncate(fd, off_t(bytes)) == 0
        ? mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, fd, 0)
        : MAP_FAILED;
    if (memory == MAP_FAILED) {
        close(fd);
        return false;
    }
    FPixels = static_cast<std::uint32_t*>(memory);
    FPixelCount = count;
    FSize = size;
    // The server only ever reads it; the request takes the descriptor over.
    FSegment = xcb_generate_id(FConnection);
    const TReplyPtr<xcb_generic_error_t> error(
        xcb_request_check(FConnection, xcb_shm_attach_fd_checked(FConnection, FSegment, fd, 1)));
    if (error) {
        FSegment = 0;
        return false;
    }
    FContext = xcb_generate_id(FConnection);
    const std::uint32_t values[] = {0x000000, 0}; // black, no exposure events for our puts
    xcb_create_gc(FConnection, FContext, FWindow, XCB_GC_FOREGROUND | XCB_GC_GRAPHICS_EXPOSURES, values);
    return true;
}

TX11Presenter::~TX11Presenter()
{
    if (FCompositorQuestion)
        xcb_discard_reply(FConnection, *FCompositorQuestion);
    if (FContext != 0)
        xcb_free_gc(FConnection, FContext);
    if (FSegment != 0)
        xcb_shm_detach(FConnection, FSegment);
    if (FConnection != nullptr)
        xcb_flush(FConnection);
    if (FPixels != nullptr)
        munmap(FPixels, FPixelCount * sizeof(std::uint32_t));
}

void TX11Presenter::Present(const TRect& rect)
{
    const TRect shown = rect.Intersected({0, 0, FSize.Width, FSize.Height});
    if (shown.IsEmpty())
        return FillBlack(rect);
    xcb_shm_put_image(FConnection, FWindow, FContext, std::uint16_t(FSize.Width), std::uint16_t(FSize.Height),
                      std::int16_t(shown.Left), std::int16_t(shown.Top), std::uint16_t(shown.Width()),
                      std::uint16_t(shown.Height()), std::int16_t(shown.Left), std::int16_t(shown.Top), FDepth,
                      XCB_IMAGE_FORMAT_Z_PIXMAP, 0, FSegment, 0);
    if (shown == rect)
        return;
    // Beyond the surface (a window the system made larger than the screen it was sized for).
    FillBlack({rect.Left, rect.Top, rect.Right, shown.Top});
    FillBlack({rect.Left, shown.Bottom, rect.Right, rect.Bottom});
    FillBlack({rect.Left, shown.Top, shown.Left, shown.Bottom});
    FillBlack({shown.Right, shown.Top, rect.Right, shown.Bottom});
}

namespace {

std::int64_t Area(const TRect& rect)
{
    return std::int64_t(rect.Width()) * rect.Height();
}

// Side by side on the same rows, so that one put of their bounds costs little more than their
// own pixels (a long row's neighbouring cells); a short row's cells sit a wide gap apart, and
// the gap would be sent, and recomposited, at every step.
bool SideBySide(const TRect& band, const TRect& rect)
{
    return rect.Top < band.Bottom && band.Top < rect.Bottom
        && Area(band.United(rect)) * 2 <= (Area(band) + Area(rect)) * 3;
}

} // namespace

// A compositing manager may copy the window between two puts: a step's dark cell and lit cell
// would then reach the screen in different frames, with no lamp or two lamps lit between
// them. One put is one request, copied whole before the compositor sees the damage.
// Under a compositing manager the puts also span the window's whole rows: mutter redraws only
// the areas that damage names, and under load, as another window maps, it leaves such an area
// undrawn now and then while its copy of the window is right; a lamp the sweep had left stayed
// lit on the screen for seconds, until the sweep passed it again. Whole rows repaint the bar
// from end to end at every step, so whatever it missed is drawn at the next one.
void TX11Presenter::PresentTogether(std::span<const TRect> rects)
{
    FollowCompositor();
    FBands.clear();
    for (const TRect& rect : rects) {
        if (rect.IsEmpty())
            continue;
        FBands.push_back(FComposited
                             ? TRect{std::min(0, rect.Left), rect.Top, std::max(FSize.Width, rect.Right), rect.Bottom}
                             : rect);
    }
    std::ranges::sort(FBands, {}, &TRect::Top);
    std::optional<TRect> band;
    for (const TRect& rect : FBands) {
        if (band && SideBySide(*band, rect)) {
            band = band->United(rect);
            continue;
        }
        if (band)
            Present(*band);
        band = rect;
    }
    if (band)
        Present(*band);
}

void TX11Presenter::FillBlack(const TRect& rect)
{
    if (rect.IsEmpty())
        return;
    const xcb_rectangle_t area{std::int16_t(rect.Left), std::int16_t(rect.Top), std::uint16_t(rect.Width()),
                               std::uint16_t(rect.Height())};
    xcb_poly_fill_rectangle(FConnection, FWindow, FContext, 1, &area);
}

void TX11Presenter::Flush()
{
    xcb_flush(FConnection);
}
