#include "toolkit/PixelStorage.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#include <sys/mman.h>

namespace {

constexpr std::size_t HugePageBytes = std::size_t(2) << 20;

std::size_t RoundedToHugePages(std::size_t bytes)
{
    return (bytes + HugePageBytes - 1) / HugePageBytes * HugePageBytes;
}

} // namespace

// Full-screen rasters come straight from the kernel: zeroed without being written, so a page
// stays unallocated until drawn on, and aligned to huge pages, which spare a fault per 4 KB.
void* AllocatePixelStorage(std::size_t bytes)
{
    if (bytes < HugePageBytes) {
        void* storage = std::calloc(bytes > 0 ? bytes : 1, 1);
        if (storage == nullptr)
            throw std::bad_alloc();
        return storage;
    }
    const std::size_t rounded = RoundedToHugePages(bytes);
    const std::size_t mapped = rounded + HugePageBytes;
    void* region = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (region == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(region);
    const std::uintptr_t aligned = (start + HugePageBytes - 1) & ~(HugePageBytes - 1);
    if (aligned > start)
        munmap(region, aligned - start);
    if (start + mapped > aligned + rounded)
        munmap(reinterpret_cast<void*>(aligned + rounded), start + mapped - (aligned + rounded));
    auto* storage = reinterpret_cast<void*>(aligned);
#if defined(MADV_HUGEPAGE)
    // Only a hint: where the kernel has no huge pages to give, small pages serve as before.
    madvise(storage, rounded, MADV_HUGEPAGE);
#endif
    return storage;
}

void FreePixelStorage(void* storage, std::size_t bytes)
{
    if (bytes < HugePageBytes)
        std::free(storage);
    else if (storage != nullptr)
        munmap(storage, RoundedToHugePages(bytes));
}
