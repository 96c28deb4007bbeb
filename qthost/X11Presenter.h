#pragma once

#include "toolkit/Geometry.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

struct xcb_connection_t;

// Shows the window's screen surface on an X11 display straight from memory the X server
// shares (MIT-SHM). The surface is that memory, so the window needs no backing store of its
// own, and a step's changed cells reach the server as one request each, with no reply
// awaited: the server copies from the memory when it handles the request, so whatever the
// window writes later is sent again with the rectangle it changed, and what stands on the
// screen ends up as the surface.
class TX11Presenter {
public:
    // Empty where the display is not X11, where the server cannot share memory with this
    // process (a remote display, no MIT-SHM), or where the window's pixels are not 24-bit
    // 0x00RRGGBB words as the surface's are: the caller then shows the surface another way.
    static std::unique_ptr<TX11Presenter> Create(std::uintptr_t window, TSize size);
    ~TX11Presenter();
    TX11Presenter(const TX11Presenter&) = delete;
    TX11Presenter& operator=(const TX11Presenter&) = delete;

    std::span<std::uint32_t> Pixels() const { return {FPixels, FPixelCount}; }
    TSize Size() const { return FSize; }
    // Queues rect of the surface for the screen; parts outside the surface are shown black.
    void Present(const TRect& rect);
    // Queues what changed together so that it reaches the screen together: rectangles side by
    // side on the same rows (the cell a step darkened and the one it lit, on a long row) go as
    // one put of their bounds; the others as puts of their own, sent with them. Under a
    // compositing manager each put spans the window's whole rows.
    void PresentTogether(std::span<const TRect> rects);
    // Sends what was queued.
    void Flush();

private:
    TX11Presenter() = default;
    bool Attach(TSize size);
    void FillBlack(const TRect& rect);
    void FollowCompositor();

    xcb_connection_t* FConnection = nullptr;
    std::uint32_t FWindow = 0;
    std::uint32_t FContext = 0;
    std::uint32_t FSegment = 0;
    std::uint8_t FDepth = 0;
    TSize FSize;
    std::uint32_t* FPixels = nullptr;
    std::size_t FPixelCount = 0;
    std::vector<TRect> FBands; // reused, so that presenting allocates nothing
    std::uint32_t FCompositorSelection = 0;
    std::optional<unsigned> FCompositorQuestion; // the request's sequence number while unanswered
    std::chrono::steady_clock::time_point FNextCompositorQuestion;
    bool FComposited = false;
};
