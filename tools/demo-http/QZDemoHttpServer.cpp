// qzdemo_http: serves a folder over HTTP/1.1 on 127.0.0.1 until SIGINT or
// SIGTERM, with Range support, for the demo and for trying the client by hand.
//
//   qzdemo_http --root DIR [--port N] [--prefix /assets/] [--port-file FILE]
//
// With port 0 (the default) a free port is taken; --port-file writes the
// port number to FILE once the server listens, for scripts that start it.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/support/QZTestHttpServer.h"

namespace {

int usage() {
  fprintf(stderr,
          "usage: qzdemo_http --root DIR [--port N] [--prefix /path/] [--port-file FILE]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string root, prefix = "/", port_file;
  long port = 0;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (i + 1 >= argc) return usage();
    if (a == "--root")
      root = argv[++i];
    else if (a == "--port")
      port = std::strtol(argv[++i], nullptr, 10);
    else if (a == "--prefix")
      prefix = argv[++i];
    else if (a == "--port-file")
      port_file = argv[++i];
    else
      return usage();
  }
  if (root.empty() || port < 0 || port > 65535) return usage();
  if (prefix.empty() || prefix[0] != '/') prefix = "/" + prefix;
  if (prefix.back() != '/') prefix += '/';

  // Block the stop signals before any thread starts, then wait for one.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  QZTestHttpServer server;
  if (!server.start(static_cast<uint16_t>(port))) {
    fprintf(stderr, "qzdemo_http: cannot listen on 127.0.0.1:%ld\n", port);
    return 1;
  }
  server.serve_folder(prefix, root);
  if (!port_file.empty()) {
    FILE* f = fopen(port_file.c_str(), "w");
    if (!f) {
      fprintf(stderr, "qzdemo_http: cannot write %s\n", port_file.c_str());
      return 1;
    }
    fprintf(f, "%u\n", server.port());
    fclose(f);
  }
  printf("qzdemo_http: serving %s at %s\n", root.c_str(), server.url(prefix).c_str());
  fflush(stdout);
  int sig = 0;
  sigwait(&stop_signals, &sig);
  server.stop();
  printf("qzdemo_http: stopped (%d requests)\n", static_cast<int>(server.request_count()));
  return 0;
}
