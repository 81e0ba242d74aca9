#include "DemoScene.h"

#include "common/encrypt/md5.h"

#include <algorithm>
#include <cstdio>

#include "DemoVoiceClip.h"
#include "tests/support/ServerMsgWriter.h"

namespace demoserver {

namespace {

using qztest::ServerMsg;

// Monster ids of the "monster" table: 1 wolf, 2 boar (model ids alike).
constexpr int kWolf = 1, kBoar = 2;

ServerMsg monsterAppears(unsigned long long id, int kind, const char* name, int x, int y, int dir,
                         uint32_t hp) {
  ServerMsg m(0, 2);
  m.u8(1).u64(id).text(name).u16(uint16_t(x)).u16(uint16_t(y)).u32(uint32_t(kind)).u8(uint8_t(dir));
  m.u32(uint32_t(kind)).u8(5).u32(hp).u32(0).u32(hp).u32(0).u16(700).u16(1000);
  m.u32(0).u32(0).u32(0).u32(0xFFFFFF).u8(0);
  return m.u8(0).u8(0);  // no buffs, no effects
}

// A player character of body 1 with full health.
ServerMsg playerAppears(unsigned long long id, const char* name, int x, int y, int dir,
                        uint32_t hp) {
  ServerMsg m(0, 4);
  m.u64(id).text(name).u8(1).u16(uint16_t(x)).u16(uint16_t(y));
  m.u32(1).u32(hp).u32(50).u32(hp).u32(50).u16(500);  // body, life, mana, move speed
  m.u8(1).u8(1).u8(20).u32(0);                        // sex, job, level, circle
  m.u32(0).u32(0).u32(0).u32(0).u32(0).u32(0);        // weapon, mount, wing, reserved, social
  m.u16(0).u16(900).u8(uint8_t(dir)).u32(0);          // face, attack speed, direction, state
  m.u8(0).u32(0).u32(0).u8(0).u32(0).u32(0).u32(0);   // titles, vip, team, ride
  m.u32(0xFFFFFF).u32(0).u32(0).u32(0);               // name colour, colour, mount, power
  return m.u8(0);                                     // no effects
}

ServerMsg walk(unsigned long long id, int x, int y, int dir) {
  return ServerMsg(0, 9).u64(id).u16(uint16_t(x)).u16(uint16_t(y)).u8(uint8_t(dir));
}

ServerMsg hit(unsigned long long id, int dir) {
  return ServerMsg(0, 26).u64(id).u8(1).u8(uint8_t(dir)).u16(0).i32(0);
}

// A hit's outcome (category 5, sub-id 7): the target, the damage its
// digits show, a second value shown apart (none here) and no sound.
ServerMsg hurt(unsigned long long id, int damage) {
  return ServerMsg(5, 7).u64(id).i32(damage).i32(0).i32(0);
}

}  // namespace

std::vector<SceneStep> demoScene() {
  std::vector<SceneStep> s;
  auto at = [&s](uint32_t ms, const ServerMsg& m, const std::string& what) {
    s.push_back({ms, m.bytes(), what});
  };
  const unsigned long long wolfA = 1001, wolfB = kFightWolfId, boar = 1003;
  const unsigned long long aria = 2001, bram = 2002;

  at(300, ServerMsg(0, 13).text("meadow").text("meadow").u16(1).u16(kHeroX).u16(kHeroY).u8(0).u8(0),
     "map change to meadow");
  // Around the hero's start, in the camera's view while the hero stands
  // there (the touch script sends it on its way after the fights): Aria
  // walks along row 22, a wolf prowls below her; Bram's fight, then the
  // boar's, a few cells up and to the right of the hero.
  at(900, playerAppears(aria, "Aria", 3, 22, 2, 300), "Aria appears");
  at(900, monsterAppears(wolfA, kWolf, "wolf", 13, 24, 6, 120), "wolf 1001 appears");
  at(900, playerAppears(bram, "Bram", 8, 16, 2, 300), "Bram appears");
  at(900, monsterAppears(wolfB, kWolf, "wolf", 13, 17, 6, kFightWolfHp), "wolf 1002 appears");
  at(900, monsterAppears(boar, kBoar, "boar", 18, 20, 6, 200), "boar 1003 appears");

  for (int i = 0; i < 5; ++i) at(1400 + 600 * i, walk(aria, 4 + i, 22, 2), "Aria walks");
  // Once the wolf is dead, the boar comes from the pond's south-west shore.
  const int boarWay[][2] = {{17, 19}, {16, 19}, {15, 19}, {15, 18}, {14, 18}};
  for (int i = 0; i < 5; ++i)
    at(6600 + 200 * i, walk(boar, boarWay[i][0], boarWay[i][1], 6), "boar 1003 walks");
  for (int i = 0; i < 4; ++i) at(1600 + 700 * i, walk(wolfA, 12 - i, 24, 6), "wolf 1001 walks");
  // Aria shows off her blade's stars and says so, a clip of 2.5 s.
  at(1800,
     ServerMsg(kChatCategory, kChatLineSubId)
         .u64(aria)
         .text("Aria")
         .text("my blade <IMG IMGFILE='itemStrongStar#85'/>")
         .u32(kVoiceClipId)
         .u32(kVoiceClipMs),
     "Aria's chat line");
  const std::vector<uint8_t> clip = voiceClipMp3(kVoiceClipMs);
  at(1900,
     ServerMsg(kChatCategory, kChatVoiceSubId)
         .u32(kVoiceClipId)
         .u16(uint16_t(clip.size()))
         .raw(clip),
     "Aria's voice clip");
  // Bram walks up to wolf 1002 and fights it; the wolf bites back. Its
  // health goes in four hits.
  for (int i = 0; i < 3; ++i)
    at(1200 + 500 * i, walk(bram, 9 + i, 17, 3 - (i > 0 ? 1 : 0)), "Bram walks");
  const int damage[] = {23, 31, 27, 39};
  for (int i = 0; i < 4; ++i) {
    const uint32_t t = 3400 + 800 * uint32_t(i);
    at(t, hit(bram, 2), "Bram hits wolf 1002");
    at(t + 250, hurt(wolfB, damage[i]), "wolf 1002 loses " + std::to_string(damage[i]) + " HP");
    if (i < 3) {
      at(t + 450, hit(wolfB, 6), "wolf 1002 bites Bram");
      at(t + 650, hurt(bram, 14), "Bram loses 14 HP");
    }
  }
  at(6100, ServerMsg(0, 35).u64(wolfB).u64(bram).i32(0), "wolf 1002 dies");
  // The boar reaches Bram, who strikes it once; it gores him.
  at(7600, walk(bram, 13, 18, 3), "Bram walks");
  at(8000, hit(bram, 2), "Bram hits boar 1003");
  at(8200, hurt(boar, 35), "boar 1003 loses 35 HP");
  at(8400, hit(boar, 6), "boar 1003 gores Bram");
  at(8400, ServerMsg(0, 5).u64(wolfB), "wolf 1002 disappears");
  at(8600, hurt(bram, 14), "Bram loses 14 HP");
  at(9000, ServerMsg(kSceneDoneCategory, kSceneDoneSubId).u32(0), "scene done");

  std::stable_sort(s.begin(), s.end(),
                   [](const SceneStep& a, const SceneStep& b) { return a.atMs < b.atMs; });
  // The count of steps before the end goes into the end message.
  SceneStep& done = s.back();
  const uint32_t n = uint32_t(s.size() - 1);
  for (int i = 0; i < 4; ++i) done.msg[2 + size_t(i)] = uint8_t(n >> (8 * i));
  return s;
}

namespace {

// Reads a 16-bit length, that many bytes and their zero byte at off.
bool takeText(const qztest::Bytes& b, size_t& off, std::string& out) {
  if (off + 2 > b.size()) return false;
  const size_t n = size_t(b[off]) | size_t(b[off + 1]) << 8;
  off += 2;
  if (off + n + 1 > b.size() || b[off + n] != 0) return false;
  out.assign(reinterpret_cast<const char*>(b.data() + off), n);
  off += n + 1;
  return true;
}

}  // namespace

qztest::Bytes loginAnswer(const qztest::Bytes& request, const DemoAccount& account) {
  if (request.size() < 2 || request[0] != kLoginCategory || request[1] != kLoginSubId) return {};
  size_t off = 2;
  std::string name, digest;
  if (!takeText(request, off, name) || !takeText(request, off, digest) || off + 8 != request.size())
    return ServerMsg(kLoginCategory, kLoginAnswerSubId).u8(0).text("a broken login").bytes();
  char expected[33] = {0};
  if (!account.password.empty())
    MD5Encode(expected, account.password.data(), unsigned(account.password.size()));
  if (name != account.name || digest != expected)
    return ServerMsg(kLoginCategory, kLoginAnswerSubId)
        .u8(0)
        .text("unknown account or wrong password")
        .bytes();
  return ServerMsg(kLoginCategory, kLoginAnswerSubId)
      .u8(1)
      .u64(kHeroId)
      .text(kHeroName)
      .u16(kHeroX)
      .u16(kHeroY)
      .u32(400)
      .u32(100)
      .u16(30)
      .bytes();
}

qztest::Bytes answerFor(const qztest::Bytes& request) {
  if (request.size() < 2) return {};
  const uint8_t category = request[0], sub = request[1];
  if (category == 1 && (sub == 1 || sub == 2))
    return ServerMsg(0, 24).u8(1).u8(sub).u8(0).u8(0).bytes();
  if (category == 5 && sub == 6) return ServerMsg(0, 24).u8(1).u8(sub).u8(0).u8(0).bytes();
  if (category == 5 && sub == 2) return ServerMsg(0, 24).u8(1).u8(sub).u8(1).u8(0).bytes();
  return {};
}

ScenePlayer::ScenePlayer(qztest::QZTestGameServer& server, double timeScale, DemoAccount account)
    : m_Server(server), m_Steps(demoScene()), m_fScale(timeScale), m_Account(std::move(account)) {}

void ScenePlayer::poll(uint32_t nowMs) {
  if (!m_Server.hasClient()) return;
  if (m_Server.connections() != m_nConnection) {  // a new client: no scene until it asks
    m_nConnection = m_Server.connections();
    m_bPlaying = false;
    printf("demo server: connection %d\n", m_nConnection);
  }
  std::vector<qztest::ReceivedPacket> got = m_Server.packets();
  for (; m_nSeenPackets < got.size(); ++m_nSeenPackets) {
    const qztest::ReceivedPacket& p = got[m_nSeenPackets];
    if (!p.body_ok) {
      printf("demo server: a client packet failed its check, ignored\n");
      continue;
    }
    if (p.body.size() == 2 && p.body[0] == kEnterCategory && p.body[1] == kEnterSubId) {
      printf("demo server: the client enters the world: the scene starts\n");
      m_bPlaying = true;
      m_nStartMs = nowMs;
      m_nNext = 0;
      continue;
    }
    qztest::Bytes answer = loginAnswer(p.body, m_Account);
    if (!answer.empty())
      printf("demo server: a login %s\n", answer[2] == 1 ? "accepted" : "refused");
    else
      answer = answerFor(p.body);
    if (!answer.empty() && m_Server.sendPacket(answer)) ++m_nAnswers;
  }
  while (m_bPlaying && m_nNext < m_Steps.size() &&
         double(nowMs - m_nStartMs) >= m_Steps[m_nNext].atMs * m_fScale) {
    const SceneStep& step = m_Steps[m_nNext++];
    if (m_Server.sendPacket(step.msg)) ++m_nSent;
    printf("demo server: %5u ms  %s\n", step.atMs, step.what.c_str());
  }
  fflush(stdout);
}

}  // namespace demoserver
