#pragma once

#include <chrono>
#include <thread>

namespace TestSupport {

using namespace std::chrono_literals;

// The program and the X server run on their own; a test never guesses how long
// something takes, it polls for the outcome and gives up after a bound.
template <typename TCondition>
bool WaitUntil(TCondition condition, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        if (condition()) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(5ms);
    }
}

// A window manager may first do the wrong thing and the program then put it right: waits until
// the condition has held for the whole of `hold`, within `timeout`.
template <typename TCondition>
bool WaitUntilSteady(TCondition condition, std::chrono::milliseconds hold, std::chrono::milliseconds timeout)
{
    using TClock = std::chrono::steady_clock;
    const auto deadline = TClock::now() + timeout;
    auto since = TClock::now();
    bool holding = false;
    while (TClock::now() < deadline) {
        if (!condition()) {
            holding = false;
        } else if (!holding) {
            holding = true;
            since = TClock::now();
        } else if (TClock::now() - since >= hold) {
            return true;
        }
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

} // namespace TestSupport
