#pragma once

#include "tests/support/Xvfb.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Bench {

// One screen row read as fast as the server answers: through MIT-SHM into shared
// memory when the server offers it (no copy through the socket), else XGetImage.
class TRowReader {
public:
    TRowReader(const TestSupport::TXvfb& display, int y);
    ~TRowReader();
    TRowReader(const TRowReader&) = delete;
    TRowReader& operator=(const TRowReader&) = delete;

    bool UsesSharedMemory() const { return FShared != nullptr; }
    // Pixels 0x??RRGGBB (mask the top byte), valid until the next Read.
    const std::uint32_t* Read();

private:
    struct TShared;
    const TestSupport::TXvfb& FDisplay;
    int FY;
    int FWidth;
    std::unique_ptr<TShared> FShared;
    std::vector<std::uint32_t> FCopy;
};

} // namespace Bench
