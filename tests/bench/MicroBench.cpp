// Micro benchmarks of the sweep's hot path in the core, each with the number of heap
// allocations per iteration: the goal is none per tick and none per step.
#include "BenchForm.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long> Allocations{0};

void* CountedAllocation(std::size_t size)
{
    Allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

// Allocations made while the benchmark's loop ran, per iteration.
class TAllocationProbe {
public:
    explicit TAllocationProbe(benchmark::State& state) : FState(state), FStart(Allocations.load()) {}
    ~TAllocationProbe()
    {
        FState.counters["allocs"] =
            benchmark::Counter(double(Allocations.load() - FStart), benchmark::Counter::kAvgIterations);
    }
    TAllocationProbe(const TAllocationProbe&) = delete;
    TAllocationProbe& operator=(const TAllocationProbe&) = delete;

private:
    benchmark::State& FState;
    long FStart;
};

// Full HD, 4K and 8K: a step should cost what the bar's width costs, creation what the area does.
void Screens(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgNames({"width", "height"})->Args({1920, 1080})->Args({3840, 2160})->Args({7680, 4320});
}

TSize ScreenOf(const benchmark::State& state)
{
    return {int(state.range(0)), int(state.range(1))};
}

// One timer event, stepping or not, as the 10 ms timer delivers them (level 6: one step in nine).
void TimerTick(benchmark::State& state)
{
    TSweepingForm sweep;
    TAllocationProbe probe(state);
    for (auto _ : state) {
        sweep.Form.TMmainTimer();
        sweep.Form.TakeScreenChanges(sweep.Changes);
    }
}
BENCHMARK(TimerTick);

// The ticks up to a step, the repaint it asks for, and the host taking the changed rectangles.
void TakeSteps(benchmark::State& state, TSweepingForm& sweep)
{
    TAllocationProbe probe(state);
    for (auto _ : state) {
        sweep.TickToStep();
        sweep.Form.FormPaint();
        sweep.Form.TakeScreenChanges(sweep.Changes);
        benchmark::DoNotOptimize(sweep.Changes.data());
    }
}

void Step(benchmark::State& state)
{
    TSweepingForm sweep(ScreenOf(state));
    TakeSteps(state, sweep);
}
BENCHMARK(Step)->Apply(Screens);

// The same on a 1920x1080 logical screen at a HiDPI scale (in percent): the bitmaps and the
// bar are in device pixels, so a step costs what the bar's device area does.
void StepAtScale(benchmark::State& state)
{
    TSweepingForm sweep({1920, 1080}, double(state.range(0)) / 100.0);
    TakeSteps(state, sweep);
}
BENCHMARK(StepAtScale)->ArgName("percent")->Arg(125)->Arg(200);

// FormPaint alone in paint state 2: the bar copied from the back buffer to the screen surface.
void FormPaintState2(benchmark::State& state)
{
    TSweepingForm sweep(ScreenOf(state));
    TAllocationProbe probe(state);
    for (auto _ : state) {
        sweep.Form.FormPaint();
        benchmark::DoNotOptimize(sweep.Form.Screen().Bits());
        sweep.Form.TakeScreenChanges(sweep.Changes);
    }
    if (sweep.Form.FPaintState != TPaintState::Bar)
        state.SkipWithError("the form left paint state 2");
}
BENCHMARK(FormPaintState2)->Apply(Screens);

// Creation fills both full-screen bitmaps (8 MB each) once: the core's share of the start-up.
void FormCreate(benchmark::State& state)
{
    TSweepingForm sweep(ScreenOf(state));
    for (auto _ : state) {
        sweep.Form.FormCreate();
        benchmark::DoNotOptimize(sweep.Form.Screen().Bits());
    }
}
BENCHMARK(FormCreate)->Apply(Screens)->Unit(benchmark::kMillisecond);

// A fresh form up to its first frame in the surface: new bitmaps faulted in, filled, and
// the whole back buffer copied (paint state 0). What the start-up pays once, page faults included.
void CreateAndFirstPaint(benchmark::State& state)
{
    for (auto _ : state) {
        TSweepingForm sweep(ScreenOf(state));
        benchmark::DoNotOptimize(sweep.Form.Screen().Bits());
    }
}
BENCHMARK(CreateAndFirstPaint)->Apply(Screens)->Unit(benchmark::kMillisecond);

} // namespace

void* operator new(std::size_t size)
{
    return CountedAllocation(size);
}
void* operator new[](std::size_t size)
{
    return CountedAllocation(size);
}
void operator delete(void* memory) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}

BENCHMARK_MAIN();
