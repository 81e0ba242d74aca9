/*
 * Compiles one pattern in the constructor and reuses its match data and match context for each
 * search. search copies the offsets into the caller's QZRichMatch, so a result stays valid after
 * the next search overwrites the shared match data. Since that data belongs to the object, two
 * searches on one object must not overlap.
 */
#include "qzgui/richtext/QZRichRegex.h"

// Must stand before the include: it maps the generic PCRE2 names to the 8-bit types, those the
// header declares forward.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "common/log/QZLog.h"

namespace QZGUI {

namespace {
unsigned long g_uLimitsReached = 0;
}

QZRichRegex::QZRichRegex(const char* pattern)
    : m_pCode(nullptr), m_pData(nullptr), m_pContext(nullptr) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  m_pCode = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern), PCRE2_ZERO_TERMINATED, 0, &error,
                          &offset, nullptr);
  if (m_pCode == nullptr) {
    PCRE2_UCHAR text[160];
    pcre2_get_error_message(error, text, sizeof(text));
    QZSingleton<QZLog>::get_instance().error(" ... rich text pattern does not compile at %zu: %s",
                                             static_cast<size_t>(offset),
                                             reinterpret_cast<const char*>(text));
    return;
  }
  m_pData = pcre2_match_data_create(QZRichMatch::kMaxGroups, nullptr);
  m_pContext = pcre2_match_context_create(nullptr);
  if (m_pData == nullptr || m_pContext == nullptr) {
    QZSingleton<QZLog>::get_instance().error(" ... rich text pattern: no memory for matching");
    pcre2_code_free(m_pCode);
    // A null code is the one mark of an invalid pattern: search and isValid test nothing else, and
    // the destructor may free null.
    m_pCode = nullptr;
    return;
  }
  pcre2_set_match_limit(m_pContext, kMatchLimit);
  pcre2_set_depth_limit(m_pContext, kDepthLimit);
}

QZRichRegex::~QZRichRegex() {
  pcre2_match_context_free(m_pContext);
  pcre2_match_data_free(m_pData);
  pcre2_code_free(m_pCode);
}

bool QZRichRegex::search(const char* text, size_t length, size_t start, QZRichMatch* match,
                         bool anchored) const {
  // Cleared before the first return, so after a failed search the accessors answer -1 instead of
  // offsets from an earlier match.
  match->m_bMatched = false;
  match->m_nGroups = 0;
  if (m_pCode == nullptr || text == nullptr || start > length) return false;
  int rc = pcre2_match(m_pCode, reinterpret_cast<PCRE2_SPTR>(text), length, start,
                       anchored ? PCRE2_ANCHORED : 0, m_pData, m_pContext);
  if (rc < 0) {
    if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT ||
        rc == PCRE2_ERROR_HEAPLIMIT) {
      ++g_uLimitsReached;
      QZSingleton<QZLog>::get_instance().warn(
          " ... rich text: a search of %zu bytes reached the %s limit, taken as no match", length,
          rc == PCRE2_ERROR_MATCHLIMIT   ? "match"
          : rc == PCRE2_ERROR_DEPTHLIMIT ? "depth"
                                         : "heap");
    } else if (rc != PCRE2_ERROR_NOMATCH) {
      QZSingleton<QZLog>::get_instance().error(" ... rich text: search failed (%d)", rc);
    }
    return false;
  }
  // rc is 0 only when the vector is too small, which the pattern's groups never make it.
  int groups = rc == 0 ? QZRichMatch::kMaxGroups : rc;
  if (groups > QZRichMatch::kMaxGroups) groups = QZRichMatch::kMaxGroups;
  uint32_t pairs = pcre2_get_ovector_count(m_pData);
  const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(m_pData);
  match->m_nGroups = QZRichMatch::kMaxGroups;
  for (int g = 0; g < QZRichMatch::kMaxGroups; ++g) {
    // rc is the highest group that took part plus one. A single-quoted attribute gives 3, so
    // groups 3 and 4 fail the first test; a double-quoted one gives 5, and groups 1 and 2 are
    // caught by PCRE2_UNSET.
    bool part = g < groups && static_cast<uint32_t>(g) < pairs && ov[2 * g] != PCRE2_UNSET;
    match->m_nStart[g] = part ? static_cast<int>(ov[2 * g]) : -1;
    match->m_nEnd[g] = part ? static_cast<int>(ov[2 * g + 1]) : -1;
  }
  match->m_bMatched = true;
  return true;
}

unsigned long QZRichRegex::limitsReached() {
  return g_uLimitsReached;
}

}  // namespace QZGUI
