/*
 * Summarises benchmark samples. Percentile and Median sort a copy, so the caller's order survives.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace Bench {

// Nearest rank: the smallest value with at least fraction of the values at or below it.
inline double Percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        throw std::runtime_error("no values to take a percentile of");
    std::sort(values.begin(), values.end());
    // Fraction 0.5 of five values gives ceil(2.5) = 3, so index 2. The clamp lifts the rank 0 of
    // fraction 0 to 1, which keeps the index from wrapping below zero.
    const auto rank = std::size_t(std::ceil(fraction * double(values.size())));
    return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

inline double Median(std::vector<double> values)
{
    if (values.empty())
        throw std::runtime_error("no values to take a median of");
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Empty input gives 0 here, where Percentile and Median throw.
inline double Largest(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

} // namespace Bench
