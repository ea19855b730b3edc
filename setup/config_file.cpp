#include "config_file.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace tarvxset {

namespace {

enum class Kind { Text, Switch };

// One key of the reader: where the value goes and what an empty value gives.
struct ReaderKey {
  std::string_view prefix;
  Kind kind;
  std::string ProjectFields::* field;
  std::string Settings::* text;
  bool Settings::* on;
  std::string_view empty_value;  // used when the value is empty; nullptr data: keep empty
};

// The directory default is a dot and a backslash, the form the original tool wrote.
constexpr std::string_view kDotDir = ".\\";

const ReaderKey kReaderKeys[] = {
    {"SOURCEDIR", Kind::Text, &ProjectFields::source, nullptr, nullptr, kDotDir},
    {"TARGETDIR", Kind::Text, &ProjectFields::outdir, nullptr, nullptr, kDotDir},
    {"EXTERNFILE", Kind::Text, &ProjectFields::externs, nullptr, nullptr, {}},
    {"DATABASEDIR", Kind::Text, &ProjectFields::dbdir, nullptr, nullptr, kDotDir},
    {"PUBLICFILE", Kind::Text, &ProjectFields::pubfile, nullptr, nullptr, {}},
    {"MAINMODULE", Kind::Text, &ProjectFields::mainmod, nullptr, nullptr, {}},
    {"INCFILENAME", Kind::Text, &ProjectFields::incfile, nullptr, nullptr, {}},
    {"TARGETEXT", Kind::Text, &ProjectFields::extension, nullptr, nullptr, ".cl5"},
    {"TABWIDTH", Kind::Text, nullptr, &Settings::TabWidthText, nullptr, "4"},
    {"PARAMWARN", Kind::Text, nullptr, &Settings::ParamWarnText, nullptr, "20"},
    {"MAXLINELEN", Kind::Text, nullptr, &Settings::MaxLineText, nullptr, "80"},
    {"KEYCASE", Kind::Text, nullptr, &Settings::KeyCaseText, nullptr, "LEAVE"},
    {"WORDCASE", Kind::Text, nullptr, &Settings::WordCaseText, nullptr, "LEAVE"},
    {"GETLISTS", Kind::Text, nullptr, &Settings::GetListsText, nullptr, "PUBLIC"},
    {"REPLACEPUB", Kind::Switch, nullptr, nullptr, &Settings::ReplacePublicsOn, {}},
    {"FORCEALIAS", Kind::Switch, nullptr, nullptr, &Settings::ForceAliasOn, {}},
    {"TREEARGS", Kind::Switch, nullptr, nullptr, &Settings::TreeArgsOn, {}},
    {"FLAGMACROS", Kind::Switch, nullptr, nullptr, &Settings::FlagMacrosOn, {}},
    {"IMPLICIT", Kind::Switch, nullptr, nullptr, &Settings::ImplicitLocalsOn, {}},
    {"HEADERS", Kind::Switch, nullptr, nullptr, &Settings::HeadersOn, {}},
};

const char* YesNo(bool on) { return on ? "YES" : "NO"; }

bool BlankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

// The value as the file holds it. The converter skips blanks and control characters
// before a value and ends it at the next one, so a value with one inside («C:\My App») is
// written in double quotes, without what it would have skipped before and after; any
// other value as it stands.
std::string FileValue(std::string_view value) {
  size_t b = 0, e = value.size();
  while (b < e && BlankOrControl(value[b])) ++b;
  while (e > b && BlankOrControl(value[e - 1])) --e;
  for (size_t k = b; k < e; ++k)
    if (BlankOrControl(value[k])) return "\"" + std::string(value.substr(b, e - b)) + "\"";
  return std::string(value);
}

// «"C:\My App"» gives «C:\My App»: a value that opens (after blanks) with a double quote
// closed later on the line is what stands between the quotes; any other stays as it is.
std::string_view FromFile(std::string_view value) {
  size_t b = 0;
  while (b < value.size() && value[b] == ' ') ++b;
  if (b == value.size() || value[b] != '"') return value;
  const size_t close = value.find('"', b + 1);
  if (close == std::string_view::npos) return value;
  return value.substr(b + 1, close - b - 1);
}

}  // namespace

std::string StripLeadingBlanks(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return std::string(s.substr(i));
}

bool ApplyConfigLine(std::string_view line, SetupState& state) {
  // The value is everything after the first "=", unchanged unless it is quoted; a line
  // without "=" is its own value («SOURCEDIR» alone puts the word SOURCEDIR into the field).
  const size_t eq = line.find('=');
  const std::string_view value = FromFile(eq == std::string_view::npos ? line : line.substr(eq + 1));
  for (const ReaderKey& key : kReaderKeys) {
    if (!line.starts_with(key.prefix)) continue;
    if (key.kind == Kind::Switch) {
      // Only exactly "YES" after leading blanks: «yes» and «YES » switch it off.
      state.settings.*key.on = StripLeadingBlanks(value) == "YES";
      return true;
    }
    std::string text = value.empty() ? std::string(key.empty_value) : std::string(value);
    if (key.field != nullptr)
      state.fields.*key.field = std::move(text);
    else
      state.settings.*key.text = std::move(text);
    return true;
  }
  return false;
}

bool ApplyConfigStream(std::istream& in, SetupState& state) {
  std::string line;
  while (std::getline(in, line)) {
    // A file written on a DOS host ends its lines with CR LF.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ApplyConfigLine(line, state);
  }
  return !in.bad();
}

bool ReadConfigFile(const std::string& path, SetupState& state) {
  std::error_code ec;
  // A directory opens as a stream on some systems but cannot be read as a file.
  if (path.empty() || std::filesystem::is_directory(path, ec)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  const ProjectFields before = state.fields;
  if (!ApplyConfigStream(in, state)) {
    // The text fields changed by the partial read mark the set as changed.
    if (ChangedFieldsDiffer(before, state.fields)) state.SetChanged = true;
    return false;
  }
  state.SetChanged = false;
  return true;
}

std::string DateLine(const std::tm& when) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "# Date : %02d-%02d-%04d  %02d:%02d:%02d", when.tm_mon + 1,
                when.tm_mday, when.tm_year + 1900, when.tm_hour, when.tm_min, when.tm_sec);
  return buf;
}

std::vector<std::string> ConfigFileLines(const SetupState& state, const std::tm& when) {
  const ProjectFields& f = state.fields;
  const Settings& s = state.settings;
  auto kv = [](const char* key, std::string_view value) {
    return std::string(key) + "=" + FileValue(StripLeadingBlanks(value));
  };
  return {
      "#",
      "# This file created by TARVXSET",
      DateLine(when),
      "#",
      kv("SOURCEDIR", f.source),
      kv("TARGETEXT", f.extension),
      kv("TARGETDIR", f.outdir),
      kv("DATABASEDIR", f.dbdir),
      kv("EXTERNFILE", f.externs),
      kv("PUBLICFILE", f.pubfile),
      kv("MAINMODULE", f.mainmod),
      kv("INCFILENAME", f.incfile),
      kv("PARAMWARN", s.ParamWarnText),
      kv("KEYCASE", s.KeyCaseText),
      kv("WORDCASE", s.WordCaseText),
      kv("TABWIDTH", s.TabWidthText),
      kv("MAXLINELEN", s.MaxLineText),
      kv("FLAGMACROS", YesNo(s.FlagMacrosOn)),
      kv("IMPLICITLOCALS", YesNo(s.ImplicitLocalsOn)),
      kv("FORCEALIAS", YesNo(s.ForceAliasOn)),
      kv("GETLISTS", s.GetListsText),
      kv("TREEARGS", YesNo(s.TreeArgsOn)),
      kv("REPLACEPUBLICS", YesNo(s.ReplacePublicsOn)),
      kv("HEADERS", YesNo(s.HeadersOn)),
  };
}

bool WriteConfigFile(const std::string& path, SetupState& state, const std::tm& when) {
  namespace fs = std::filesystem;
  if (path.empty()) return false;
  std::error_code ec;
  if (fs::is_directory(path, ec)) return false;
  // Write beside the target and rename into place, so that a failed write never leaves
  // a truncated configuration behind.
  const std::string temp = path + ".tmp~";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    for (const std::string& line : ConfigFileLines(state, when)) out << line << '\n';
    out.close();
    if (!out) {
      fs::remove(temp, ec);
      return false;
    }
  }
  fs::rename(temp, path, ec);
  if (ec) {
    fs::remove(temp, ec);
    return false;
  }
  state.SetChanged = false;
  return true;
}

}  // namespace tarvxset
