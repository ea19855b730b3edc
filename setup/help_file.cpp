/*
 * Finds the help file, cuts one topic out of it and breaks the text into window lines. Candidate
 * paths are tried in order, and the first file that opens is scanned from its start for the
 * topic's header. The topic comes back as one long line with an opening blank, which the wrapping
 * keeps. An absent topic gives an empty text, while an unreadable file gives nullopt.
 */
#include "help_file.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>

namespace tarvxset {

namespace {

// The index is the topic number, so untitled topics need their empty slot to keep later titles in
// place. The views point at literals and stay valid for the whole run.
const std::array<std::string_view, kLastTopic + 1> kTitles{
    "",                                  // 0: no topic
    "Configuration file name",           // 1
    "Directories and files",             // 2
    "Source directory",                  // 3
    "Output directory",                  // 4
    "Database directory",                // 5
    "Externals file name",               // 6
    "Publics file name",                 // 7
    "",                                  // 8
    "Keyword case in output files",      // 9
    "Non-keyword case in output files",  // 10
    "Tab width in output files",         // 11
    "Substitution control",              // 12
    "Output file extension",             // 13
    "",                                  // 14
    "Declaration of implicit locals",    // 15
    "Include function calling info",     // 16
    "Do a final pass and create code",   // 17
    "Report macros found/replaced",      // 18
    "Maximum line length in output",     // 19
    "Operations",                        // 20
    "Environment settings",              // 21
    "",                                  // 22
    "Parameter passing or get/set",      // 23
    "Force database aliases",            // 24
    "Parameter warning level",           // 25
    "Public get variables",              // 26
    "",                                  // 27
    "",                                  // 28
    "Scope of Getlists",                 // 29
    "",                                  // 30
};

}  // namespace

std::string_view TopicTitle(int topic) {
  // The check comes before the cast, since a negative topic would turn into a huge index.
  if (topic < kFirstTopic || topic > kLastTopic) return {};
  return kTitles[static_cast<size_t>(topic)];
}

int HeaderNumber(std::string_view line) {
  // A line shorter than two characters gives just what it has. "123" is cut to "12" and so reads
  // as 12.
  const std::string_view head = line.substr(0, 2);
  size_t i = 0;
  while (i < head.size() && head[i] == ' ') ++i;
  if (i == head.size() || head[i] < '0' || head[i] > '9') return -1;
  int n = 0;
  for (; i < head.size() && head[i] >= '0' && head[i] <= '9'; ++i) n = n * 10 + (head[i] - '0');
  return n;
}

std::optional<std::string> ReadHelpTopic(std::istream& in, int topic) {
  std::string line, text;
  auto next = [&]() {
    if (!std::getline(in, line)) return false;
    // The file is opened in binary mode, so lines ending in CR LF still carry the CR here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
  };
  bool found = false;
  while (next()) {
    if (HeaderNumber(line) == topic) {
      found = true;
      break;
    }
  }
  if (found) {
    // next() must run first: until then `line` still holds the header, which is not part of the
    // text.
    while (next() && !line.starts_with('*')) {
      text += ' ';
      text += line;
    }
  }
  // Reaching the end of the file does not set the bad bit, so a topic that runs to the end or is
  // absent still returns its text.
  if (in.bad()) return std::nullopt;
  return text;
}

std::vector<std::string> HelpFileCandidates(const char* tarvx_env, const std::string& exe_dir) {
  namespace fs = std::filesystem;
  const std::string name(kHelpFileName);
  if (tarvx_env != nullptr && *tarvx_env != '\0') return {(fs::path(tarvx_env) / name).string()};
  std::vector<std::string> r{name};
  if (!exe_dir.empty()) {
    r.push_back((fs::path(exe_dir) / name).string());
    // Normalising works on the text alone: "/usr/local/bin/../share" becomes "/usr/local/share"
    // without consulting the file system.
    r.push_back((fs::path(exe_dir) / ".." / "share" / "tarvx" / name).lexically_normal().string());
  }
  return r;
}

std::optional<std::string> LoadHelpTopic(const std::vector<std::string>& candidates, int topic) {
  for (const std::string& path : candidates) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) continue;
    std::ifstream in(path, std::ios::binary);
    if (!in) continue;
    // The first file that opens decides the result, so later candidates are not tried even if it
    // lacks the topic.
    return ReadHelpTopic(in, topic);
  }
  return std::nullopt;
}

std::string TopicLine(int topic) { return "TOPIC : " + std::string(TopicTitle(topic)); }

std::vector<std::string> WrapText(std::string_view text, size_t width) {
  std::vector<std::string> lines;
  // With no width, `width - 1` below would wrap around and the cutting loop would never use up a
  // word.
  if (width == 0) return lines;
  // Blanks that open the text stay on its first line: the joined topic text begins with one.
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  // At most width - 1 blanks are kept, which leaves a column for the first word.
  std::string cur(std::min(i, width - 1), ' ');
  bool has_word = false;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    size_t j = i;
    while (j < text.size() && text[j] != ' ') ++j;
    std::string_view word = text.substr(i, j - i);
    i = j;
    if (word.empty()) break;
    if (has_word && cur.size() + 1 + word.size() > width) {
      lines.push_back(std::move(cur));
      // A moved-from string has unspecified contents, so it is cleared before reuse.
      cur.clear();
      has_word = false;
    }
    if (has_word) cur += ' ';
    // A word wider than the window is cut at its edge.
    while (cur.size() + word.size() > width) {
      // A first word is cut beside the opening blanks: " abcdefgh" at width 4 gives " abc", "defg"
      // and "h".
      const size_t room = width - cur.size();
      cur += word.substr(0, room);
      word.remove_prefix(room);
      lines.push_back(std::move(cur));
      cur.clear();
    }
    cur += word;
    has_word = !cur.empty();
  }
  // A text of blanks alone has no word and gives no lines, although `cur` may hold blanks.
  if (has_word) lines.push_back(std::move(cur));
  return lines;
}

}  // namespace tarvxset
