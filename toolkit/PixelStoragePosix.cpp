#include "toolkit/PixelStorage.h"

#include <cstdlib>
#include <new>

#include <sys/mman.h>

namespace {

constexpr std::size_t HugePageBytes = std::size_t(2) << 20;

} // namespace

void* AllocatePixelStorage(std::size_t bytes)
{
    if (bytes < HugePageBytes)
        return ::operator new(bytes);
    const std::size_t rounded = (bytes + HugePageBytes - 1) / HugePageBytes * HugePageBytes;
    void* storage = std::aligned_alloc(HugePageBytes, rounded);
    if (storage == nullptr)
        throw std::bad_alloc();
#if defined(MADV_HUGEPAGE)
    // Only a hint: where the kernel has no huge pages to give, small pages serve as before.
    madvise(storage, rounded, MADV_HUGEPAGE);
#endif
    return storage;
}

void FreePixelStorage(void* storage, std::size_t bytes)
{
    if (bytes < HugePageBytes)
        ::operator delete(storage);
    else
        std::free(storage);
}
