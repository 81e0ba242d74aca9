/*
 * Turns argv into values in the caller's variables, driven by tables of options and positionals
 * that must be filled before the parse. An option's checks live in its taker, which either stores
 * the value through the caller's pointer or returns the reason it is wrong. After looking for a
 * help request, the parse walks argv, hands each option its values and the other arguments to the
 * positionals in order, then checks for missing and exclusive ones. The usage text is built from
 * the same tables. Pointers given at registration must stay valid through the parse.
 */
#include "tools/cli/QZCommandLine.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace qzcli {

namespace {

std::string baseName(const char* path) {
  // A null argv[0] becomes an empty name, as a std::string can't be built from null. "bin/tool"
  // gives "tool"; a name without a slash is kept whole.
  std::string p = path != nullptr ? path : "";
  const size_t slash = p.rfind('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

std::string joined(const std::vector<std::string>& values) {
  std::string all;
  for (const std::string& v : values) all += (all.empty() ? "" : " ") + v;
  return all;
}

}  // namespace

bool readNumber(const std::string& text, long lo, long hi, long* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  // strtol sets errno on overflow but never clears it, so a stale value would reject a good
  // number.
  errno = 0;
  const long v = std::strtol(text.c_str(), &end, 10);
  // "12x" stops at the x and fails, and text without digits leaves end at its start. A failed call
  // leaves *out as it was.
  if (errno != 0 || end == text.c_str() || *end != '\0' || v < lo || v > hi) return false;
  *out = v;
  return true;
}

QZCommandLine::QZCommandLine(const char* argv0, std::string summary)
    : m_sProgram(baseName(argv0)), m_sSummary(std::move(summary)) {}

void QZCommandLine::addFlag(const char* name, std::string help, bool* out) {
  Option o;
  o.name = name;
  o.help = std::move(help);
  // The option's count stays 0, so parse() passes no values and the next argument is read on its
  // own.
  o.take = [out](const std::vector<std::string>&) {
    *out = true;
    return std::string();
  };
  m_vOptions.push_back(std::move(o));
}

void QZCommandLine::addText(const char* name, const char* metavar, std::string help,
                            std::string* out) {
  // The default to show is copied from *out now, so the caller sets the variable before this call.
  // The taker runs only for an option that is given, so a default is never checked.
  addValue(name, metavar, std::move(help), *out, [out](const std::vector<std::string>& v) {
    if (v[0].empty()) return std::string("must not be empty");
    *out = v[0];
    return std::string();
  });
}

void QZCommandLine::addNumber(const char* name, const char* metavar, std::string help, long lo,
                              long hi, std::string rangeReason, long* out,
                              std::string defaultText) {
  if (defaultText.empty()) defaultText = std::to_string(*out);
  addValue(name, metavar, std::move(help), defaultText, [=](const std::vector<std::string>& v) {
    // This pass only tells malformed text from a number. Overflow is ignored here: a number too
    // big for long fails in readNumber() and gets the range message, not "expected a whole
    // number".
    char* end = nullptr;
    errno = 0;
    std::strtol(v[0].c_str(), &end, 10);
    if (v[0].empty() || *end != '\0' || end == v[0].c_str())
      return std::string("expected a whole number");
    if (readNumber(v[0], lo, hi, out)) return std::string();
    if (!rangeReason.empty()) return rangeReason;
    // Without a rangeReason and with lo at 1, "-3" must be positive, while "0" is told the full
    // range.
    if (lo == 1 && v[0][0] == '-') return std::string("must be positive");
    return "must be from " + std::to_string(lo) + " to " + std::to_string(hi);
  });
}

void QZCommandLine::addFolder(const char* name, std::string help, std::string* out) {
  addValue(name, "DIR", std::move(help), *out, [out](const std::vector<std::string>& v) {
    struct stat st;
    if (stat(v[0].c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::string("no such folder");
    *out = v[0];
    return std::string();
  });
}

void QZCommandLine::addPort(const char* name, std::string help, long* out,
                            std::string defaultText) {
  // The range reason covers numbers such as 70000; "abc" still gets the whole-number message from
  // addNumber().
  addNumber(name, "PORT", std::move(help), 0, 65535, "not a port", out, std::move(defaultText));
}

void QZCommandLine::addValue(const char* name, const char* metavar, std::string help,
                             std::string defaultText, Taker take, int count) {
  Option o;
  o.name = name;
  o.metavar = metavar;
  o.help = std::move(help);
  o.defaultText = std::move(defaultText);
  o.count = count;
  o.take = std::move(take);
  m_vOptions.push_back(std::move(o));
}

void QZCommandLine::addPositional(const char* metavar, std::string help, std::string* out,
                                  bool required) {
  m_vPositionals.push_back({metavar, std::move(help), out, required});
}

void QZCommandLine::addRest(const char* metavar, std::string help, std::vector<std::string>* out) {
  m_sRestMetavar = metavar;
  m_sRestHelp = std::move(help);
  m_pRest = out;
}

void QZCommandLine::exclusive(const char* a, const char* b) {
  m_vExclusive.emplace_back(a, b);
}

QZCommandLine::Option* QZCommandLine::find(const std::string& name) {
  for (Option& o : m_vOptions)
    if (o.name == name) return &o;
  return nullptr;
}

// An unregistered name gives false, the same as one that was not on the command line.
bool QZCommandLine::given(const std::string& name) const {
  for (const Option& o : m_vOptions)
    if (o.name == name) return o.given;
  for (const Positional& p : m_vPositionals)
    if (p.metavar == name) return p.given;
  return false;
}

int QZCommandLine::parse(int argc, char** argv) {
  // Help wins wherever it stands, before anything is taken as a value.
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") {
      std::fputs(usage().c_str(), stdout);
      return 0;
    }
  size_t next = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // A lone "-" counts as a positional. A value may start with a dash, since an option's values
    // are consumed below before this test could see them.
    if (a.size() > 1 && a[0] == '-') {
      Option* o = find(a);
      if (o == nullptr) return fail(a, "unknown option");
      if (o->given) return fail(a, "given twice");
      // The last value sits at i + count, which must be below argc. With "prog --port", argc is 2
      // and 1 + 1 reaches it, so the value is missing; a flag, with count 0, always passes.
      if (i + o->count >= argc) return fail(a, "expects " + o->metavar);
      std::vector<std::string> values(argv + i + 1, argv + i + 1 + o->count);
      i += o->count;
      const std::string why = o->take(values);
      // A flag is named alone in the error, an option together with the values it was refused for.
      if (!why.empty()) return fail(values.empty() ? a : a + " " + joined(values), why);
      o->given = true;
      continue;
    }
    if (next >= m_vPositionals.size()) {
      if (m_pRest == nullptr) return fail(a, "unexpected argument");
      m_pRest->push_back(a);
      continue;
    }
    Positional& p = m_vPositionals[next++];
    *p.out = a;
    p.given = true;
  }
  // Positionals fill in the order they were added, so a required one behind an optional one would
  // be reported missing first.
  for (const Positional& p : m_vPositionals)
    if (p.required && !p.given) return fail(p.metavar, "missing");
  for (const auto& ex : m_vExclusive)
    if (given(ex.first) && given(ex.second))
      return fail(ex.first + " and " + ex.second, "exclude each other");
  return -1;
}

std::string QZCommandLine::usage() const {
  // The synopsis, wrapped at 80 columns under the program's name.
  std::vector<std::string> words;
  for (const Option& o : m_vOptions)
    words.push_back("[" + o.name + (o.count ? " " + o.metavar : "") + "]");
  for (const Positional& p : m_vPositionals)
    words.push_back(p.required ? p.metavar : "[" + p.metavar + "]");
  if (m_pRest != nullptr) words.push_back("[" + m_sRestMetavar + " ...]");
  std::string text = "usage: " + m_sProgram, line = text;
  const std::string indent(text.size(), ' ');
  for (const std::string& w : words) {
    // A line may be exactly 80 wide: at 70 columns a 9-letter word stays, a 10-letter one wraps.
    // The indent test keeps a word too long for any line from leaving an empty line before it.
    if (line.size() + 1 + w.size() > 80 && line != indent) {
      text += "\n" + indent;
      line = indent;
    }
    text += " " + w;
    line += " " + w;
  }
  text += "\n" + m_sSummary + "\n";
  auto row = [&text](std::string head, const std::string& help) {
    head = "  " + head;
    // Help starts at column 24. A head of up to 21 characters plus its two blanks still leaves a
    // gap; a longer one gets its own line.
    if (head.size() < 24)
      head.resize(24, ' ');
    else
      head += "\n" + std::string(24, ' ');
    text += head + help + "\n";
  };
  if (!m_vPositionals.empty() || m_pRest != nullptr) text += "\narguments:\n";
  for (const Positional& p : m_vPositionals)
    row(p.metavar, p.help + (p.required ? "" : " (optional)"));
  if (m_pRest != nullptr) row(m_sRestMetavar + " ...", m_sRestHelp);
  text += "\noptions:\n";
  for (const Option& o : m_vOptions)
    row(o.name + (o.count ? " " + o.metavar : ""),
        o.help + (o.defaultText.empty() ? "" : " (default: " + o.defaultText + ")"));
  row("-h, --help", "show this help and exit");
  return text;
}

// Returns the exit code so that callers can report and leave in one statement.
int QZCommandLine::fail(const std::string& argument, const std::string& reason) const {
  std::fprintf(stderr, "%s: %s: %s\nTry '%s --help'.\n", m_sProgram.c_str(), argument.c_str(),
               reason.c_str(), m_sProgram.c_str());
  return kUsageError;
}

int QZCommandLine::failFile(const std::string& path, const std::string& reason) const {
  std::fprintf(stderr, "%s: %s: %s\n", m_sProgram.c_str(), path.c_str(), reason.c_str());
  return kFileError;
}

}  // namespace qzcli
