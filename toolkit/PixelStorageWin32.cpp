#include "toolkit/PixelStorage.h"

#include <cstdlib>
#include <new>

#include <windows.h>

// Full-screen rasters come straight from VirtualAlloc: zeroed, page-aligned, and given
// back to the system whole when freed; small ones from the ordinary heap, zeroed.
namespace {

constexpr std::size_t LargeBytes = std::size_t(1) << 20;

} // namespace

void* AllocatePixelStorage(std::size_t bytes)
{
    if (bytes < LargeBytes) {
        void* storage = std::calloc(bytes > 0 ? bytes : 1, 1);
        if (storage == nullptr)
            throw std::bad_alloc();
        return storage;
    }
    void* storage = VirtualAlloc(nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (storage == nullptr)
        throw std::bad_alloc();
    return storage;
}

void FreePixelStorage(void* storage, std::size_t bytes)
{
    if (bytes < LargeBytes)
        std::free(storage);
    else if (storage != nullptr)
        VirtualFree(storage, 0, MEM_RELEASE);
}
