/*
 * Reads the clipboard as another X client would. A window made for the purpose asks the
 * selection's owner for UTF-8 text, the owner writes it into a property of that window, and a
 * SelectionNotify event says that it is done. The window is destroyed whether or not an answer
 * came.
 */
#include "tests/support/Wait.h"
#include "tests/support/Xvfb.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace TestSupport {

namespace {

    // The converted text, once the owner has answered into the window's property.
    std::optional<std::string> ReadProperty(Display* display, Window window, Atom property)
    {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        // The length counts 32-bit units, so 1 << 16 allows 262144 bytes. True deletes the
        // property once it has been read to the end.
        if (XGetWindowProperty(display, window, property, 0, 1 << 16, True, AnyPropertyType, &type, &format, &items,
                               &after, &data)
                != Success
            || data == nullptr)
            return std::nullopt;
        std::string text(reinterpret_cast<const char*>(data), items);
        XFree(data);
        // Text comes in 8-bit items; with another format the item count would not be a byte count.
        return format == 8 ? std::optional<std::string>(text) : std::nullopt;
    }

} // namespace

std::optional<std::string> TXvfb::ClipboardText(std::chrono::milliseconds timeout) const
{
    Display* display = FDisplay;
    // Never mapped: it exists only to receive the property and the event.
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    const Atom property = XInternAtom(display, "VISLAMP_TEST_CLIPBOARD", False);
    XConvertSelection(display, clipboard, XInternAtom(display, "UTF8_STRING", False), property, window, CurrentTime);
    XFlush(display);
    std::optional<std::string> text;
    bool answered = false;
    WaitUntil(
        [&] {
            XEvent event;
            if (XCheckTypedWindowEvent(display, window, SelectionNotify, &event)) {
                answered = true;
                // None means that there is no owner or that it refused the conversion. This also
                // counts as an answer, so the wait ends at once and the result is empty.
                if (event.xselection.property != None)
                    text = ReadProperty(display, window, property);
            }
            return answered;
        },
        timeout);
    XDestroyWindow(display, window);
    XSync(display, False);
    return text;
}

} // namespace TestSupport
