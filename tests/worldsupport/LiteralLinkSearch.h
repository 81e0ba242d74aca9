#pragma once
// The depth-first search over scenes that the cross-map link lookup was
// first written as: every simple path of teleports is tried. Exponential on
// richly linked tables; kept here to check the breadth-first search against
// it (tests) and to measure both (benchmarks).
#include <algorithm>
#include <vector>

#include "qzcore/cbp/qzDslData.h"
#include "qzgame/map/QZSceneProvider.h"

namespace worldtest {

inline DSLData* literalLinkSearch(DSLData* from, DSLData* to, std::vector<int>& visited,
                                  int& hops) {
  visited.push_back(int(from->getNumber("scenceid")));
  DSLData* chosen = nullptr;
  int best = 0;
  DSLData* tele = from->getArrayData("teleport");
  unsigned n = tele != nullptr && tele->isValid() ? tele->getArraySize() : 0;
  for (unsigned i = 0; i < n; ++i) {
    DSLData* t = tele->getObjectByIndex(int(i));
    if (t->getNumber("toSceneid") == to->getNumber("scenceid")) {
      chosen = t;
      best = 0;
      break;
    }
    DSLData* next = QZSceneProvider::getSceneById(int(t->getNumber("toSceneid")));
    if (next == nullptr) continue;
    DSLData* nextTele = next->getArrayData("teleport");
    if (nextTele == nullptr || !nextTele->isValid()) continue;
    double id = next->getNumber("scenceid");
    if (std::find_if(visited.begin(), visited.end(), [&](int v) { return double(v) == id; }) !=
        visited.end())
      continue;
    int h = 0;
    if (literalLinkSearch(next, to, visited, h) != nullptr && (chosen == nullptr || h < best)) {
      chosen = t;
      best = h;
    }
  }
  visited.pop_back();
  hops = chosen != nullptr ? best + 1 : 0;
  return chosen;
}

}  // namespace worldtest
