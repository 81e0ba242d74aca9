#pragma once
// Numbers read from the data tables and from scripts arrive as doubles or
// floats; wherever the game needs an integer it truncates toward zero. Here
// that cut is total: NaN gives 0 and values beyond the target type's range
// give its nearest end, so a hostile table can never make the conversion
// undefined.
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

template <typename T>
inline T qzTrunc(double d) {
  static_assert(std::is_integral<T>::value, "integer targets only");
  if (std::isnan(d)) return 0;
  if (d <= static_cast<double>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
  if (d >= static_cast<double>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
  return static_cast<T>(d);
}

inline int32_t qzTruncInt(double d) {
  return qzTrunc<int32_t>(d);
}
