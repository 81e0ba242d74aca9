#pragma once
// Numbers from an event's text arguments. The event bus carries texts; a
// missing argument, or one that holds no number, reads 0. Integers are
// decimal and saturate to the int range; fractions are decimal too.
struct EVENT;

namespace qzapp {

int eventInt(const EVENT* pEvent, int nIndex);
double eventNumber(const EVENT* pEvent, int nIndex);

}  // namespace qzapp
