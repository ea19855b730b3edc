/*
 * Turns the text of TARVX.CFG into fields of a Settings. ReadConfig finds and reads the file, and
 * ApplyConfig resets some settings, cuts the text into lines and hands each one that is not a
 * comment to ApplyLine. That picks the key by the beginning of the line, takes the value with
 * EqWord and stores it. Settings that are not reset keep what the caller put there, so flags set
 * before the call survive unless a line changes them.
 */
#include "core/config.h"

#include <climits>
#include <filesystem>
#include <system_error>

#include "core/fatal.h"
#include "core/files.h"
#include "core/channels.h"
#include "lexer/text.h"

namespace tarvx {

namespace {

// The cast matters where char is signed: bytes 128-255 would be negative there, count as blanks
// and end a value at its first accented letter.
bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

// Only the beginning is compared, so "YesPlease" is a yes, while "Y" alone is not.
bool IsYes(std::string_view v) { return StartsNoCase(v, "YES"); }

// The value's leading decimal integer with optional sign; 0 when there is none.
int32_t Number(std::string_view v) {
  size_t i = 0;
  bool neg = false;
  if (i < v.size() && (v[i] == '+' || v[i] == '-')) neg = v[i++] == '-';
  long long n = 0;
  for (; i < v.size() && IsAsciiDigit(v[i]); ++i) {
    n = n * 10 + (v[i] - '0');
    // Held at one above INT_MAX, so that the next digit cannot overflow n and a negative number
    // can still reach INT_MIN: "-99999999999" stops at 2147483648 and becomes -2147483648. Without
    // the sign, the clamp below brings it to 2147483647.
    if (n > INT_MAX) n = static_cast<long long>(INT_MAX) + 1;  // saturate, no overflow
  }
  if (neg) n = -n;
  if (n > INT_MAX) n = INT_MAX;
  if (n < INT_MIN) n = INT_MIN;
  return static_cast<int32_t>(n);
}

// The order must be that of kKeys, because Match casts the index in that table to a Key. A new key
// goes in at the same place in both, before kNone.
enum Key {
  kSourceDir, kFile, kDebug, kGetLists, kPublicGets, kForceAlias, kTreeArgs, kMainModule,
  kIncFile, kPublicFile, kExternFile, kTargetDir, kTargetExt, kDatabaseDir, kPublicPrg,
  kMaxLineLen, kParamWarn, kTabWidth, kImplicitLocals, kHeaders, kKeyCase, kWordCase,
  kNoDefaultFunc, kReplacePublics, kFlagMacros, kShowAll, kShowTree, kNone
};

// The keys in the order they are tried; each is compared over its own length.
constexpr std::string_view kKeys[] = {
    "SOURCEDIR", "FILE", "DEBUG", "GETLISTS", "PUBLICGETS", "FORCEALIAS", "TREEARGS",
    "MAINMODULE", "INCFILENAME", "PUBLICFILE", "EXTERNFILE", "TARGETDIR", "TARGETEXT",
    "DATABASEDIR", "PUBLICPRG", "MAXLINEL", "PARAMWARN", "TABWIDTH", "IMPLICITLOCALS",
    "HEADERS", "KEYCASE", "WORDCASE", "NODEFAULTFUNC", "REPLACEPUBLICS", "FLAGMACROS",
    "SHOWALL", "SHOWTREE"};

// The first key that the line begins with wins, whatever follows it: "SourceDirectory=X" is taken
// as SOURCEDIR. Blanks before the key are not skipped, so an indented line matches nothing.
Key Match(std::string_view line) {
  for (size_t k = 0; k < std::size(kKeys); ++k)
    if (StartsNoCase(line, kKeys[k])) return static_cast<Key>(k);
  return kNone;
}

void ApplyLine(std::string_view line, Settings& s, Output& out) {
  Key key = Match(line);
  // An empty line ends up here too and is reported as keyword ''.
  if (key == kNone) {
    std::string whole(line);
    out.outlog("\nWARNING - Unrecognized keyword '%s' in config file\n", whole.c_str());
    out.outstd("\nWARNING - Unrecognized keyword '%s' in config file\n", whole.c_str());
    return;
  }
  std::string v = EqWord(line);
  switch (key) {
    case kSourceDir: s.source_dir = v; break;
    // The key alone switches this on; its value is not looked at, so DEBUG=NO gives 1 as well.
    case kDebug: s.Debug = 1; break;
    // Another value leaves the setting as it was: the 1 set by ApplyConfig, or the choice of an
    // earlier GETLISTS line.
    case kGetLists:
      if (StartsNoCase(v, "PUBLIC")) s.GetLists = 1;
      else if (StartsNoCase(v, "LOCAL")) s.GetLists = 2;
      else if (StartsNoCase(v, "STATIC")) s.GetLists = 8;
      break;
    case kPublicGets: s.PublicGets = StartsNoCase(v, "CHA") ? 1 : 2; break;
    case kForceAlias: s.ForceAlias = IsYes(v) ? 1 : 0; break;
    case kTreeArgs: s.TreeArgs = IsYes(v) ? 1 : 0; break;
    case kMainModule: s.MainModule = v; break;
    case kIncFile: s.IncFile = v; break;
    case kPublicFile: s.PublicFile = v; break;
    case kExternFile: s.ExternFile = v; break;
    case kTargetDir: s.target_dir = v; break;
    case kTargetExt: s.target_ext = v; break;
    case kDatabaseDir: s.database_dir = v; break;
    case kMaxLineLen: s.MaxLineLen = Number(v); break;
    // Lower values are raised to 20, and so is text without a number, which Number reads as 0.
    case kParamWarn: s.ParamWarn = Number(v) < 20 ? 20 : Number(v); break;
    case kTabWidth: s.TabWidth = Number(v); break;
    // Here, and for the other keys with this form, a value other than YES changes nothing, so it
    // cannot undo a flag that is already set. FORCEALIAS and TREEARGS are overwritten either way.
    case kImplicitLocals: if (IsYes(v)) s.ImplicitLocals = 1; break;
    case kHeaders: if (IsYes(v)) s.Headers = 1; break;
    case kKeyCase: s.KeyCase = v; break;
    case kWordCase: s.WordCase = v; break;
    case kReplacePublics: if (IsYes(v)) s.DoPublics = 1; break;
    case kFlagMacros: if (IsYes(v)) s.FlagMacros = 1; break;
    // These keys are known but set nothing; listing them in the table keeps their lines from being
    // warned about.
    case kFile: case kPublicPrg: case kNoDefaultFunc: case kShowAll: case kShowTree: case kNone:
      break;
  }
}

}  // namespace

std::string EqWord(std::string_view line) {
  size_t eq = line.find('=');
  if (eq == std::string_view::npos) return {};
  size_t b = eq + 1;
  while (b < line.size() && IsBlankOrControl(line[b])) ++b;
  // «SOURCEDIR="C:\My App"» names a directory with a blank: a value in double quotes is
  // everything between them. A quote that is not closed on the line is read as before.
  if (b < line.size() && line[b] == '"') {
    // The search starts behind the opening quote, so "" gives an empty value; text after the
    // closing quote is dropped.
    const size_t close = line.find('"', b + 1);
    if (close != std::string_view::npos) return std::string(line.substr(b + 1, close - b - 1));
  }
  size_t e = b;
  while (e < line.size() && !IsBlankOrControl(line[e])) ++e;
  // Values are kept whole: cutting a long directory path would silently point the
  // conversion at another directory.
  return std::string(line.substr(b, e - b));
}

// The settings assigned first lose whatever the caller had in them. The directories and the
// extension are not among them: they get a default only at the end, if still empty.
void ApplyConfig(std::string_view text, Settings& s, Output& out) {
  s.GetLists = 1;
  s.PublicGets = 1;
  s.MainModule.clear();
  s.IncFile.clear();
  s.PublicFile.clear();
  s.ExternFile.clear();
  s.MaxLineLen = 75;
  s.FlagMacros = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    size_t end = nl == std::string_view::npos ? text.size() : nl;
    std::string_view line = text.substr(pos, end - pos);
    // Moved on before the line is looked at, so that the `continue` for a comment cannot repeat
    // the same line.
    pos = nl == std::string_view::npos ? text.size() : nl + 1;
    if (nl != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Only a "#" in the first column makes a comment.
    if (!line.empty() && line[0] == '#') continue;
    ApplyLine(line, s, out);
  }
  // Done after the last line, so that a key given without a value, such as "TARGETDIR=", gets the
  // default as well.
  if (s.source_dir.empty()) s.source_dir = ".";
  if (s.target_dir.empty()) s.target_dir = ".";
  if (s.database_dir.empty()) s.database_dir = ".";
  if (s.target_ext.empty()) s.target_ext = ".cl5";
}

void ReadConfig(const std::string& workdir, Settings& s, Output& out) {
  std::string name = FindNoCase(workdir, "TARVX.CFG");
  if (name.empty()) {
    // A first run in the wrong directory, or before any set-up: say where it was looked for.
    std::error_code ec;
    // The overload with an error code does not throw; if it fails, the message shows the directory
    // as it was given.
    std::filesystem::path dir = std::filesystem::absolute(workdir.empty() ? "." : workdir, ec);
    std::string shown = ec ? (workdir.empty() ? "." : workdir) : dir.lexically_normal().string();
    // Normalizing "/home/me/." leaves "/home/me/", so the last slash is cut; the root "/" stays.
    if (shown.size() > 1 && shown.back() == '/') shown.pop_back();
    throw FatalError(FailClass::InputFile, "Configuration file",
                     "tarvx: no TARVX.CFG in " + shown +
                         "; make one with tarvxset, or start from the example in the README (examples/app)");
  }
  std::string text;
  if (!ReadWholeFile(Resolve(workdir, name), text)) cfail(FailClass::InputFile, "Configuration file");
  ApplyConfig(text, s, out);
}

}  // namespace tarvx
