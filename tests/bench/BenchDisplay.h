#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Xlib's macros (None, True, Status ...) stay inside the .cpp files.
struct _XDisplay;

namespace Bench {

enum class TModifier { Plain, Control };
inline constexpr unsigned long KeyS = 0x0073;
inline constexpr unsigned long KeyUp = 0xFF52;
inline constexpr unsigned long KeyDown = 0xFF54;

// A rectangle the X server reports drawn into a window, with the server's time in ms.
struct TDamage {
    unsigned long ServerTime = 0;
    int X = 0, Y = 0, Width = 0, Height = 0;
};

// A private Xvfb with one connection: input through XTest, pixels read back, and the
// events a benchmark listens for (top-level windows mapped, drawing into a window).
class TBenchDisplay {
public:
    TBenchDisplay(int width, int height);
    ~TBenchDisplay();
    TBenchDisplay(const TBenchDisplay&) = delete;
    TBenchDisplay& operator=(const TBenchDisplay&) = delete;

    std::string Name() const;
    pid_t ServerPid() const { return FServerPid; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    _XDisplay* Connection() const { return FDisplay; }

    void MovePointer(int x, int y) const;
    void TypeKey(unsigned long keySym, TModifier modifier = TModifier::Plain) const;
    // 0xRRGGBB, read with one XGetImage.
    std::uint32_t PixelAt(int x, int y) const;

    // Reads the events that have arrived, without waiting.
    void PollEvents();
    // The last top-level window wider than one pixel that was mapped, 0 for none yet.
    unsigned long MappedWindow() const { return FMappedWindow; }
    void ForgetMappedWindow() { FMappedWindow = 0; }
    // From now on, every rectangle drawn into window is collected (X DAMAGE, raw rectangles).
    void WatchDamage(unsigned long window);
    std::vector<TDamage> TakeDamage();

private:
    void StartServer();
    void HandleEvent(const void* event);

    int FWidth;
    int FHeight;
    pid_t FServerPid = -1;
    int FDisplayNumber = -1;
    _XDisplay* FDisplay = nullptr;
    unsigned long FMappedWindow = 0;
    int FDamageEventBase = -1;
    unsigned long FDamageHandle = 0;
    std::vector<TDamage> FDamage;
};

// One screen row read as fast as the server answers: through MIT-SHM into shared
// memory when the server offers it (no copy through the socket), else XGetImage.
class TRowReader {
public:
    TRowReader(const TBenchDisplay& display, int y);
    ~TRowReader();
    TRowReader(const TRowReader&) = delete;
    TRowReader& operator=(const TRowReader&) = delete;

    bool UsesSharedMemory() const { return FShared != nullptr; }
    // Pixels 0x??RRGGBB (mask the top byte), valid until the next Read.
    const std::uint32_t* Read();

private:
    struct TShared;
    const TBenchDisplay& FDisplay;
    int FY;
    std::unique_ptr<TShared> FShared;
    std::vector<std::uint32_t> FCopy;
};

} // namespace Bench
