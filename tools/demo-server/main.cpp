// A small stand-alone game server for the demo: serves the handshake on
// 127.0.0.1, plays the demo scene to each client that connects (DemoScene.h)
// and answers the client's requests.
//
//   qzdemo_server [--port N] [--port-file FILE] [--seconds S] [--selftest]
//                 [--account NAME] [--password TEXT]
//
// With port 0 (the default) a free port is taken; --port-file writes the
// port listened on into the file (the demo script reads it). The login
// lets in the one demo account (hero, demo by default).
//
// --selftest connects our own client to it, logs in with a wrong and the
// right password, asks to enter the world, plays the scene ten times
// faster, sends a move and a turn, and exits 0 when both login answers, the
// whole scene (the chat line and a voice clip of whole MP3 frames among
// it; each hit's outcome with the damage shown first, the fight's wolf's
// adding up to its health) and the move's acceptance (and nothing for the turn) came back
// intact.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "DemoScene.h"
#include "DemoVoiceClip.h"
#include "common/encrypt/md5.h"
#include "qznet/QZNetParser.h"
#include "tests/support/QZTestGameServer.h"
#include "tools/cli/QZCommandLine.h"

namespace {

uint32_t nowMs() {
  using namespace std::chrono;
  return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// What the self-test's client received.
struct Seen {
  int mapChanges = 0, appears = 0, walks = 0, hits = 0, damage = 0, deaths = 0;
  int moveAccepted = 0, otherAnswers = 0;
  int loginsRefused = 0, loginsAccepted = 0;
  int chatLines = 0, voiceClips = 0;  // clips: of the line's id, whole frames
  int done = -1;                      // the step count of the scene's end
  // Hit outcomes (5.7): the damage shown on the fight's wolf adds up to its
  // health; a second value or a damage of 0 or less is out of order.
  int wolfDamage = 0, misread = 0;
};

void readOne(QZStreamBuffer* m, Seen& seen) {
  const int category = m->readUnsignedChar();
  const int sub = m->readUnsignedChar();
  if (category == demoserver::kLoginCategory && sub == demoserver::kLoginAnswerSubId) {
    ++(m->readUnsignedChar() == 1 ? seen.loginsAccepted : seen.loginsRefused);
    return;
  }
  if (category == 0 && sub == 13) ++seen.mapChanges;
  if (category == 0 && (sub == 2 || sub == 4)) ++seen.appears;
  if (category == 0 && sub == 9) ++seen.walks;
  if (category == 0 && sub == 26) ++seen.hits;
  if (category == 5 && sub == 7) {
    unsigned long long target = 0;
    int shown = 0, second = 0, sound = 0;
    *m >> target >> shown >> second >> sound;
    ++seen.damage;
    if (target == demoserver::kFightWolfId) seen.wolfDamage += shown;
    if (shown <= 0 || second != 0 || sound != 0) ++seen.misread;
  }
  if (category == 0 && sub == 35) ++seen.deaths;
  if (category == 0 && sub == 24) {
    const int result = m->readUnsignedChar(), action = m->readUnsignedChar();
    if (result == 1 && action == 1)
      ++seen.moveAccepted;
    else
      ++seen.otherAnswers;
  }
  if (category == demoserver::kChatCategory && sub == demoserver::kChatLineSubId) {
    unsigned long long speaker = 0;
    std::string name, words;
    unsigned int clipId = 0;
    *m >> speaker >> name >> words >> clipId;
    if (!name.empty() && !words.empty() && clipId == demoserver::kVoiceClipId) ++seen.chatLines;
  }
  if (category == demoserver::kChatCategory && sub == demoserver::kChatVoiceSubId) {
    const uint32_t id = uint32_t(m->readInt());
    const size_t size = m->readUnsignedShort();
    std::vector<uint8_t> clip(size);
    const bool whole = m->pop_data(reinterpret_cast<char*>(clip.data()), int(size)) == int(size);
    bool frames = whole && size > 0 && size % demoserver::kClipFrameBytes == 0;
    for (size_t at = 0; frames && at < size; at += demoserver::kClipFrameBytes)
      frames = clip[at] == 0xFF && (clip[at + 1] & 0xFE) == 0xFA;  // MPEG-1 Layer III sync
    if (id == demoserver::kVoiceClipId && frames) ++seen.voiceClips;
  }
  if (category == demoserver::kSceneDoneCategory && sub == demoserver::kSceneDoneSubId)
    seen.done = m->readInt();
}

// A login body as the client writes it: name, the MD5 text of the
// password, span and server ids.
void pushLogin(QZNetParser* client, const std::string& name, const std::string& password) {
  char digest[33] = {0};
  MD5Encode(digest, password.data(), unsigned(password.size()));
  QZStreamBuffer* login = QZStreamBuffer::alloc_buffer(0);
  *login << demoserver::kLoginCategory << demoserver::kLoginSubId;
  login->writeString(name.c_str());
  login->writeString(digest);
  *login << 0 << 1;
  client->pushMsg(login);
  login->release();
}

int runSelftest(qztest::QZTestGameServer& server, const demoserver::DemoAccount& account) {
  demoserver::ScenePlayer player(server, 0.1, account);
  QZNetParser* client = QZNetParser::shareInstance();
  client->setServerInfo("127.0.0.1", server.port());
  if (client->startup() != 0) return 1;
  Seen seen;
  bool entered = false, sentMove = false;
  // Each wait ends once its condition holds; the ceiling is generous for a
  // busy machine.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < end && (seen.done < 0 || seen.moveAccepted == 0)) {
    player.poll(nowMs());
    while (QZStreamBuffer* m = client->peekMsg()) {
      readOne(m, seen);
      client->clearMsg(QZNetParser::RECV_TYPE);
    }
    if (!entered && client->getCurNetworkState() == NET_STATE_VERIFIED) {
      pushLogin(client, account.name, account.password + "x");  // refused
      pushLogin(client, account.name, account.password);
      QZStreamBuffer* enter = QZStreamBuffer::alloc_buffer(0);
      *enter << demoserver::kEnterCategory << demoserver::kEnterSubId;
      client->pushMsg(enter);
      enter->release();
      entered = true;
    }
    if (!sentMove && seen.mapChanges > 0) {
      // A turn (no answer), then a walk from the hero's cell to the east.
      QZStreamBuffer* turn = QZStreamBuffer::alloc_buffer(0);
      *turn << static_cast<unsigned char>(1) << static_cast<unsigned char>(4)
            << static_cast<unsigned char>(2);
      client->pushMsg(turn);
      turn->release();
      QZStreamBuffer* move = QZStreamBuffer::alloc_buffer(0);
      *move << static_cast<unsigned char>(1) << static_cast<unsigned char>(1)
            << static_cast<unsigned short>(demoserver::kHeroX)
            << static_cast<unsigned short>(demoserver::kHeroY) << static_cast<unsigned short>(2)
            << static_cast<unsigned int>(0);
      client->pushMsg(move);
      move->release();
      sentMove = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  client->cleanup();
  const std::vector<demoserver::SceneStep> scene = demoserver::demoScene();
  const size_t steps = scene.size();
  int outcomes = 0;
  for (const demoserver::SceneStep& step : scene)
    if (step.msg.size() >= 2 && step.msg[0] == 5 && step.msg[1] == 7) ++outcomes;
  printf(
      "selftest: %d map change, %d appear, %d walks, %d hits, %d damage (%d expected; %d HP on "
      "wolf %llu of %d, %d out of order), %d death, end after %d steps (%zu expected), move "
      "accepted %d, other answers %d, logins accepted %d, refused %d, chat lines %d, voice clips "
      "%d\n",
      seen.mapChanges, seen.appears, seen.walks, seen.hits, seen.damage, outcomes, seen.wolfDamage,
      demoserver::kFightWolfId, demoserver::kFightWolfHp, seen.misread, seen.deaths, seen.done,
      steps - 1, seen.moveAccepted, seen.otherAnswers, seen.loginsAccepted, seen.loginsRefused,
      seen.chatLines, seen.voiceClips);
  const bool ok = seen.mapChanges == 1 && seen.appears == 5 && seen.walks > 0 && seen.hits > 0 &&
                  seen.damage == outcomes && outcomes > 0 && seen.misread == 0 &&
                  seen.wolfDamage == demoserver::kFightWolfHp && seen.deaths == 1 &&
                  seen.done == int(steps - 1) && seen.moveAccepted == 1 && seen.otherAnswers == 0 &&
                  seen.loginsAccepted == 1 && seen.loginsRefused == 1 && seen.chatLines == 1 &&
                  seen.voiceClips == 1;
  printf("selftest: %s\n", ok ? "passed" : "FAILED");
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  long port = 0, seconds = 0;
  setvbuf(stdout, nullptr, _IOLBF, 0);  // its log is read while it runs
  bool selftest = false;
  std::string portFile;
  qzcli::QZCommandLine cli(argv[0],
                           "The demo game server on 127.0.0.1: plays the demo scene for the client "
                           "that asks to enter the world and accepts its moves.");
  cli.addPort("--port", "port to listen on; 0 takes a free one", &port);
  cli.addText("--port-file", "FILE", "file the port is written to once the server listens",
              &portFile);
  cli.addNumber("--seconds", "S", "stop after S seconds", 1, 4000000, "", &seconds,
                "run until stopped");
  cli.addFlag("--selftest", "connect our own client, play the whole scene and exit", &selftest);
  demoserver::DemoAccount account;
  cli.addText("--account", "NAME", "the account the login lets in", &account.name);
  cli.addText("--password", "TEXT", "that account's password", &account.password);
  if (const int code = cli.parse(argc, argv); code >= 0) return code;
  qztest::QZTestGameServer server;
  if (!server.start(static_cast<uint16_t>(port))) {
    fprintf(stderr, "demo server: cannot listen on 127.0.0.1:%ld\n", port);
    return 1;
  }
  printf("demo server: listening on 127.0.0.1:%u\n", server.port());
  fflush(stdout);
  if (!portFile.empty()) {
    FILE* f = fopen(portFile.c_str(), "w");
    bool written = f != nullptr && fprintf(f, "%u\n", server.port()) > 0;
    if (f != nullptr && fclose(f) != 0) written = false;
    if (!written) return cli.failFile(portFile, "cannot write the port");
  }
  if (selftest) return runSelftest(server, account);

  demoserver::ScenePlayer player(server, 1.0, account);
  const uint32_t start = nowMs();
  while (seconds <= 0 || nowMs() - start < uint32_t(seconds) * 1000u) {
    player.poll(nowMs());
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  printf("demo server: %d connections, %d handshakes, %zu scene steps sent, %zu answers\n",
         server.connections(), server.handshakes(), player.stepsSent(), player.answersSent());
  return 0;
}
