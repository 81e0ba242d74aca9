// Process-wide values of the application core.
#include "qzcore/core/qzCoreApp.h"

QZCoreApp* g_pCoreApp = nullptr;
uint32_t g_nNextReleaseSpriteTick = 0;
