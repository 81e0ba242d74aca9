// Writes the world demo's assets into OUT/res beside the core demo's:
//   clientdata/map/meadow.dkm   the map (48 x 30 cells of 32 x 32, tile set 7)
//   clientdata/map/meadow.jpg   its minimap picture
//   map/7/NNNNN.jpg             one 256 x 256 JPEG tile per 8 x 8 block
//   ui/common_x_new.mpk         bars, border, shadow, placeholder, miss, crit,
//                               the chat's voice bubble and its two icons
//   ui/small_pic_x_new.mpk      the chat's four strength stars
//   ui/number_x_new.mpk         the digit strips of the damage numbers
//   human/model/00001.mdp       the player characters' body frames
//   monster/0000N.mdp           the monsters' body frames (model ids 1, 2)
//   sounds/game/000NN.mp3       the buttons' click (3) and the hero's step (17)
// The data tables are written from tools/assets2/world-tables by
// tools/core/cbp_write.py (see CMakeLists.txt).
//
//   qz_make_world_assets OUT
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/MapWriter.h"
#include "tests/support/PackageWriter.h"
#include "tools/assets2/AssetFiles.h"
#include "tools/cli/QZCommandLine.h"
#include "tools/demo-server/DemoVoiceClip.h"

namespace {

using qzassets::writeFile;

struct Rgb {
  int r, g, b;
};

// RGBA canvas with a few drawing helpers.
struct Canvas {
  int w, h;
  std::vector<uint8_t> px;
  Canvas(int width, int height) : w(width), h(height), px(size_t(width) * height * 4, 0) {}
  void put(int x, int y, Rgb c, int a = 255) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    uint8_t* p = &px[(size_t(y) * w + x) * 4];
    p[0] = uint8_t(c.r), p[1] = uint8_t(c.g), p[2] = uint8_t(c.b), p[3] = uint8_t(a);
  }
  void rect(int x0, int y0, int rw, int rh, Rgb c, int a = 255) {
    for (int y = y0; y < y0 + rh; ++y)
      for (int x = x0; x < x0 + rw; ++x) put(x, y, c, a);
  }
  void ellipse(int cx, int cy, int rx, int ry, Rgb c, int a = 255) {
    for (int y = cy - ry; y <= cy + ry; ++y)
      for (int x = cx - rx; x <= cx + rx; ++x) {
        double dx = double(x - cx) / rx, dy = double(y - cy) / ry;
        if (dx * dx + dy * dy <= 1.0) put(x, y, c, a);
      }
  }
  // The pixels whose centres lie inside the polygon (even-odd rule).
  void polygon(const std::vector<double>& xy, Rgb c) {
    const size_t n = xy.size() / 2;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const double px = x + 0.5, py = y + 0.5;
        bool inside = false;
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
          const double xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
          if ((yi > py) != (yj > py) && px < xi + (py - yi) * (xj - xi) / (yj - yi))
            inside = !inside;
        }
        if (inside) put(x, y, c);
      }
  }
};

// The canvas scaled up by a whole factor (each pixel a block), as PNG.
std::string scaledPng(const Canvas& c, int k) {
  Canvas big(c.w * k, c.h * k);
  for (int y = 0; y < big.h; ++y)
    for (int x = 0; x < big.w; ++x) {
      const uint8_t* p = &c.px[(size_t(y / k) * c.w + x / k) * 4];
      if (p[3]) big.put(x, y, {p[0], p[1], p[2]}, p[3]);
    }
  return QZPackageWriter::png(big.w, big.h, big.px, true);
}

// ---- the map ----

const int kMapW = 48, kMapH = 30, kCell = 32, kBlock = 8, kTileSet = 7;

// The map's picture: '.' grass, '#' blocked (the pond and the rocks).
std::vector<std::string> mapPicture() {
  std::vector<std::string> rows(kMapH, std::string(kMapW, '.'));
  for (int y = 0; y < kMapH; ++y)
    for (int x = 0; x < kMapW; ++x) {
      double dx = (x - 24.0) / 5.5, dy = (y - 15.0) / 3.5;  // the pond
      if (dx * dx + dy * dy <= 1.0) rows[y][x] = '#';
    }
  const int rocks[][2] = {{10, 6}, {11, 6}, {10, 7}, {36, 22}, {37, 22}, {37, 23}, {33, 9}};
  for (const auto& r : rocks) rows[r[1]][r[0]] = '#';
  return rows;
}

// Grass with a little noise, a path of sand along row 20 and column 8,
// water and rocks on the blocked cells, faint cell lines.
Rgb groundAt(const std::vector<std::string>& pic, int px, int py) {
  int cx = px / kCell, cy = py / kCell;
  uint32_t n = uint32_t(px * 73856093u) ^ uint32_t(py * 19349663u);
  n = (n ^ (n >> 13)) * 1274126177u;
  int jitter = int((n >> 24) % 16);
  Rgb c{58 + jitter, 128 + jitter, 54};
  if ((cy == 20 || cx == 8) && cy < kMapH) c = {176 + jitter, 150 + jitter, 96};
  if (cy >= 0 && cy < kMapH && cx >= 0 && cx < kMapW && pic[cy][cx] == '#') {
    bool pond = std::abs(cx - 24) < 7 && std::abs(cy - 15) < 5;
    c = pond ? Rgb{40, 90 + jitter, 170 + jitter} : Rgb{110 + jitter, 104 + jitter, 100};
  }
  if (px % kCell == 0 || py % kCell == 0) c = {c.r - 12, c.g - 12, c.b - 12};
  return c;
}

bool writeMap(const std::string& out) {
  std::vector<std::string> pic = mapPicture();
  qztest::MapSpec spec = qztest::MapSpec::fromPicture(pic);
  spec.fileId = kTileSet;
  spec.cellWidth = spec.cellHeight = kCell;
  spec.tileHBlock = spec.tileVBlock = kBlock;
  if (!writeFile(out + "clientdata/map/meadow.dkm", qztest::mapFile(spec))) return false;
  const int T = kCell * kBlock, across = (kMapW + kBlock - 1) / kBlock;
  const int down = (kMapH + kBlock - 1) / kBlock;
  for (int by = 0; by < down; ++by)
    for (int bx = 0; bx < across; ++bx) {
      std::vector<uint8_t> rgb(size_t(T) * T * 3);
      for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) {
          Rgb c = groundAt(pic, bx * T + x, by * T + y);
          uint8_t* p = &rgb[(size_t(y) * T + x) * 3];
          p[0] = uint8_t(c.r), p[1] = uint8_t(c.g), p[2] = uint8_t(c.b);
        }
      char name[64];
      snprintf(name, sizeof(name), "map/%d/%05d.jpg", kTileSet, by * across + bx);
      if (!qzassets::writeJpeg(out + name, rgb, T, T)) return false;
    }
  // The minimap: one pixel per 2 x 2 map pixels, so that the game's panel
  // (260 x 260 picture pixels at half size) shows the 16 cells around the
  // view, inside the map, rather than more than the whole map.
  const int mw = kMapW * kCell / 2, mh = kMapH * kCell / 2;
  std::vector<uint8_t> mini(size_t(mw) * mh * 3);
  for (int y = 0; y < mh; ++y)
    for (int x = 0; x < mw; ++x) {
      Rgb c = groundAt(pic, x * 2 + 1, y * 2 + 1);
      uint8_t* p = &mini[(size_t(y) * mw + x) * 3];
      p[0] = uint8_t(c.r), p[1] = uint8_t(c.g), p[2] = uint8_t(c.b);
    }
  return qzassets::writeJpeg(out + "clientdata/map/meadow.jpg", mini, mw, mh);
}

// ---- UI atlases ----

struct Box {
  const char* name;
  int x, y, w, h;
  Rgb color;  // r < 0: drawn apart
};

// 7-segment digits of 10 x 14 pixels, with a dark outline.
void glyph(Canvas& c, int x0, char ch, Rgb colour) {
  static const char* const kSegments[] = {"abcdef", "bc",     "abdeg", "abcdg",   "bcfg",
                                          "acdfg",  "acdefg", "abc",   "abcdefg", "abcdfg"};
  std::string seg;
  if (ch >= '0' && ch <= '9') seg = kSegments[ch - '0'];
  if (ch == '-' || ch == '+') seg = "g";
  struct S {
    char s;
    int x, y, w, h;
  };
  const S shapes[] = {{'a', 2, 1, 6, 2}, {'b', 7, 2, 2, 5}, {'c', 7, 7, 2, 5}, {'d', 2, 11, 6, 2},
                      {'e', 1, 7, 2, 5}, {'f', 1, 2, 2, 5}, {'g', 2, 6, 6, 2}};
  for (int pass = 0; pass < 2; ++pass)
    for (const S& s : shapes)
      if (seg.find(s.s) != std::string::npos) {
        if (pass == 0)
          c.rect(x0 + s.x - 1, s.y - 1, s.w + 2, s.h + 2, {20, 10, 10});  // the outline
        else
          c.rect(x0 + s.x, s.y, s.w, s.h, colour);
      }
  if (ch == '+') {
    c.rect(x0 + 3, 3, 4, 8, {20, 10, 10});
    c.rect(x0 + 4, 4, 2, 6, colour);
  }
}

// A five-pointed star of outer radius r around (cx, cy), point up.
std::vector<double> starPoints(double cx, double cy, double r) {
  std::vector<double> xy;
  for (int i = 0; i < 10; ++i) {
    const double a = -M_PI / 2 + i * M_PI / 5, k = i % 2 ? 0.45 * r : r;
    xy.insert(xy.end(), {cx + k * std::cos(a), cy + k * std::sin(a)});
  }
  return xy;
}

// The chat's strength stars: star0 bronze to star3 violet, 16 x 16 each
// (a row places them 18 apart).
bool writeStarAtlas(const std::string& out) {
  const Rgb kFill[4] = {{205, 127, 50}, {210, 214, 226}, {250, 204, 40}, {200, 80, 240}};
  Canvas c(64, 16);
  QZMpkSpec spec;
  spec.imageKind = 0;
  for (int i = 0; i < 4; ++i) {
    c.polygon(starPoints(16 * i + 8, 8.6, 8.4), {40, 24, 16});  // the outline
    c.polygon(starPoints(16 * i + 8, 8.6, 6.6), kFill[i]);
    c.put(16 * i + 7, 6, {255, 255, 255}, 200);  // a glint
    const std::string name = "star" + std::to_string(i);
    spec.frames.push_back({name, 0, 0, int16_t(16 * i), 0, 16, 16, 0});
  }
  spec.image = QZPackageWriter::png(c.w, c.h, c.px, true);
  return writeFile(out + "ui/small_pic_x_new.mpk", QZPackageWriter::mpk(spec));
}

// The voice bubble (96 x 28, its icon's place at (24, 14), its caption
// from x = 46) and its speaker icons, silent and sounding (16 x 16).
void drawVoiceBubble(Canvas& c, int x0, int y0) {
  const Rgb edge = {70, 70, 80}, face = {246, 244, 232};
  c.rect(x0 + 2, y0, 92, 28, edge);
  c.rect(x0, y0 + 2, 96, 24, edge);
  c.rect(x0 + 1, y0 + 1, 94, 26, edge);
  c.rect(x0 + 2, y0 + 2, 92, 24, face);
  c.rect(x0 + 1, y0 + 3, 94, 22, face);
  c.rect(x0 + 38, y0 + 6, 1, 16, {200, 196, 180});  // between icon and caption
  for (int icon = 0; icon < 2; ++icon) {
    const int x = x0 + 96 + 16 * icon, y = y0;
    const Rgb body = icon ? Rgb{40, 170, 70} : Rgb{120, 120, 130};
    c.rect(x + 2, y + 6, 3, 5, body);
    c.polygon({double(x + 5), double(y + 6), double(x + 9), double(y + 2), double(x + 9),
               double(y + 15), double(x + 5), double(y + 11)},
              body);
    for (int wave = 0; wave < (icon ? 2 : 1); ++wave)
      for (int dy = -3 - 2 * wave; dy <= 3 + 2 * wave; ++dy)
        c.put(x + 11 + 2 * wave + (std::abs(dy) > 2 + 2 * wave ? -1 : 0), y + 8 + dy, body);
  }
}

bool writeUIAtlases(const std::string& out) {
  std::vector<Box> common = {{"actorborder", 0, 0, 64, 10, {30, 24, 20}},
                             {"actorbar", 2, 12, 60, 6, {40, 210, 60}},
                             {"monsterbar", 2, 20, 60, 6, {220, 40, 30}},
                             {"actorbar1", 2, 28, 60, 6, {240, 220, 60}},
                             {"ActorShadow0", 64, 0, 32, 16, {-1, 0, 0}},
                             {"LoadingDefaultBody", 96, 0, 16, 32, {120, 120, 140}},
                             {"exp", 64, 16, 12, 8, {250, 200, 0}},
                             {"battlemiss", 76, 16, 20, 8, {220, 220, 220}},
                             {"battlecrit", 112, 32, 16, 8, {250, 40, 40}},
                             {"guildState1", 96, 32, 8, 8, {150, 60, 200}},
                             {"voicebg", 0, 48, 96, 28, {-1, 0, 0}},
                             {"voicebg1", 96, 48, 16, 16, {-1, 0, 0}},
                             {"voicebg2", 112, 48, 16, 16, {-1, 0, 0}}};
  {
    Canvas c(128, 80);
    QZMpkSpec spec;
    spec.imageKind = 0;
    for (const Box& b : common) {
      spec.frames.push_back(
          {b.name, 0, 0, int16_t(b.x), int16_t(b.y), int16_t(b.w), int16_t(b.h), 0});
      if (b.color.r >= 0) c.rect(b.x, b.y, b.w, b.h, b.color);
    }
    c.ellipse(80, 8, 15, 7, {0, 0, 0}, 110);  // the shadow, soft
    drawVoiceBubble(c, 0, 48);
    spec.image = QZPackageWriter::png(c.w, c.h, c.px, true);
    if (!writeFile(out + "ui/common_x_new.mpk", QZPackageWriter::mpk(spec))) return false;
  }
  // Digit strips, one per row: the damage strips battlenum1/4/5 hold
  // "-0123456789" (11 glyphs), the heal and experience strip battlenum2
  // "+0123456789" (11), battlenum3 "+-0123456789" (12).
  struct Strip {
    const char* name;
    const char* glyphs;
    Rgb colour;
  };
  const Strip strips[] = {{"battlenum1", "-0123456789", {250, 70, 50}},
                          {"battlenum2", "+0123456789", {250, 200, 60}},
                          {"battlenum3", "+-0123456789", {255, 190, 40}},
                          {"battlenum4", "-0123456789", {250, 130, 240}},
                          {"battlenum5", "-0123456789", {250, 250, 250}}};
  // Glyphs drawn on 10 x 14 and stored at twice that.
  const int GW = 10, GH = 14, K = 2, W = 128 * K, H = 5 * 16 * K;
  Canvas c(W, H);
  QZMpkSpec spec;
  spec.imageKind = 0;
  for (int s = 0; s < 5; ++s) {
    Canvas row(W / K, GH);
    int n = int(std::string(strips[s].glyphs).size());
    for (int i = 0; i < n; ++i) glyph(row, i * GW, strips[s].glyphs[i], strips[s].colour);
    for (int y = 0; y < GH * K; ++y)
      for (int x = 0; x < W; ++x) {
        const uint8_t* p = &row.px[(size_t(y / K) * row.w + x / K) * 4];
        if (p[3]) c.put(x, s * 16 * K + y, {p[0], p[1], p[2]}, p[3]);
      }
    spec.frames.push_back(
        {strips[s].name, 0, 0, 0, int16_t(s * 16 * K), int16_t(n * GW * K), GH * K, 0});
  }
  spec.image = QZPackageWriter::png(W, H, c.px, true);
  return writeFile(out + "ui/number_x_new.mpk", QZPackageWriter::mpk(spec));
}

// ---- actor packages ----

// One frame of a figure: the action's pose from its frame index in the
// rows of world-tables/actionconfig.json. Row 0 serves the directions 7, 0
// and 1 (facing away, the back shown), row 1 the others (the face shown).
struct Pose {
  int step = 0;  // walk phase
  bool lunge = false;
  bool struck = false;
  int fall = 0;  // 0 standing .. 3 lying
  bool back = false;
};

Pose humanPose(int k) {
  Pose p;
  auto in = [&](int start, int count, int& phase, bool& back) {
    if (k < start || k >= start + 2 * count) return false;
    phase = (k - start) % count;
    back = (k - start) < count;
    return true;
  };
  int ph = 0;
  bool bk = false;
  if (in(0, 2, ph, bk) || in(20, 2, ph, bk)) {
    p.back = bk;
  } else if (in(4, 4, ph, bk) || in(12, 4, ph, bk)) {
    p.step = ph % 2 == 0 ? 1 : -1;
    p.back = bk;
  } else if (in(24, 3, ph, bk)) {
    p.lunge = ph == 1;
    p.back = bk;
  } else if (in(30, 2, ph, bk)) {
    p.struck = true;
    p.back = bk;
  } else if (k >= 34 && k < 38) {
    p.fall = k - 34;
  }
  return p;
}

Pose monsterPose(int k) {
  Pose p;
  if (k < 4) {
    p.back = k < 2;
  } else if (k < 12) {
    p.step = (k - 4) % 2 == 0 ? 1 : -1;
    p.back = k < 8;
  } else if (k < 18) {
    p.lunge = (k - 12) % 3 == 1;
    p.back = k < 15;
  } else if (k < 22) {
    p.struck = true;
    p.back = k < 20;
  } else if (k < 26) {
    p.fall = k - 22;
  } else {
    p.fall = 3;
  }
  return p;
}

Rgb shade(Rgb c, double f) {
  auto s = [f](int v) { return std::max(0, std::min(255, int(v * f))); };
  return {s(c.r), s(c.g), s(c.b)};
}

// A person drawn on 40 x 64 and shown at twice that (the name and bar of
// an actor stand 130 pixels over its feet); the feet at the bottom.
std::string humanFrame(const Pose& p, Rgb tunic) {
  const int W = 40, H = 64;
  Canvas c(W, H);
  Rgb skin{236, 196, 160}, legs{60, 50, 80}, hair{70, 40, 20};
  if (p.back) tunic = shade(tunic, 0.75);
  if (p.struck) tunic = {250, 250, 250};
  if (p.fall > 0) {
    // Lying down by degrees: the figure turned and lowered.
    int lie = p.fall;
    int y = H - 10 - (3 - lie) * 6;
    c.ellipse(W / 2, y, 8 + lie * 3, 7 - lie, tunic);
    c.ellipse(W / 2 + 10 + lie, y - 2, 5, 5, skin);
    c.ellipse(W / 2 - 12 - lie, y + 2, 4, 3, legs);
    return scaledPng(c, 2);
  }
  c.rect(14 + p.step * 2, 44, 5, 18, legs);
  c.rect(21 - p.step * 2, 44, 5, 18, legs);
  c.ellipse(20, 34, 10, 13, tunic);
  c.rect(8 + (p.lunge ? -4 : 0), 26, 4, 16, skin);
  c.rect(28 + (p.lunge ? 6 : 0), 26 + (p.lunge ? -4 : 0), 4, 16, skin);
  if (p.lunge) c.rect(34, 6, 3, 22, {200, 200, 210});  // the blade
  c.ellipse(20, 14, 8, 9, p.back ? hair : skin);
  if (!p.back) {
    c.rect(12, 5, 16, 5, hair);
    c.put(17, 14, {20, 20, 20});
    c.put(23, 14, {20, 20, 20});
  }
  return scaledPng(c, 2);
}

// A four-legged beast drawn on 56 x 40 and shown at three times that, its
// head under the bar and name 133 pixels over its feet.
std::string monsterFrame(const Pose& p, Rgb fur) {
  const int W = 56, H = 40;
  Canvas c(W, H);
  if (p.back) fur = shade(fur, 0.75);
  if (p.struck) fur = {255, 255, 255};
  if (p.fall > 0) {
    // Falling on its side by degrees: the legs turn out, the head drops.
    const int lift = (3 - p.fall) * 4, y = H - 12 + p.fall - lift / 2;
    for (int leg = 0; leg < 4; ++leg)
      c.rect(14 + leg * 8, y + 4 - (p.fall >= 2 ? 2 : 0), 3 + (p.fall >= 2 ? 6 : 0),
             p.fall >= 2 ? 3 : 9, shade(fur, 0.6));
    c.ellipse(27, y, 19, 7 - p.fall / 2, fur);
    c.ellipse(46, y + p.fall, 7, 6, fur);
    c.rect(44, y - 6 + p.fall, 3, 4, shade(fur, 0.6));
    return scaledPng(c, 3);
  }
  for (int leg = 0; leg < 4; ++leg) {
    int x = 12 + leg * 9 + ((leg % 2 == 0) ? p.step * 2 : -p.step * 2);
    c.rect(x, 26, 4, 13, shade(fur, 0.6));
  }
  c.ellipse(27, 22, 19, 9, fur);
  int hx = p.lunge ? 48 : 44;
  c.ellipse(hx, 14, 8, 7, fur);
  c.rect(hx - 4, 5, 3, 5, shade(fur, 0.6));
  c.rect(hx + 2, 5, 3, 5, shade(fur, 0.6));
  c.put(hx + 3, 13, {250, 230, 40});
  c.rect(6, 16, 6, 3, fur);  // the tail
  return scaledPng(c, 3);
}

bool writeActors(const std::string& out) {
  // Offsets place the frame's feet on the cell point.
  {
    std::vector<std::string> frames;
    std::vector<int16_t> offsets;
    for (int k = 0; k < 44; ++k) {
      frames.push_back(humanFrame(humanPose(k), {60, 110, 200}));
      offsets.insert(offsets.end(), {-40, -120});
    }
    if (!writeFile(out + "human/model/00001.mdp", QZPackageWriter::mdp(frames, offsets)))
      return false;
  }
  const Rgb furs[] = {{130, 130, 140}, {140, 90, 50}};
  for (int m = 0; m < 2; ++m) {
    std::vector<std::string> frames;
    std::vector<int16_t> offsets;
    for (int k = 0; k < 27; ++k) {
      frames.push_back(monsterFrame(monsterPose(k), furs[m]));
      offsets.insert(offsets.end(), {-84, -108});
    }
    char name[64];
    snprintf(name, sizeof(name), "monster/%05d.mdp", m + 1);
    if (!writeFile(out + name, QZPackageWriter::mdp(frames, offsets))) return false;
  }
  return true;
}

// The sounds the demo game asks for: the buttons' click (game sound 3)
// and the hero's step (game sound 17), short MP3 clips of the demo
// server's voice writer (the host's audio engine plays nothing).
bool writeSounds(const std::string& out) {
  const struct {
    const char* path;
    uint32_t ms;
  } sounds[] = {{"sounds/game/00003.mp3", 100}, {"sounds/game/00017.mp3", 70}};
  for (const auto& sound : sounds) {
    const std::vector<uint8_t> mp3 = demoserver::voiceClipMp3(sound.ms);
    if (!writeFile(out + sound.path, std::string(mp3.begin(), mp3.end()))) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder;
  qzcli::QZCommandLine cli(argv[0],
                           "Writes the world demo's assets (map, tiles, minimap, UI atlases, actor "
                           "packages, sounds) into OUT/res.");
  cli.addPositional("OUT", "the folder the files go to", &folder);
  if (const int code = cli.parse(argc, argv); code >= 0) return code;
  std::string out = folder + "/res/";
  if (!writeMap(out) || !writeUIAtlases(out) || !writeStarAtlas(out) || !writeActors(out) ||
      !writeSounds(out)) {
    fprintf(stderr, "%s: %s: cannot write into it\n", cli.program().c_str(), out.c_str());
    return 1;
  }
  printf("world assets in %s\n", out.c_str());
  return 0;
}
