#pragma once
// The filled fraction of a bar: value / maximum within [0, 1]. A maximum of
// 0 or less has no fraction: a positive value fills the bar, any other
// leaves it empty (never 0/0 or a NaN handed on).
namespace QZGUI {

inline double progressRatio(double value, double maximum) {
  if (!(maximum > 0)) return value > 0 ? 1.0 : 0.0;
  double r = value / maximum;
  if (r > 1) return 1.0;
  if (!(r > 0)) return 0.0;  // also a NaN value
  return r;
}

}  // namespace QZGUI
