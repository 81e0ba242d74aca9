/*
 * Runs a scripted HTTP/1.1 server with one accepting thread and one thread per connection. The
 * accept loop hands a new socket to a connection thread, which parses a request, records it, picks
 * an answer and sends it, then goes round again while the connection may stay open. Scripts,
 * folders, records, the connection list and the stop flag are shared under one mutex, and a
 * condition variable wakes both tests waiting for requests and delays that must end on stop.
 * Blocking socket work is done in short polls so that a stop is noticed quickly. Connection
 * threads never close their own descriptor; that happens after they are joined.
 */
#include "tests/support/QZTestHttpServer.h"

#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "tests/support/LoopbackSocket.h"

namespace {

constexpr size_t kMaxHeaderBytes = 64 * 1024;
constexpr int kPollMs = 50;
// Silence allowed while waiting for request bytes: 30000 ms in polls of 50 ms gives up after 600
// empty polls.
constexpr int kIdleLimitMs = 30000;

// Used for the status line and for the text page of status_only. A code outside the list still
// gets a non-empty phrase, "Status".
const char* reason_of(int status) {
  switch (status) {
    case 100:
      return "Continue";
    case 200:
      return "OK";
    case 206:
      return "Partial Content";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 416:
      return "Range Not Satisfiable";
    case 500:
      return "Internal Server Error";
    case 503:
      return "Service Unavailable";
    default:
      return "Status";
  }
}

std::string lower(std::string s) {
  // The cast to unsigned char matters because tolower is undefined for negative values, which
  // bytes above 127 become where char is signed.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return std::string();
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// "bytes=A-B", "bytes=A-", "bytes=-N" against a resource of size n; false
// when the header is not a single byte range we understand.
bool parse_range(const std::string& value, long long n, long long& from, long long& to,
                 bool& unsatisfiable) {
  // The range outputs may be written even when the result is false, so callers must use them only
  // after true. With n = 1000, "bytes=-200" gives 800 to 999, "bytes=900-2000" gives 900 to 999,
  // and "bytes=1000-" returns true with unsatisfiable set.
  unsatisfiable = false;
  std::string v = trim(value);
  if (v.compare(0, 6, "bytes=") != 0) return false;
  v = v.substr(6);
  if (v.find(',') != std::string::npos) return false;
  size_t dash = v.find('-');
  if (dash == std::string::npos) return false;
  std::string a = trim(v.substr(0, dash)), b = trim(v.substr(dash + 1));
  char* end = nullptr;
  if (a.empty()) {  // suffix range
    if (b.empty()) return false;
    long long k = std::strtoll(b.c_str(), &end, 10);
    if (*end || k <= 0) return false;
    // A suffix longer than the resource means all of it: n = 100 with "-500" gives 0 to 99.
    from = std::max(0LL, n - k);
    to = n - 1;
  } else {
    from = std::strtoll(a.c_str(), &end, 10);
    if (*end || from < 0) return false;
    to = n - 1;
    if (!b.empty()) {
      to = std::strtoll(b.c_str(), &end, 10);
      if (*end || to < from) return false;
      to = std::min(to, n - 1);
    }
  }
  // Also catches an empty resource, where n is 0 and no start position can be valid.
  if (from >= n) unsatisfiable = true;
  return true;
}

}  // namespace

// Held by unique_ptr so its address stays fixed while the list grows; the thread keeps a raw
// pointer to it. The descriptor stays open until the thread is joined, so its number cannot be
// reused while the thread still works with it.
struct QZTestHttpServer::Connection {
  int fd = -1;
  std::thread thread;
  std::atomic<bool> done{false};
};

QZTestHttpAnswer QZTestHttpAnswer::ok(std::string body) {
  return ok(std::make_shared<const std::string>(std::move(body)));
}

// Copies of the answer share this one body, so handing a large resource to many requests does not
// duplicate its bytes.
QZTestHttpAnswer QZTestHttpAnswer::ok(std::shared_ptr<const std::string> body) {
  QZTestHttpAnswer a;
  a.status = 200;
  a.body = std::move(body);
  return a;
}

// For 503 the body is "503 Service Unavailable" and a newline.
QZTestHttpAnswer QZTestHttpAnswer::status_only(int status) {
  QZTestHttpAnswer a;
  a.status = status;
  a.body =
      std::make_shared<const std::string>(std::to_string(status) + " " + reason_of(status) + "\n");
  return a;
}

std::string QZTestHttpRecord::header(const std::string& name) const {
  for (const auto& h : headers)
    if (strcasecmp(h.first.c_str(), name.c_str()) == 0) return h.second;
  return std::string();
}

bool QZTestHttpRecord::has_header(const std::string& name) const {
  for (const auto& h : headers)
    if (strcasecmp(h.first.c_str(), name.c_str()) == 0) return true;
  return false;
}

// An absolute target keeps its scheme and host here, so it matches only an answer registered under
// that same full text.
std::string QZTestHttpRecord::path() const {
  std::string p = target;
  size_t q = p.find('?');
  if (q != std::string::npos) p.resize(q);
  return p;
}

QZTestHttpServer::QZTestHttpServer() = default;

QZTestHttpServer::~QZTestHttpServer() {
  stop();
}

bool QZTestHttpServer::start(uint16_t port) {
  // A server that is already listening keeps its port, whatever port is asked for now.
  if (m_listen_fd >= 0) return true;
  int fd = qztest::listen_loopback(port, 64, false);
  if (fd < 0) return false;
  m_port = port;
  m_listen_fd = fd;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Cleared before the acceptor starts, or a restart after stop() would end the accept loop at
    // once.
    m_stopping = false;
  }
  m_acceptor = std::thread(&QZTestHttpServer::accept_loop, this);
  return true;
}

// Order matters: raise the flag and shut the sockets down to wake blocked threads, join the
// acceptor so no connection can be added, then join the connection threads, and close each
// descriptor only after its user has ended. A second call returns at once.
void QZTestHttpServer::stop() {
  if (m_listen_fd < 0) return;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopping = true;
    for (auto& c : m_connections) ::shutdown(c->fd, SHUT_RDWR);
  }
  m_cond.notify_all();
  if (m_acceptor.joinable()) m_acceptor.join();
  std::vector<std::unique_ptr<Connection>> conns;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The list is taken out so the joins run without the mutex; connection threads need that mutex
    // to see the stop flag and finish.
    conns.swap(m_connections);
  }
  for (auto& c : conns) {
    if (c->thread.joinable()) c->thread.join();
    ::close(c->fd);
  }
  ::close(m_listen_fd);
  m_listen_fd = -1;
}

std::string QZTestHttpServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

void QZTestHttpServer::set_answer(const std::string& path, QZTestHttpAnswer answer) {
  set_script(path, {std::move(answer)});
}

// Replaces an earlier script and starts again from its first answer. An empty list counts as no
// script, so the path falls through to the folders and then to 404.
void QZTestHttpServer::set_script(const std::string& path, std::vector<QZTestHttpAnswer> answers) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_scripts[path] = std::move(answers);
  m_script_pos[path] = 0;
}

void QZTestHttpServer::remove_answer(const std::string& path) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_scripts.erase(path);
  m_script_pos.erase(path);
}

void QZTestHttpServer::serve_folder(const std::string& prefix, const std::string& folder) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Folders are searched in the order they were added, and the first matching prefix wins.
  m_folders.emplace_back(prefix, folder);
}

std::vector<QZTestHttpRecord> QZTestHttpServer::requests() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_records;
}

size_t QZTestHttpServer::request_count() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_records.size();
}

size_t QZTestHttpServer::request_count(const std::string& path) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return static_cast<size_t>(
      std::count_if(m_records.begin(), m_records.end(),
                    [&](const QZTestHttpRecord& r) { return r.path() == path; }));
}

// Counts the records now held, so clear_requests() starts the count again. A request is recorded
// before its answer is sent, so this can return while the client is still waiting for the
// response.
bool QZTestHttpServer::wait_for_requests(size_t n, int timeout_ms) const {
  std::unique_lock<std::mutex> lock(m_mutex);
  return m_cond.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                         [&] { return m_records.size() >= n; });
}

void QZTestHttpServer::clear_requests() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_records.clear();
}

void QZTestHttpServer::set_record_bodies(bool on) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_record_bodies = on;
}

int QZTestHttpServer::connections_accepted() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_accepted;
}

bool QZTestHttpServer::stopping() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_stopping;
}

bool QZTestHttpServer::pause(int ms) {
  std::unique_lock<std::mutex> lock(m_mutex);
  // The wait yields the stop flag, hence the negation: true means the full time passed. Wake-ups
  // for newly recorded requests do not shorten the delay.
  return !m_cond.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_stopping; });
}

// Runs on the acceptor thread at each poll, so finished connections release their threads and
// descriptors during a long run too. Entries are moved out under the lock and joined outside it.
void QZTestHttpServer::reap_finished() {
  std::vector<std::unique_ptr<Connection>> finished;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_connections.begin(); it != m_connections.end();) {
      if ((*it)->done) {
        finished.push_back(std::move(*it));
        it = m_connections.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& c : finished) {
    c->thread.join();
    ::close(c->fd);
  }
}

void QZTestHttpServer::accept_loop() {
  while (!stopping()) {
    pollfd p{m_listen_fd, POLLIN, 0};
    int r = ::poll(&p, 1, kPollMs);
    reap_finished();
    if (r <= 0) continue;
    int fd = qztest::accept_nodelay(m_listen_fd);
    if (fd < 0) continue;
    // Held from the stop check until the connection is in the list. Either stop() finds it there
    // and shuts it down, or this loop sees the flag and closes the socket itself.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_stopping) {
      ::close(fd);
      break;
    }
    auto c = std::make_unique<Connection>();
    c->fd = fd;
    int serial = ++m_accepted;
    Connection* raw = c.get();
    c->thread = std::thread([this, raw, serial] {
      serve_connection(raw->fd, serial);
      ::shutdown(raw->fd, SHUT_RDWR);
      // Set last, so a join after seeing it waits only for the thread to return. The shutdown
      // before it lets the client see the end now, though the descriptor is closed later.
      raw->done = true;
    });
    m_connections.push_back(std::move(c));
  }
}

namespace {

// Reads more bytes into buf; false on close, error, idle time-out or stop.
template <typename Stop>
bool read_more(int fd, std::string& buf, Stop stop) {
  int idle = 0;
  while (!stop()) {
    pollfd p{fd, POLLIN, 0};
    int r = ::poll(&p, 1, kPollMs);
    if (r < 0 && errno != EINTR) return false;
    if (r <= 0) {
      // An interrupted poll also counts as a full 50 ms of silence.
      idle += kPollMs;
      if (idle >= kIdleLimitMs) return false;
      continue;
    }
    char tmp[65536];
    ssize_t n = ::recv(fd, tmp, sizeof(tmp), 0);
    if (n <= 0) return false;
    buf.append(tmp, static_cast<size_t>(n));
    return true;
  }
  return false;
}

// Has no idle limit, unlike reading: a client that stops reading holds this thread until it reads
// again, the connection fails or the server stops.
template <typename Stop>
bool send_all(int fd, const char* data, size_t n, Stop stop) {
  while (n > 0) {
    if (stop()) return false;
    pollfd p{fd, POLLOUT, 0};
    int r = ::poll(&p, 1, kPollMs);
    if (r < 0 && errno != EINTR) return false;
    if (r <= 0) continue;
    // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE that
    // would end the test process. A send may take only part of the data, so the loop moves on by
    // what was accepted.
    ssize_t k = ::send(fd, data, n, MSG_NOSIGNAL);
    if (k < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return false;
    }
    data += k;
    n -= static_cast<size_t>(k);
  }
  return true;
}

// Takes exactly n bytes from the front of buf, reading more as needed.
template <typename Stop>
bool take(int fd, std::string& buf, size_t n, std::string& out, Stop stop) {
  while (buf.size() < n)
    if (!read_more(fd, buf, stop)) return false;
  // Appends to out, which lets the chunks of one body build up in the same string. Bytes beyond n
  // stay in buf for the next read.
  out.append(buf, 0, n);
  buf.erase(0, n);
  return true;
}

template <typename Stop>
bool take_line(int fd, std::string& buf, std::string& line, Stop stop) {
  size_t eol;
  while ((eol = buf.find("\r\n")) == std::string::npos) {
    // The limit is tested only while no line end is found, so a buffer may pass it by up to one
    // read before being refused.
    if (buf.size() > kMaxHeaderBytes || !read_more(fd, buf, stop)) return false;
  }
  line = buf.substr(0, eol);
  buf.erase(0, eol + 2);
  return true;
}

}  // namespace

// True means the path belongs to a folder, even if the answer is a 404; false means no prefix
// matched. The file is read on each request, so changes on disk show up in the next answer.
bool QZTestHttpServer::folder_answer(const std::string& path, QZTestHttpAnswer& answer) {
  std::string file;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& f : m_folders) {
      if (path.compare(0, f.first.size(), f.first) != 0) continue;
      std::string rest = path.substr(f.first.size());
      // Any ".." is refused, even inside a name such as "a..b".
      if (rest.empty() || rest.find("..") != std::string::npos || rest[0] == '/') {
        answer = QZTestHttpAnswer::status_only(404);
        return true;
      }
      file = f.second + "/" + rest;
      break;
    }
  }
  if (file.empty()) return false;
  struct stat st {};
  std::ifstream in(file, std::ios::binary);
  // The regular-file test is needed because opening a directory as a stream can succeed.
  if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !in) {
    answer = QZTestHttpAnswer::status_only(404);
    return true;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  answer = QZTestHttpAnswer::ok(ss.str());
  return true;
}

// A script for the exact path goes before any folder, and 404 is the last resort, so an answer is
// always filled in.
bool QZTestHttpServer::pick_answer(const std::string& path, QZTestHttpAnswer& answer) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_scripts.find(path);
    if (it != m_scripts.end() && !it->second.empty()) {
      size_t& pos = m_script_pos[path];
      // The position stops at the script's size and the index at its last entry. With two answers,
      // requests take entries 0, 1, 1, 1 and so on. Connections share the position, so parallel
      // requests to one path use up the same script.
      answer = it->second[std::min(pos, it->second.size() - 1)];
      if (pos < it->second.size()) ++pos;
      return true;
    }
  }
  if (folder_answer(path, answer)) return true;
  answer = QZTestHttpAnswer::status_only(404);
  return true;
}

void QZTestHttpServer::serve_connection(int fd, int serial) {
  auto stop = [this] { return stopping(); };
  // Lives across requests: bytes read past the end of one request are the start of the next.
  std::string buf;
  for (;;) {
    QZTestHttpRecord rec;
    rec.connection = serial;
    std::string line;
    // Request line (tolerating stray empty lines between requests).
    do {
      if (!take_line(fd, buf, line, stop)) return;
    } while (line.empty());
    {
      std::istringstream ls(line);
      ls >> rec.method >> rec.target >> rec.version;
      if (rec.method.empty() || rec.target.empty()) return;
    }
    size_t header_bytes = 0;
    for (;;) {
      if (!take_line(fd, buf, line, stop)) return;
      if (line.empty()) break;
      header_bytes += line.size();
      if (header_bytes > kMaxHeaderBytes) return;
      size_t colon = line.find(':');
      if (colon == std::string::npos) continue;
      rec.headers.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
    }
    // Such a client holds its body back until it gets this interim reply, so it must go out before
    // the body is read.
    if (lower(rec.header("Expect")) == "100-continue") {
      static const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
      if (!send_all(fd, kContinue, sizeof(kContinue) - 1, stop)) return;
    }
    // Body: chunked or by length.
    std::string body;
    if (lower(rec.header("Transfer-Encoding")).find("chunked") != std::string::npos) {
      for (;;) {
        if (!take_line(fd, buf, line, stop)) return;
        // Parsing stops at the first non-hex character, so a chunk extension is ignored: "1A;x=y"
        // gives 26.
        unsigned long long n = std::strtoull(line.c_str(), nullptr, 16);
        if (n > (1ULL << 32)) return;
        if (n == 0) {
          do {  // trailers up to the empty line
            if (!take_line(fd, buf, line, stop)) return;
          } while (!line.empty());
          break;
        }
        if (!take(fd, buf, static_cast<size_t>(n), body, stop)) return;
        // Takes the line end that follows the chunk data; left in place, it would be read as the
        // next chunk size.
        if (!take_line(fd, buf, line, stop)) return;
      }
    } else if (rec.has_header("Content-Length")) {
      unsigned long long n = std::strtoull(rec.header("Content-Length").c_str(), nullptr, 10);
      if (n > (1ULL << 32)) return;
      if (!take(fd, buf, static_cast<size_t>(n), body, stop)) return;
    }
    rec.received = std::chrono::steady_clock::now();
    // These values are copied out now because the record is moved into the list below.
    const std::string path = rec.path();
    const bool head = rec.method == "HEAD";
    const bool client_close = lower(rec.header("Connection")) == "close";
    const std::string range = rec.header("Range");
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      if (m_record_bodies) rec.body = std::move(body);
      m_records.push_back(std::move(rec));
    }
    m_cond.notify_all();

    QZTestHttpAnswer a;
    pick_answer(path, a);
    static const std::string kEmpty;
    const std::string& res = a.body ? *a.body : kEmpty;
    const long long size = static_cast<long long>(res.size());
    // Both ends are inclusive. An empty body gives 0 to -1, which makes the length below 0 without
    // a special case; the 416 branch uses the same pair.
    long long from = 0, to = size - 1;
    int status = a.status;
    std::string extra;
    if (status == 200 && a.honour_range && !range.empty()) {
      bool unsatisfiable = false;
      // Separate variables keep the full range intact when the header is not understood, and the
      // whole resource is then sent with 200.
      long long f = 0, t = 0;
      if (parse_range(range, size, f, t, unsatisfiable)) {
        if (unsatisfiable) {
          status = 416;
          from = 0;
          to = -1;
          extra = "Content-Range: bytes */" + std::to_string(size) + "\r\n";
        } else {
          status = 206;
          from = f;
          to = t;
        }
      }
    }
    if (status == 206) {
      extra = "Content-Range: bytes " + std::to_string(from) + "-" + std::to_string(to) + "/" +
              std::to_string(size) + "\r\n";
    }
    // The range 800 to 999 gives 200 bytes.
    const long long length = to - from + 1;
    if (a.delay_ms > 0 && !pause(a.delay_ms)) return;
    std::string head_text = "HTTP/1.1 " + std::to_string(status) + " " + reason_of(status) + "\r\n";
    // States the full length even if the body will be broken off, which is how the client can tell
    // that the transfer was cut short.
    if (a.announce_length) head_text += "Content-Length: " + std::to_string(length) + "\r\n";
    head_text += "Content-Type: application/octet-stream\r\n";
    if (a.honour_range && a.status == 200) head_text += "Accept-Ranges: bytes\r\n";
    head_text += extra;
    for (const auto& h : a.headers) head_text += h + "\r\n";
    if (client_close || !a.announce_length) head_text += "Connection: close\r\n";
    head_text += "\r\n";
    if (!send_all(fd, head_text.data(), head_text.size(), stop)) return;
    // HEAD gets the same header lines as GET but no body, so break_after and pacing have no effect
    // on it.
    if (!head && length > 0) {
      long long limit = length;
      // With length 1000, break_after 300 sends 300 bytes and 0 sends only the headers; 1000 or
      // more leaves the transfer whole.
      bool broken = a.break_after >= 0 && a.break_after < length;
      if (broken) limit = a.break_after;
      const char* p = res.data() + from;
      long long left = limit;
      size_t step = a.pace_bytes > 0 && a.pace_ms > 0 ? a.pace_bytes : 256 * 1024;
      while (left > 0) {
        size_t n = static_cast<size_t>(std::min<long long>(left, static_cast<long long>(step)));
        if (!send_all(fd, p, n, stop)) return;
        p += n;
        left -= static_cast<long long>(n);
        // No pause follows the last piece: 10 bytes at a pace of 4 go out as 4, 4 and 2 with two
        // pauses.
        if (left > 0 && a.pace_bytes > 0 && a.pace_ms > 0 && !pause(a.pace_ms)) return;
      }
      if (broken) {
        ::shutdown(fd, SHUT_WR);
        return;
      }
    }
    if (!a.announce_length) {
      ::shutdown(fd, SHUT_WR);  // the end of the body
      return;
    }
    if (client_close) return;
  }
}
