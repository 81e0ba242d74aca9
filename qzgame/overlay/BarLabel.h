#pragma once
// What the two actor bars share: the ratio of value to maximum (0 for a
// maximum of 0), the "value/maximum" label text, and the label itself.
#include <string>

namespace engine {
class LabelTTF;
}

namespace barlabel {

// value / maximum clamped to 0..1; 0 when the maximum is 0 or the ratio is
// not a number.
float ratio(float fValue, float fMax);
// |value / maximum| as a ratio (not clamped); 0 for a maximum of 0.
float absRatio(float fValue, float fMax);
// The value of a percentage of the maximum: its size, capped at 100.
float percentOf(float fPercent, float fMax);
// "%d/%d" of the truncated value and maximum; empty when they are equal.
std::string text(float fValue, float fMax);
// The red label of size 12, anchored at its bottom centre; autoreleased.
engine::LabelTTF* createLabel();

}  // namespace barlabel
