#pragma once

#include <cstdint>
#include <limits>

// The empty value of an integer and of a double field. Both compare below
// every minimum that the plot applies.
inline constexpr int32_t kIntNull = std::numeric_limits<int32_t>::min();
inline constexpr int64_t kInt64Null = std::numeric_limits<int64_t>::min();
inline constexpr double kDoubleNull = -1.0e308;
