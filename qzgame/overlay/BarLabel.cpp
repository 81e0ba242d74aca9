/*
 * Stateless arithmetic and text for a bar showing a value against its maximum, plus a factory for
 * the label that carries the text.
 */
#include "qzgame/overlay/BarLabel.h"

#include <cmath>
#include <cstdio>

#include "platform/render/LabelTTF.h"
#include "qzgame/actor/QZTableNumber.h"

namespace barlabel {

float ratio(float fValue, float fMax) {
  if (fMax == 0.f) return 0.f;
  float r = fValue / fMax;
  if (!(r > 0.f)) return 0.f;  // also NaN
  return r > 1.f ? 1.f : r;
}

float absRatio(float fValue, float fMax) {
  if (fMax == 0.f) return 0.f;
  return std::fabs(fValue / fMax);
}

// The sign goes before the cap: of a maximum of 200, -25 gives 50 and -150 gives all 200.
float percentOf(float fPercent, float fMax) {
  fPercent = std::fabs(fPercent);
  if (fPercent > 100.f) fPercent = 100.f;
  return fPercent / 100.f * fMax;
}

std::string text(float fValue, float fMax) {
  // Compared before truncation, so 99.6 of 100 still prints 99/100.
  if (fValue == fMax) return std::string();
  char buf[128];
  snprintf(buf, sizeof(buf), "%d/%d", qzTruncInt(fValue), qzTruncInt(fMax));
  return buf;
}

engine::LabelTTF* createLabel() {
  engine::LabelTTF* pLabel = engine::LabelTTF::create();
  if (pLabel == nullptr) return nullptr;
  pLabel->setFontSize(12);
  pLabel->setAnchorPoint(engine::Point(0.5f, 0.f));
  pLabel->setColor(engine::Color3B(255, 0, 0));
  return pLabel;
}

}  // namespace barlabel
