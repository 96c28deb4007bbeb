// Saves what an X display shows as a PNG: xshot OUTPUT.png [x y width height]
// The demo and the benchmarks use it, so no image package is needed to look at the program.
#include "tools/artgen/PngWriter.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <exception>

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 6) {
        std::fprintf(stderr, "usage: xshot OUTPUT.png [x y width height]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "xshot: cannot open the display\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, root, &attributes);
    int x = 0, y = 0, width = attributes.width, height = attributes.height;
    if (argc == 6) {
        x = std::atoi(argv[2]);
        y = std::atoi(argv[3]);
        width = std::atoi(argv[4]);
        height = std::atoi(argv[5]);
    }
    XImage* grab = XGetImage(display, root, x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!grab) {
        std::fprintf(stderr, "xshot: the display refused the grab\n");
        return 1;
    }
    TImage image{width, height, {}};
    image.Pixels.reserve(std::size_t(width) * std::size_t(height));
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            image.Pixels.push_back(0xFF000000u | (std::uint32_t(XGetPixel(grab, column, row)) & 0xFFFFFFu));
    XDestroyImage(grab);
    XCloseDisplay(display);
    try {
        WritePng(image, argv[1]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "xshot: %s\n", error.what());
        return 1;
    }
    return 0;
}
