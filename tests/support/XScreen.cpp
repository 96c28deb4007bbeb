/*
 * Finds out what is on the screen: which windows exist, which has the focus and what colours are
 * shown. Window lists come from walking the X window tree and describing each window by its
 * attributes and properties; the waiting methods take such a list anew at each poll until one
 * window matches. Because the program runs on its own, a window may go between being listed and
 * being described, and is then left out. Pixels are read from the root window and turned into one
 * RGB form whatever the screen's own layout.
 */
#include "tests/support/Xvfb.h"

#include <X11/Xlib.h>

#include "tests/support/Wait.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <memory>
#include <tuple>
#include <utility>
#include <stdexcept>

namespace TestSupport {

namespace {

    // Qt writes the UTF-8 _NET_WM_NAME; plain WM_NAME is the fallback.
    std::string WindowTitle(Display* display, Window window)
    {
        XTextProperty property{};
        const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
        // The second attempt covers both a missing property and an empty one; when that fails too,
        // the title is empty.
        if (XGetTextProperty(display, window, &property, netName) == 0 || property.value == nullptr) {
            if (XGetWMName(display, window, &property) == 0 || property.value == nullptr) {
                return {};
            }
        }
        std::string title(reinterpret_cast<const char*>(property.value), property.nitems);
        XFree(property.value);
        return title;
    }

    struct TProperty {
        Atom Type = None; // None when the window has no such property
        std::vector<unsigned long> Values; // of a 32-bit property
    };

    // Reads up to length 32-bit units of a property. The type is filled in even when no values are
    // taken, so a caller can tell a missing property from one that is empty or of another format.
    TProperty ReadProperty(Display* display, Window window, const char* name, Atom type, long length)
    {
        TProperty property;
        int format = 0;
        unsigned long count = 0;
        unsigned long remaining = 0;
        unsigned char* data = nullptr;
        const int status = XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, length, False,
                                              type, &property.Type, &format, &count, &remaining, &data);
        if (status == Success && data != nullptr && format == 32) {
            // Xlib hands out 32-bit items as an array of unsigned long, also where a long has 64
            // bits; reading them as 32-bit integers would give wrong values there.
            const auto* values = reinterpret_cast<const unsigned long*>(data);
            property.Values.assign(values, values + count);
        }
        if (data != nullptr) {
            XFree(data);
        }
        return property;
    }

    pid_t WindowPid(Display* display, Window window)
    {
        const TProperty pid = ReadProperty(display, window, "_NET_WM_PID", XA_CARDINAL, 1);
        // 0 when the window does not state its process, which matches no started program.
        return pid.Values.size() == 1 ? static_cast<pid_t>(pid.Values.front()) : 0;
    }

    // WM_CLASS: the instance name, then the class.
    std::pair<std::string, std::string> WindowClass(Display* display, Window window)
    {
        XClassHint hint{};
        if (XGetClassHint(display, window, &hint) == 0) {
            return {};
        }
        std::pair<std::string, std::string> names{hint.res_name != nullptr ? hint.res_name : "",
                                                  hint.res_class != nullptr ? hint.res_class : ""};
        XFree(hint.res_name);
        XFree(hint.res_class);
        return names;
    }

    bool IsTransient(Display* display, Window window)
    {
        // The hint counts only when it names a window: a property set to None leaves the window an
        // ordinary one.
        Window owner = None;
        return XGetTransientForHint(display, window, &owner) != 0 && owner != None;
    }

    // The position is relative to the parent. For a child of the root that is the place on the
    // screen; for a client inside a frame, CollectClients has to translate it.
    std::optional<TTopLevel> Describe(Display* display, Window window)
    {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, window, &attributes) == 0) {
            return std::nullopt; // gone meanwhile
        }
        TTopLevel topLevel;
        topLevel.Id = window;
        topLevel.Geometry = {attributes.x, attributes.y, attributes.width, attributes.height};
        topLevel.Viewable = attributes.map_state == IsViewable;
        topLevel.Title = WindowTitle(display, window);
        topLevel.Pid = WindowPid(display, window);
        std::tie(topLevel.Instance, topLevel.Class) = WindowClass(display, window);
        topLevel.Transient = IsTransient(display, window);
        return topLevel;
    }

    // A window manager puts WM_STATE on the client windows it manages, not on its frames. A length
    // of 0 fetches no data, as the type alone shows whether the property is there.
    bool HasWmState(Display* display, Window window)
    {
        return ReadProperty(display, window, "WM_STATE", AnyPropertyType, 0).Type != None;
    }

    // The children come in stacking order, the lowest first. A window that has gone or has no
    // children gives an empty list.
    std::vector<Window> Children(Display* display, Window window)
    {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        std::vector<Window> result;
        if (XQueryTree(display, window, &root, &parent, &children, &count) != 0 && children != nullptr) {
            result.assign(children, children + count);
            XFree(children);
        }
        return result;
    }

    // Depth first, so that a frame's client comes where the frame stands in the stacking order.
    void CollectClients(Display* display, Window window, bool framesViewable, std::vector<TTopLevel>& clients)
    {
        for (const Window child : Children(display, window)) {
            auto described = Describe(display, child);
            if (!described) {
                continue;
            }
            // Passed down the tree, so a client counts as viewable only when each window above it
            // was viewable too.
            const bool viewable = framesViewable && described->Viewable;
            // Without the property the window may be a frame, so the search goes on inside it. A
            // client is not searched further, which keeps its own child windows out of the list.
            if (!HasWmState(display, child)) {
                CollectClients(display, child, viewable, clients);
                continue;
            }
            Window ignored = 0;
            // Maps the client's own origin to the root's coordinates. With a frame at (100, 50)
            // and the client at (4, 20) inside it, both without borders, the result is (104, 70).
            XTranslateCoordinates(display, child, DefaultRootWindow(display), 0, 0, &described->Geometry.X,
                                  &described->Geometry.Y, &ignored);
            described->Viewable = viewable;
            clients.push_back(std::move(*described));
        }
    }

    // Calls list again at each poll, so windows that appear or change during the wait are seen. Of
    // several matches the first in the list wins, and it is copied because the list lasts only for
    // that poll.
    template <typename TList>
    std::optional<TTopLevel> WaitForWindow(TList list, const std::function<bool(const TTopLevel&)>& match,
                                           std::chrono::milliseconds timeout)
    {
        std::optional<TTopLevel> found;
        WaitUntil(
            [&] {
                for (const auto& window : list()) {
                    if (match(window)) {
                        found = window;
                        return true;
                    }
                }
                return false;
            },
            timeout);
        return found;
    }

    // Scales each colour channel to 0..255 by its mask, so that screens of different depths give
    // comparable values. For a 16-bit red mask of 0xF800 the shift is 11 and the maximum 31: a
    // pixel of 0x8000 has red 16, and 16 * 255 / 31 gives 131. Channels of 8 bits come through
    // unchanged.
    std::uint32_t ToRgb(XImage* image, unsigned long pixel)
    {
        const auto channel = [pixel](unsigned long mask) {
            if (mask == 0) {
                return 0u;
            }
            const int shift = __builtin_ctzl(mask);
            const unsigned long maximum = mask >> shift;
            return static_cast<std::uint32_t>(((pixel & mask) >> shift) * 255 / maximum);
        };
        return channel(image->red_mask) << 16 | channel(image->green_mask) << 8 | channel(image->blue_mask);
    }

} // namespace

// Describes the direct children of the root, lowest first. Under a window manager that frames its
// windows these include the frames, whose title and pid need not be the program's; ClientWindows()
// looks inside them.
std::vector<TTopLevel> TXvfb::TopLevels() const
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<TTopLevel> result;
    if (XQueryTree(FDisplay, DefaultRootWindow(FDisplay), &root, &parent, &children, &count) == 0) {
        return result;
    }
    for (unsigned int index = 0; index < count; ++index) {
        if (auto topLevel = Describe(FDisplay, children[index])) {
            result.push_back(std::move(*topLevel));
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
    return result;
}

unsigned long TXvfb::FocusedTopLevel() const
{
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(FDisplay, &focus, &revert);
    const Window rootWindow = DefaultRootWindow(FDisplay);
    // None and PointerRoot are special values and not windows, and the root has no parent, so
    // these cases must be settled before the climb.
    if (focus == None || focus == PointerRoot || focus == rootWindow) {
        return 0;
    }
    // The focus may sit on a child: climb to the root's child that holds it.
    while (true) {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(FDisplay, focus, &root, &parent, &children, &count) == 0) {
            return 0; // gone meanwhile
        }
        if (children != nullptr) {
            XFree(children);
        }
        // The result is the root's child, which is the frame when a window manager put one around
        // the client. It can be compared with the Id of an entry from TopLevels().
        if (parent == rootWindow) {
            return focus;
        }
        focus = parent;
    }
}

std::vector<TTopLevel> TXvfb::ClientWindows() const
{
    std::vector<TTopLevel> clients;
    CollectClients(FDisplay, DefaultRootWindow(FDisplay), true, clients);
    // Without a window manager no window has WM_STATE, and the root's children are themselves the
    // program's windows.
    return clients.empty() ? TopLevels() : clients;
}

std::optional<TTopLevel> TXvfb::WaitForTopLevel(const std::function<bool(const TTopLevel&)>& match,
                                                std::chrono::milliseconds timeout) const
{
    return WaitForWindow([this] { return TopLevels(); }, match, timeout);
}

std::optional<TTopLevel> TXvfb::WaitForClientWindow(const std::function<bool(const TTopLevel&)>& match,
                                                    std::chrono::milliseconds timeout) const
{
    return WaitForWindow([this] { return ClientWindows(); }, match, timeout);
}

TScreenImage TXvfb::Grab(TScreenRect area) const
{
    // Taken from the root window, so the image holds what is visible there, including the windows
    // on top. The area must lie within the screen.
    XImage* image = XGetImage(FDisplay, DefaultRootWindow(FDisplay), area.X, area.Y, static_cast<unsigned>(area.Width),
                              static_cast<unsigned>(area.Height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        throw std::runtime_error("XGetImage failed");
    }
    const auto destroy = [](XImage* owned) { XDestroyImage(owned); }; // a macro, not a function
    // Frees the image on every way out, also when growing the result throws.
    std::unique_ptr<XImage, decltype(destroy)> owner(image, destroy);
    TScreenImage result{area, {}};
    result.Pixels.reserve(static_cast<size_t>(area.Width) * static_cast<size_t>(area.Height));
    // Pixels are stored row by row from the top, so the one at column x and row y of the area is
    // at index y * Width + x.
    for (int y = 0; y < area.Height; ++y) {
        for (int x = 0; x < area.Width; ++x) {
            result.Pixels.push_back(ToRgb(image, XGetPixel(image, x, y)));
        }
    }
    return result;
}

std::uint32_t TXvfb::PixelAt(int x, int y) const
{
    // Each call fetches its own image from the server; for neighbouring pixels Row(), Column() or
    // Grab() takes one request and shows them at the same moment.
    return Grab({x, y, 1, 1}).Pixels.front();
}

TScreenImage TXvfb::Row(int y, int left, int right) const
{
    // The right end is not included: from 10 to 14 gives the four pixels 10 to 13, so right must
    // be greater than left.
    return Grab({left, y, right - left, 1});
}

TScreenImage TXvfb::Column(int x, int top, int bottom) const
{
    // As in Row(), the far end is left out: bottom is the first line below the strip.
    return Grab({x, top, 1, bottom - top});
}

} // namespace TestSupport
