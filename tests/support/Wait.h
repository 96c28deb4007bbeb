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

} // namespace TestSupport
