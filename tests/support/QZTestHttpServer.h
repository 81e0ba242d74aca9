// A small HTTP/1.1 server on 127.0.0.1 for tests, benchmarks and the demo.
//
// Every path gets a scripted answer (status, body, Range handling, a broken
// connection after N body bytes, delays, pacing) or is served from a folder.
// Each request the server receives is recorded: request line, headers in
// their order, and the body (chunked bodies decoded).
//
//   QZTestHttpServer server;
//   ASSERT_TRUE(server.start());                          // free port
//   server.set_answer("/a.bin", QZTestHttpAnswer::ok(bytes));
//   server.set_script("/flaky", {QZTestHttpAnswer::status_only(503),
//                                QZTestHttpAnswer::ok("fine")});
//   server.serve_folder("/assets/", "/tmp/some/folder");
//   ... fetch server.url("/a.bin") ...
//   server.wait_for_requests(1, 2000);
//   QZTestHttpRecord r = server.requests()[0];  // r.method, r.header("Range")
//
// A script hands out one answer per request, in order; its last answer then
// serves every further request. Paths without an answer get 404. Connections
// are kept alive unless the client asks for "Connection: close" or an answer
// breaks them. `stop` (also run by the destructor) ends every connection and
// every delay at once.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct QZTestHttpAnswer {
  int status = 200;                         // 200, 206, 404, 503, ...
  std::shared_ptr<const std::string> body;  // the resource (or the error page)
  bool honour_range = true;                 // a 200 answer honours "Range: bytes=..."
  long long break_after = -1;               // close the connection after this many body bytes
  int delay_ms = 0;                         // pause before the status line
  size_t pace_bytes = 0;                    // with pace_ms: pause pace_ms after every
  int pace_ms = 0;                          //   pace_bytes body bytes (a slow transfer)
  std::vector<std::string> headers;         // extra header lines ("Name: value")
  bool announce_length = true;              // false: no Content-Length; the body ends
                                            //   when the server closes the connection

  static QZTestHttpAnswer ok(std::string body);
  static QZTestHttpAnswer ok(std::shared_ptr<const std::string> body);
  // A status with a short text page as its body.
  static QZTestHttpAnswer status_only(int status);
};

struct QZTestHttpRecord {
  std::string method;   // "GET", "POST", ...
  std::string target;   // as sent: path and query (or an absolute URL through a proxy)
  std::string version;  // "HTTP/1.1"
  std::vector<std::pair<std::string, std::string>> headers;  // in order received
  std::string body;
  int connection = 0;  // serial number of the connection (1 = first accepted)
  std::chrono::steady_clock::time_point received;  // when the request was complete

  // The first header of that name (case-insensitive), "" when absent.
  std::string header(const std::string& name) const;
  bool has_header(const std::string& name) const;
  // The target without its query string.
  std::string path() const;
};

class QZTestHttpServer {
 public:
  QZTestHttpServer();
  ~QZTestHttpServer();
  QZTestHttpServer(const QZTestHttpServer&) = delete;
  QZTestHttpServer& operator=(const QZTestHttpServer&) = delete;

  // Listens on 127.0.0.1; port 0 takes a free port. False when it cannot bind.
  bool start(uint16_t port = 0);
  void stop();
  uint16_t port() const { return m_port; }
  // "http://127.0.0.1:<port>" followed by the path.
  std::string url(const std::string& path) const;

  // Answers for a path (exact match of the target's path, query ignored).
  void set_answer(const std::string& path, QZTestHttpAnswer answer);
  void set_script(const std::string& path, std::vector<QZTestHttpAnswer> answers);
  void remove_answer(const std::string& path);
  // Serves the files under folder for targets beginning with prefix (which
  // should end with '/'); GET and HEAD, Range honoured; ".." is refused.
  void serve_folder(const std::string& prefix, const std::string& folder);

  std::vector<QZTestHttpRecord> requests() const;
  size_t request_count() const;
  size_t request_count(const std::string& path) const;
  // Waits until at least n requests were recorded; false on time-out.
  bool wait_for_requests(size_t n, int timeout_ms) const;
  void clear_requests();
  // Bodies of PUT/POST requests are recorded unless switched off (benchmarks).
  void set_record_bodies(bool on);
  int connections_accepted() const;

 private:
  struct Connection;
  void accept_loop();
  void serve_connection(int fd, int serial);
  bool pick_answer(const std::string& path, QZTestHttpAnswer& answer);
  bool folder_answer(const std::string& path, QZTestHttpAnswer& answer);
  bool pause(int ms);  // false when stopping
  bool stopping() const;
  void reap_finished();

  int m_listen_fd = -1;
  uint16_t m_port = 0;
  std::thread m_acceptor;

  mutable std::mutex m_mutex;
  mutable std::condition_variable m_cond;  // requests recorded, stop
  bool m_stopping = false;
  std::map<std::string, std::vector<QZTestHttpAnswer>> m_scripts;
  std::map<std::string, size_t> m_script_pos;
  std::vector<std::pair<std::string, std::string>> m_folders;
  std::vector<QZTestHttpRecord> m_records;
  bool m_record_bodies = true;
  int m_accepted = 0;
  std::vector<std::unique_ptr<Connection>> m_connections;
};
