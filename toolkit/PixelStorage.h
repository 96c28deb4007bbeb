#pragma once

// Storage for bitmap pixels. A full-screen bitmap is 8 MB; backed by 4 KB pages it costs a
// page fault per 4 KB when first written, which on a virtual machine is most of the time to
// the first frame, so a platform may back large rasters with huge pages where it offers them.
// One implementation per platform (PixelStoragePosix.cpp, ...Win32.cpp).

#include <cstddef>

// Zero-filled, by the system where it can be (pages nothing has written to cost no memory).
void* AllocatePixelStorage(std::size_t bytes);
void FreePixelStorage(void* storage, std::size_t bytes);
