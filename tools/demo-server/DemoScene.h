// The demo game server's scene: the server messages it plays to a client
// after the handshake, each at its time, and the answers it gives to the
// client's requests instead of echoing them.
//
// The scene starts when the connected client asks to enter the world (the
// entry request: category 0, sub-id 1, no body; the demo's stand-in for the
// login), and starts again for each client that asks anew.
//
// The scene, on the map "meadow" (scene 1, the demo assets): the map change
// that puts the hero on (6, 20); monsters and players that appear and walk;
// a fight of normal hits and their outcomes (category 5, sub-id 7: the
// target, the damage shown, a second value, a sound) that ends in a wolf's
// death, and a boar struck once; Aria's chat line with her voice clip (category 9:
// sub-id 1 the line, sub-id 2 the clip); and last the scene's end
// (category 35, sub-id 9, the number of scene steps), after which the
// client goes on alone.
//
// The chat line: the speaker's id (64-bit) and name, the words in the
// rich-text markup the speaker's client wrote, the id of the voice clip
// that follows (0: none) and its length in milliseconds. The clip: its id
// (32-bit), its byte count (16-bit) and the MP3 bytes (DemoVoiceClip.h).
//
// The login (category 255, sub-id 1: the account's name, the MD5 text of
// its password, the span and server ids) is checked against the demo
// account and answered with the scripts' own category 255, sub-id 2: 1, the
// hero's id, name and cell, HP, MP and level; or 0 and the reason.
//
// Answers: a move body (category 1, sub-id 1 walk or 2 run) and a normal
// hit (5.6) are accepted by sub-id 24 (result 1, the request's sub-id, no
// skill check, no value); a skill (5.2) is accepted with its skill check.
// Other requests get no answer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/QZTestGameServer.h"

namespace demoserver {

constexpr uint8_t kEnterCategory = 0, kEnterSubId = 1;
constexpr uint8_t kSceneDoneCategory = 35;
constexpr uint8_t kSceneDoneSubId = 9;
constexpr uint8_t kChatCategory = 9, kChatLineSubId = 1, kChatVoiceSubId = 2;
constexpr uint32_t kVoiceClipId = 77, kVoiceClipMs = 2500;
// The wolf Bram fights: its health at its appearance, which the damage of
// its hits adds up to.
constexpr unsigned long long kFightWolfId = 1002;
constexpr int kFightWolfHp = 120;
// The hero the client makes its main actor, and where the scene puts it.
constexpr unsigned long long kHeroId = 7;
constexpr int kHeroX = 6, kHeroY = 20;

struct SceneStep {
  uint32_t atMs;      // after the handshake
  qztest::Bytes msg;  // category, sub-id, body
  std::string what;   // for the log
};

constexpr uint8_t kLoginCategory = 255, kLoginSubId = 1, kLoginAnswerSubId = 2;
constexpr const char* kHeroName = "Hero";

// The account the demo server lets in (settings of qzdemo_server).
struct DemoAccount {
  std::string name = "hero";
  std::string password = "demo";
};

// The answer to a login body; empty when the body is not a login.
qztest::Bytes loginAnswer(const qztest::Bytes& request, const DemoAccount& account);

// The whole scene in time order.
std::vector<SceneStep> demoScene();

// The answer to one client request; empty when it gets none.
qztest::Bytes answerFor(const qztest::Bytes& request);

// Plays the scene over the server to the client of its latest handshake
// and answers that client's requests; poll often from one thread.
class ScenePlayer {
 public:
  // timeScale < 1 plays the scene faster (the self-test).
  explicit ScenePlayer(qztest::QZTestGameServer& server, double timeScale = 1.0,
                       DemoAccount account = DemoAccount());
  // Answers the requests that arrived (an entry request starts the scene)
  // and sends the steps due; a new connection stops the scene until its
  // client asks to enter.
  void poll(uint32_t nowMs);
  bool sceneDone() const { return m_bPlaying && m_nNext >= m_Steps.size(); }
  size_t stepsSent() const { return m_nSent; }
  size_t answersSent() const { return m_nAnswers; }

 private:
  qztest::QZTestGameServer& m_Server;
  std::vector<SceneStep> m_Steps;
  double m_fScale;
  DemoAccount m_Account;
  int m_nConnection = 0;
  bool m_bPlaying = false;
  uint32_t m_nStartMs = 0;
  size_t m_nNext = 0;
  size_t m_nSeenPackets = 0;
  size_t m_nSent = 0;
  size_t m_nAnswers = 0;
};

}  // namespace demoserver
