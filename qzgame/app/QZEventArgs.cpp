/*
 * Reads event arguments by index as numbers, with 0 for anything unusable. Text after a leading
 * number is ignored: "12abc" reads 12.
 */
#include "qzgame/app/QZEventArgs.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "qzcore/core/qzEventDispatcher.h"

namespace qzapp {

namespace {

const char* argText(const EVENT* pEvent, int nIndex) {
  if (pEvent == nullptr || nIndex < 0 || size_t(nIndex) >= pEvent->m_vArgs.size()) return nullptr;
  return pEvent->m_vArgs[size_t(nIndex)].c_str();
}

}  // namespace

int eventInt(const EVENT* pEvent, int nIndex) {
  const char* szText = argText(pEvent, nIndex);
  if (szText == nullptr) return 0;
  char* pEnd = nullptr;
  errno = 0;
  const long long n = std::strtoll(szText, &pEnd, 10);
  if (pEnd == szText) return 0;
  // "3000000000" gives 2147483647. Texts beyond the 64-bit range end here too, as strtoll stops at
  // its own limits.
  if (n > INT_MAX) return INT_MAX;
  if (n < INT_MIN) return INT_MIN;
  return static_cast<int>(n);
}

double eventNumber(const EVENT* pEvent, int nIndex) {
  const char* szText = argText(pEvent, nIndex);
  if (szText == nullptr) return 0;
  char* pEnd = nullptr;
  const double d = std::strtod(szText, &pEnd);
  // strtod also accepts "inf" and "nan" and turns "1e999" into infinity; these read 0.
  if (pEnd == szText || !std::isfinite(d)) return 0;
  return d;
}

}  // namespace qzapp
