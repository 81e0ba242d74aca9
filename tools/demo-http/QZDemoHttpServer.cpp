// qzdemo_http: serves a folder over HTTP/1.1 on 127.0.0.1 until SIGINT or
// SIGTERM, with Range support, for the demo and for trying the client by hand.
//
//   qzdemo_http --root DIR [--port N] [--prefix /assets/] [--port-file FILE]
//
// With port 0 (the default) a free port is taken; --port-file writes the
// port number to FILE once the server listens, for scripts that start it.
#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/support/QZTestHttpServer.h"
#include "tools/cli/QZCommandLine.h"

int main(int argc, char** argv) {
  setvbuf(stdout, nullptr, _IOLBF, 0);  // its log is read while it runs
  std::string root, prefix = "/", port_file;
  long port = 0;
  qzcli::QZCommandLine cli(argv[0],
                           "Serves a folder over HTTP/1.1 on 127.0.0.1, with ranges, until "
                           "SIGINT or SIGTERM.");
  cli.addFolder("--root", "the folder to serve (required)", &root);
  cli.addPort("--port", "port to listen on; 0 takes a free one", &port);
  cli.addText("--prefix", "PATH", "URL path the folder is served under", &prefix);
  cli.addText("--port-file", "FILE", "file the port is written to once the server listens",
              &port_file);
  if (const int code = cli.parse(argc, argv); code >= 0) return code;
  if (root.empty()) return cli.fail("--root", "missing");
  if (prefix[0] != '/') prefix = "/" + prefix;
  if (prefix.back() != '/') prefix += '/';

  // Block the stop signals before any thread starts, then wait for one.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  QZTestHttpServer server;
  if (!server.start(static_cast<uint16_t>(port))) {
    fprintf(stderr, "%s: cannot listen on 127.0.0.1:%ld\n", cli.program().c_str(), port);
    return 1;
  }
  server.serve_folder(prefix, root);
  if (!port_file.empty()) {
    FILE* f = fopen(port_file.c_str(), "w");
    if (!f) return cli.failFile(port_file, strerror(errno));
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
