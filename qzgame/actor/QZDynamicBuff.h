#pragma once
// One buff on an actor. The actor queue's buff messages carry it and the
// actor's buff list holds it; its fields and wire record come with the buff
// messages.
#include "platform/engine/Object.h"

class QZDynamicBuff : public engine::Object {
 public:
  ~QZDynamicBuff() override = default;
};
