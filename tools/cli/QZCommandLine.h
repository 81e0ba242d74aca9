// The command line of the project's programs: named options with one value
// or none, positional arguments, "--help" and "-h", and errors that name the
// argument and why it is wrong.
//
//   qzcli::QZCommandLine cli(argv[0], "Writes ...");
//   cli.addPositional("OUT", "folder the files go to", &out);
//   cli.addPort("--port", "port on 127.0.0.1, 0 for a free one", &port);
//   if (int code = cli.parse(argc, argv); code >= 0) return code;
//
// parse() prints the usage on standard output and returns 0 for --help, and
// prints "PROGRAM: ARGUMENT: REASON" on standard error and returns 2 for a
// wrong invocation; it returns -1 when the program goes on.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qzcli {

// Exit codes: a wrong invocation, and a missing or broken input or output.
constexpr int kUsageError = 2;
constexpr int kFileError = 1;

class QZCommandLine {
 public:
  // Takes an option's values; returns the empty text when they are
  // accepted, else why not ("expected WIDTHxHEIGHT").
  using Taker = std::function<std::string(const std::vector<std::string>&)>;

  QZCommandLine(const char* argv0, std::string summary);

  // A switch without a value.
  void addFlag(const char* name, std::string help, bool* out);
  // A text value; the default shown is what *out holds (none when empty).
  void addText(const char* name, const char* metavar, std::string help, std::string* out);
  // A whole number in lo..hi; outside it the error says rangeReason, or
  // else "must be positive" or "must be from LO to HI". The default shown
  // is *out unless defaultText says otherwise.
  void addNumber(const char* name, const char* metavar, std::string help, long lo, long hi,
                 std::string rangeReason, long* out, std::string defaultText = "");
  // An existing folder ("no such folder" otherwise).
  void addFolder(const char* name, std::string help, std::string* out);
  // A TCP port, 0 to 65535 ("not a port" otherwise).
  void addPort(const char* name, std::string help, long* out, std::string defaultText = "");
  // Any other value, or several (the metavar names each, "W H"): the taker
  // checks and stores them.
  void addValue(const char* name, const char* metavar, std::string help, std::string defaultText,
                Taker take, int count = 1);
  // A positional argument, in the order they are added; optional ones last.
  void addPositional(const char* metavar, std::string help, std::string* out, bool required = true);
  // Every argument after the positionals, none or more, in order.
  void addRest(const char* metavar, std::string help, std::vector<std::string>* out);
  // Options that exclude each other: giving both is a wrong invocation.
  void exclusive(const char* a, const char* b);

  int parse(int argc, char** argv);

  // Whether an option (by name) or a positional (by metavar) was given.
  bool given(const std::string& name) const;
  const std::string& program() const { return m_sProgram; }
  std::string usage() const;

  // "PROGRAM: ARGUMENT: REASON" on standard error, and the usage error code.
  int fail(const std::string& argument, const std::string& reason) const;
  // "PROGRAM: PATH: REASON" on standard error, and the file error code.
  int failFile(const std::string& path, const std::string& reason) const;

 private:
  struct Option {
    std::string name, metavar, help, defaultText;
    int count = 0;
    Taker take;
    bool given = false;
  };
  struct Positional {
    std::string metavar, help;
    std::string* out;
    bool required;
    bool given = false;
  };

  Option* find(const std::string& name);

  std::string m_sProgram, m_sSummary;
  std::vector<Option> m_vOptions;
  std::vector<Positional> m_vPositionals;
  std::string m_sRestMetavar, m_sRestHelp;
  std::vector<std::string>* m_pRest = nullptr;
  std::vector<std::pair<std::string, std::string>> m_vExclusive;
};

// Reads a whole decimal number in lo..hi; false for anything else.
bool readNumber(const std::string& text, long lo, long hi, long* out);

}  // namespace qzcli
