#pragma once
// Posts a local file (a screen capture, a photo) to a web server through
// the engine's HTTP client and hands the server's reply to a script
// handler: (tag, reply text) on success, (tag, nil) on an HTTP error, two
// nils when no response came. One object may send several requests; the
// handler given last answers every reply that arrives afterwards (a
// replaced handler is released).
#include "platform/engine/Object.h"

namespace engine {
class HttpClient;
class HttpResponse;
}  // namespace engine

class QZHttpUpload : public engine::Object {
 public:
  // Bytes of a reply written to the log.
  static constexpr int kLoggedReplyBytes = 63;
  // Longest URL uploadPhoto formats (without the terminator).
  static constexpr int kMaxPhotoUrl = 127;

  static QZHttpUpload* create();
  QZHttpUpload() = default;
  ~QZHttpUpload() override;

  // The check number of a photo upload (at most six decimal digits), which
  // the upload server computes from the same two numbers to verify it.
  static unsigned int checkNumber(unsigned int first, int second);
  // Whether a URL format holds literal text, "%%" and exactly one integer
  // conversion (flags "-0+ #", a width, then d, i, u, x, X or o).
  static bool isPhotoUrlFormat(const char* format);

  // The URL is urlFormat with the check number; a format that is not a
  // photo URL format, or a URL longer than kMaxPhotoUrl, sends nothing
  // (logged). Returns whether the request went out.
  bool uploadPhoto(const char* filePath, const char* urlFormat, const char* tag, unsigned int first,
                   int second, int handler);
  // POSTs the whole file (an empty body when it cannot be read). Returns
  // whether the request went out (false only for a missing URL).
  bool uploadFile(const char* url, const char* filePath, const char* tag, int handler);

  void onHttpRequestCompleted(engine::HttpClient* client, engine::HttpResponse* response);

  int getScriptHandler() const { return m_nScriptHandler; }

 private:
  void setScriptHandler(int handler);
  void onResponse(engine::Object* client, engine::Object* response);

  int m_nScriptHandler = 0;
};
