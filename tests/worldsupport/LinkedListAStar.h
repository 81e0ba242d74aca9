#pragma once
// The map's A* as first written: the open list one doubly linked list sorted
// by f on insertion (a new cell before the cells of equal f, a reopened one
// behind them). Kept to check the finder's bucket ring against it node for
// node (tests) and to measure both (benchmarks). It reads the cell flags
// (blocked, teleport zone) of a finder built for a map.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "qzgame/map/ASPath.h"

namespace worldtest {

struct PathStep {
  int x, y, dir;
  bool operator==(const PathStep& o) const { return x == o.x && y == o.y && dir == o.dir; }
};

class LinkedListAStar {
 public:
  explicit LinkedListAStar(const ASPath& finder)
      : m_nWidth(finder.getWidth()), m_nHeight(finder.getHeight()) {
    m_vCells.resize(size_t(m_nWidth) * size_t(m_nHeight));
    for (int y = 0; y < m_nHeight; ++y)
      for (int x = 0; x < m_nWidth; ++x) {
        Cell& c = at(x, y);
        c.x = x;
        c.y = y;
        c.flags = finder.cellAt(x, y)->flags;
      }
  }

  // The steps from the target back to the first after the start; empty when
  // there is no path. expanded: the cells taken from the open list.
  std::vector<PathStep> find(int sx, int sy, int tx, int ty, long* expanded = nullptr) {
    static const int kDX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    static const int kDY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
    std::vector<PathStep> out;
    long n = 0;
    if (expanded) *expanded = 0;
    if (sx == tx && sy == ty) return out;
    if (!inside(sx, sy) || !inside(tx, ty) || (at(tx, ty).flags & 1)) return out;
    ++m_nGen;
    m_pHead = nullptr;
    Cell* start = &at(sx, sy);
    *start = Cell{start->x, start->y, start->flags};
    start->gen = m_nGen;
    start->px = start->py = -1;
    start->h = h(sx, sy, tx, ty);
    Cell* target = &at(tx, ty);
    bool startZone = start->flags & 2, targetZone = target->flags & 2;
    Cell* cur = start;
    while (cur != target) {
      ++n;
      if (cur->state != 2) close(cur);
      for (int i = 0; i < 8; ++i) {
        int nx = cur->x + kDX[i], ny = cur->y + kDY[i];
        if (!inside(nx, ny)) continue;
        Cell* nb = &at(nx, ny);
        if (nb->flags & 1) continue;
        if ((nb->flags & 2) && !startZone &&
            !(targetZone && std::abs(tx - nx) <= 2 && std::abs(ty - ny) <= 2))
          continue;
        uint32_t g = cur->g + ((i & 1) ? 14u : 10u);
        if (nb->gen != m_nGen || nb->state == 0) {
          nb->gen = m_nGen;
          nb->px = cur->x;
          nb->py = cur->y;
          nb->dir = i;
          nb->g = g;
          nb->h = h(nx, ny, tx, ty);
          open(nb);
        } else if (nb->state == 1 && g < nb->g) {
          nb->px = cur->x;
          nb->py = cur->y;
          nb->dir = i;
          nb->g = g;
          reopen(nb);
        }
      }
      cur = m_pHead;
      if (cur == nullptr) {
        if (expanded) *expanded = n;
        return out;
      }
    }
    if (expanded) *expanded = n;
    for (Cell* c = target;;) {
      out.push_back({c->x, c->y, c->dir});
      c = &at(c->px, c->py);
      if (c->px < 0 || c->gen != m_nGen) break;
    }
    return out;
  }

 private:
  struct Cell {
    int x = 0, y = 0;
    uint8_t flags = 0;
    Cell* next = nullptr;
    Cell* prev = nullptr;
    uint32_t gen = 0;
    int px = 0, py = 0;
    uint32_t g = 0, h = 0, f = 0;
    int state = 0, dir = 0;
  };
  static uint32_t h(int x, int y, int tx, int ty) {
    return uint32_t(std::abs(tx - x)) + 10u * uint32_t(std::abs(ty - y));
  }
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < m_nWidth && y < m_nHeight; }
  Cell& at(int x, int y) { return m_vCells[size_t(y) * size_t(m_nWidth) + size_t(x)]; }

  void open(Cell* c) {
    c->state = 1;
    c->f = c->g + c->h;
    c->next = c->prev = nullptr;
    Cell* p = m_pHead;
    Cell* last = nullptr;
    while (p != nullptr && p->f < c->f) {
      last = p;
      p = p->next;
    }
    if (p == nullptr) {
      if (last == nullptr)
        m_pHead = c;
      else
        last->next = c, c->prev = last;
      return;
    }
    c->next = p;
    c->prev = p->prev;
    if (p->prev != nullptr)
      p->prev->next = c;
    else
      m_pHead = c;
    p->prev = c;
  }
  void reopen(Cell* c) {
    c->f = c->g + c->h;
    Cell* p = c->prev;
    if (p == nullptr || p->f <= c->f) return;
    while (p != nullptr && p->f > c->f) p = p->prev;
    c->prev->next = c->next;
    if (c->next != nullptr) c->next->prev = c->prev;
    if (p == nullptr) {
      c->prev = nullptr;
      c->next = m_pHead;
      m_pHead->prev = c;
      m_pHead = c;
    } else {
      c->prev = p;
      c->next = p->next;
      if (p->next != nullptr) p->next->prev = c;
      p->next = c;
    }
  }
  void close(Cell* c) {
    if (c->state == 1) {
      if (c->prev != nullptr)
        c->prev->next = c->next;
      else if (m_pHead == c)
        m_pHead = c->next;
      if (c->next != nullptr) c->next->prev = c->prev;
      c->next = c->prev = nullptr;
    }
    c->state = 2;
  }

  int m_nWidth, m_nHeight;
  std::vector<Cell> m_vCells;
  Cell* m_pHead = nullptr;
  uint32_t m_nGen = 0;
};

}  // namespace worldtest
