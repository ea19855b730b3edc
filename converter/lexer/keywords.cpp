// The reserved-word table and the routines built on it: keyword comparison with
// abbreviation, the bisection over the table, the case routines and two word tests.
#include "lexer/keywords.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "lexer/text.h"
#include "lexer/words.h"

namespace tarvx {

// Sorted by the upper-case character codes of the words, as the bisection in IsKeyWord
// needs. Four words stand twice (memory, recno, select, type); the first slot, "...", is
// never reached by the bisection.
constexpr const char* const KeyWords[315] = {
    "...", ".and.", ".f.", ".not.", ".or.", ".t.", "?", "??",
    "abs", "accept", "achoice", "acopy", "additive", "adel", "adir", "afields",
    "afill", "ains", "alias", "all", "alltrim", "altd", "alternate", "american",
    "ansi", "append", "array", "asc", "ascan", "asort", "at", "average",
    "begin", "bell", "bin2i", "bin2l", "bin2w", "blank", "bof", "bottom",
    "box", "break", "british", "call", "cancel", "case", "cdow", "center",
    "centre", "century", "chr", "clear", "close", "cmonth", "col", "color",
    "colour", "commit", "confirm", "console", "continue", "copy", "count", "create",
    "ctod", "curdir", "cursor", "database", "databases", "date", "day", "dbedit",
    "dbfilter", "dbrelation", "dbrselect", "decimals", "declare", "default", "delete", "deleted",
    "delimited", "delimiters", "descend", "device", "dir", "diskspace", "display", "do",
    "doserror", "double", "dow", "dtoc", "dtos", "eject", "else", "elseif",
    "empty", "end", "endcase", "enddo", "endif", "endtext", "enhanced", "eof",
    "erase", "errorlevel", "exact", "except", "exclusive", "exit", "exp", "exte",
    "extended", "external", "fclose", "fcount", "fcreate", "ferror", "field", "fields",
    "file", "filter", "find", "fixed", "flock", "fopen", "for", "form",
    "format", "found", "fread", "freadstr", "french", "from", "fseek", "function",
    "fwrite", "german", "get", "gete", "gets", "go", "goto", "hardcr",
    "header", "i2bin", "if", "iif", "index", "indexext", "indexkey", "indexord",
    "inkey", "input", "int", "intensity", "into", "isalpha", "iscolor", "islower",
    "isprinter", "isupper", "italian", "join", "key", "keyboard", "l2bin", "label",
    "lastkey", "lastrec", "left", "len", "like", "list", "local", "locate",
    "log", "loop", "lower", "ltrim", "lupdate", "m", "margin", "max",
    "memoedit", "memoline", "memoread", "memory", "memory", "memotran", "memowrit", "memvar",
    "menu", "message", "min", "mlcount", "mlpos", "month", "neterr", "netname",
    "next", "nextkey", "nil", "not", "note", "off", "on", "order",
    "otherwise", "pack", "parameters", "path", "pcol", "pcount", "pict", "picture",
    "print", "printer", "private", "procedure", "procline", "procname", "prompt", "prow",
    "public", "quit", "random", "range", "rat", "read", "readexit", "readinsert",
    "readvar", "recall", "reccount", "recno", "recno", "recsize", "reindex", "relation",
    "release", "rename", "replace", "replicate", "report", "rest", "restore", "restscreen",
    "return", "right", "rlock", "round", "row", "run", "safety", "save",
    "savescreen", "say", "scoreboard", "screen", "scroll", "sdf", "seconds", "seek",
    "select", "select", "sequence", "set", "setcancel", "setcolor", "setprc", "skip",
    "softseek", "sort", "soundex", "space", "sqrt", "static", "status", "step",
    "store", "str", "strtran", "stru", "structure", "stuff", "substr", "sum",
    "talk", "time", "to", "tone", "top", "total", "transform", "trim",
    "type", "type", "typeahead", "unique", "unlock", "updated", "upper", "use",
    "used", "val", "valid", "wait", "when", "while", "with", "word",
    "wrap", "year", "zap",
};

namespace {

// The table as views, so that no comparison has to measure a word.
constexpr std::array<std::string_view, 315> MakeKeyViews() {
  std::array<std::string_view, 315> v{};
  for (size_t i = 0; i < v.size(); ++i) v[i] = KeyWords[i];
  return v;
}
constexpr std::array<std::string_view, 315> kKeys = MakeKeyViews();

constexpr size_t MaxKeyLen() {
  size_t n = 0;
  for (std::string_view k : kKeys) n = k.size() > n ? k.size() : n;
  return n;
}
constexpr size_t kMaxKeyLen = MaxKeyLen();

// A text of at most 15 bytes, upper-cased and packed with its length into two words, so
// that a lookup compares two integers and needs no copy.
struct PackedText {
  uint64_t lo = 0, hi = 0;
  bool operator==(const PackedText&) const = default;
};
static_assert(kMaxKeyLen <= 15, "keywords must fit a packed text");

// ASCII lower-case letters of eight bytes at once to upper case; other bytes unchanged.
inline uint64_t UpperBytes(uint64_t x) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  const uint64_t low7 = x & (0x7F * kOnes);
  const uint64_t from_a = low7 + (0x80 - 'a') * kOnes;      // high bit: low7 >= 'a'
  const uint64_t past_z = low7 + (0x80 - 'z' - 1) * kOnes;  // high bit: low7 > 'z'
  const uint64_t lower = (from_a ^ past_z) & ~x & (0x80 * kOnes);
  return x ^ (lower >> 2);
}

// `text` must be at most 15 bytes long.
inline PackedText Pack(std::string_view text) {
  unsigned char b[16] = {};
  std::memcpy(b, text.data(), text.size());
  b[15] = static_cast<unsigned char>(text.size());
  PackedText p;
  std::memcpy(&p.lo, b, 8);
  std::memcpy(&p.hi, b + 8, 8);
  p.lo = UpperBytes(p.lo);
  p.hi = UpperBytes(p.hi);
  return p;
}

// The set of upper-case texts for which the bisection finds a keyword. Only a keyword
// itself or an abbreviation of one (four letters or more) can compare equal to a slot,
// so running the bisection over all of those once gives every text it answers with 0;
// for any other text it answers 1. Open addressing over a power-of-two table.
class KeyWordSet {
 public:
  KeyWordSet() {
    for (std::string_view key : kKeys) {
      for (size_t len = 1; len <= key.size(); ++len) {
        if (len < 4 && len != key.size()) continue;
        const std::string_view text = key.substr(0, len);
        if (IsKeyWordByBisection(text)) {
          Insert(Pack(text));
          pre_[PreSlot(text)] |= static_cast<uint16_t>(1u << text.size());
        }
      }
    }
  }

  // False for most texts that are not members, from their length and first two letters
  // alone; a member always passes. `text` holds 1 to 15 bytes.
  bool MayContain(std::string_view text) const { return (pre_[PreSlot(text)] >> text.size() & 1u) != 0; }

  bool Contains(const PackedText& t) const {
    for (size_t s = Hash(t);; s = (s + 1) & (kSlots - 1)) {
      if (slots_[s] == t) return true;
      if (slots_[s] == PackedText{}) return false;
    }
  }

 private:
  static constexpr size_t kSlots = 4096;
  static size_t Hash(const PackedText& t) {
    const uint64_t h = (t.lo * 0x9E3779B97F4A7C15ull) ^ (t.hi * 0xC2B2AE3D27D4EB4Full);
    return static_cast<size_t>(h >> 52) & (kSlots - 1);
  }
  void Insert(const PackedText& t) {
    if (Contains(t)) return;
    size_t s = Hash(t);
    while (!(slots_[s] == PackedText{})) s = (s + 1) & (kSlots - 1);
    slots_[s] = t;
  }
  static size_t PreSlot(std::string_view text) {
    const unsigned a = static_cast<unsigned char>(UpperAscii(text[0]));
    const unsigned b = text.size() > 1 ? static_cast<unsigned char>(UpperAscii(text[1])) : 0u;
    return (a * 37u + b) & (kPreSlots - 1);
  }
  static constexpr size_t kPreSlots = 1024;
  // The empty text is never a member (it packs to all zeros: the empty slot).
  std::array<PackedText, kSlots> slots_{};
  // Per slot of the first two letters: a bit for every length of a member there.
  std::array<uint16_t, kPreSlots> pre_{};
};

const KeyWordSet& KeySet() {
  static const KeyWordSet set;
  return set;
}

}  // namespace

// The functions the 5.x compiler refuses to see defined again, found by compiling a routine
// of every name of the language's functions and of every abbreviation of them.
constexpr const char* const ReservedFunctions[66] = {
    "aadd",   "abs",    "asc",      "at",       "bof",    "break",   "cdow",    "chr",
    "cmonth", "col",    "ctod",     "date",     "day",    "dbselectarea", "deleted", "devpos",
    "dow",    "dtoc",   "dtos",     "empty",    "eof",    "exp",     "fcount",  "fieldname",
    "flock",  "found",  "inkey",    "int",      "lastrec", "left",   "len",     "lock",
    "log",    "lower",  "ltrim",    "max",      "min",    "month",   "pcol",    "pcount",
    "prow",   "qself",  "reccount", "recno",    "replicate", "rlock", "round",  "row",
    "rtrim",  "seconds", "select",  "setpos",   "setposbs", "space",  "sqrt",    "str",
    "substr", "time",   "transform", "trim",    "type",   "upper",   "val",     "valtype",
    "word",   "year",
};

namespace {

// The reserved functions by their first letter, so that a name is compared with a few.
struct ReservedByLetter {
  ReservedByLetter() {
    for (const char* r : ReservedFunctions) by_letter[UpperAscii(r[0]) - 'A'].push_back(r);
  }
  std::vector<std::string_view> by_letter[26];
};

}  // namespace

bool IsReservedFunction(std::string_view name) {
  if (name.size() < 2 || !IsAsciiAlpha(name[0])) return false;
  static const ReservedByLetter table;
  for (std::string_view r : table.by_letter[UpperAscii(name[0]) - 'A']) {
    if (name.size() > r.size()) continue;
    if (name.size() < r.size() && (name.size() < 4 || r == "dbselectarea")) continue;
    if (EqualsNoCase(name, r.substr(0, name.size()))) return true;
  }
  return false;
}

bool IsKeyWordByBisection(std::string_view word) {
  // The bounds never let mid reach 0, so the first slot is never compared.
  int lo = 0;
  int hi = 315;
  int mid = (lo + hi) / 2;
  for (;;) {
    const int c = KeyComp(word, kKeys[static_cast<size_t>(mid)]);
    if (c == 0) return true;
    if (c < 0)
      hi = mid;
    else
      lo = mid;
    mid = (lo + hi) / 2;
    if (mid == lo || mid == hi) return false;
  }
}

bool IsKeyWord(std::string_view word) {
  if (word.empty() || word.size() > kMaxKeyLen) return false;
  const KeyWordSet& set = KeySet();
  return set.MayContain(word) && set.Contains(Pack(word));
}

int Index(std::string_view text, char c) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (static_cast<unsigned char>(text[i]) < 32) return -1;
    if (text[i] == c) return static_cast<int>(i);
  }
  return -1;
}

namespace {

bool IsOneOf(std::string_view word, std::initializer_list<std::string_view> texts) {
  for (std::string_view t : texts)
    if (EqualsNoCase(word, t)) return true;
  return false;
}

bool AbbreviatesOneOf(std::string_view word, std::initializer_list<std::string_view> keys) {
  for (std::string_view k : keys)
    if (KeyComp(word, k) == 0) return true;
  return false;
}

}  // namespace

bool FirstWordExpectsFile(std::string_view first) {
  // rename, create, select, restore, go, use, join, delete, remove: told apart by length
  // and first letter before any comparison.
  if (first.size() < 2 || first.size() > 7) return false;
  switch (UpperAscii(first[0])) {
    case 'R': return IsOneOf(first, {"rename", "restore", "remove"});
    case 'C': return EqualsNoCase(first, "create");
    case 'S': return EqualsNoCase(first, "select");
    case 'G': return EqualsNoCase(first, "go");
    case 'U': return EqualsNoCase(first, "use");
    case 'J': return EqualsNoCase(first, "join");
    case 'D': return EqualsNoCase(first, "delete");
    default: return false;
  }
}

bool FileExpected(const WordStore& words, int w) {
  return FirstWordExpectsFile(words.Word(0)) || FileExpectedAfter(words, w);
}

bool FileExpectedAfter(const WordStore& words, int w) {
  const std::string_view first = words.Word(0);
  const std::string_view before = words.Word(w - 1);
  if (before == ":") return true;
  // Every other case depends on the word before: "alias", "like", "to", "into" or "from".
  if (before.size() < 2 || before.size() > 5) return false;
  if (IsOneOf(before, {"alias", "like"})) return true;
  const bool to = EqualsNoCase(before, "to");
  if (to && FileAfterTo(first)) return true;
  if ((to || EqualsNoCase(before, "into")) && FileAfterToOrInto(first, words.Word(1))) return true;
  return EqualsNoCase(before, "from") && FileAfterFrom(first);
}

bool FileAfterTo(std::string_view first) {
  return IsOneOf(first, {"index", "type", "text", "total", "sort", "copy", "save"});
}

bool FileAfterToOrInto(std::string_view first, std::string_view second) {
  return EqualsNoCase(first, "set") &&
         (AbbreviatesOneOf(second, {"procedure", "printer", "relation", "alternate"}) ||
          IsOneOf(second, {"key", "join"}) || AbbreviatesOneOf(second, {"index", "format", "default"}));
}

bool FileAfterFrom(std::string_view first) { return IsOneOf(first, {"update", "restore", "report", "create"}); }

bool IsInputStatement(std::string_view first, std::string_view second) {
  if (first.size() < 4) return false;
  switch (UpperAscii(first[0])) {
    case 'A': return KeyComp(first, "accept") == 0;
    case 'I': return KeyComp(first, "input") == 0;
    case 'W': return KeyComp(first, "wait") == 0;
    case 'S': return KeyComp(first, "save") == 0 && KeyComp(second, "screen") == 0;
    default: return false;
  }
}

bool FileArgumentAt(const WordStore& words, int w) {
  // A later name of a list stands where its first name does; an index list holds at most
  // 15 names, so the walk back is short.
  for (int items = 0; items < 15 && words.Word(w - 1) == ","; ++items) w -= 2;
  if (w <= 0) return false;
  const std::string_view first = words.Word(0);
  if (w == 1) return IsOneOf(first, {"use", "create", "erase", "rename", "type"});
  const std::string_view before = words.Word(w - 1);
  // After a ":" that is not itself part of an argument (a drive «c:» is), and the key
  // expression of SET RELATION TO, are no file names.
  if (before == ":") return false;
  const bool to = EqualsNoCase(before, "to");
  if (to && EqualsNoCase(first, "set") && KeyComp(words.Word(1), "relation") == 0) return false;
  if (FileExpectedAfter(words, w)) return true;
  if (before.size() < 2 || before.size() > 6) return false;
  if (to) return IsOneOf(first, {"rename", "join"});
  if (EqualsNoCase(before, "except")) return true;
  if (EqualsNoCase(before, "index")) return EqualsNoCase(first, "use");
  if (EqualsNoCase(before, "from")) return EqualsNoCase(first, "append");
  if (EqualsNoCase(before, "file")) return IsOneOf(first, {"copy", "delete", "report", "label", "type"});
  if (EqualsNoCase(before, "form")) return IsOneOf(first, {"report", "label"});
  return false;
}

bool IsMacroCommand(std::string_view w, std::string_view second) {
  if (EqualsNoCase(w, "use")) return true;
  if (KeyComp(w, "append") == 0) return true;
  if (EqualsNoCase(w, "copy")) return true;
  if (KeyComp(w, "create") == 0 || KeyComp(w, "rename") == 0 || KeyComp(w, "erase") == 0 ||
      KeyComp(w, "restore") == 0)
    return true;
  if (EqualsNoCase(w, "run") || w == "!" || EqualsNoCase(w, "save")) return true;
  return EqualsNoCase(w, "set") && (KeyComp(second, "COLOR") == 0 || KeyComp(second, "COLOUR") == 0);
}

std::vector<std::string_view> TypeStringNames(std::string_view quoted, bool& whole) {
  whole = false;
  std::vector<std::string_view> names;
  if (quoted.size() < 2) return names;
  const char open = quoted[0];
  if ((open != '"' && open != '\'' && open != '[') || quoted.back() != (open == '[' ? ']' : open)) return names;
  const std::string_view s = quoted.substr(1, quoted.size() - 2);
  auto in_name = [](char c) { return IsAsciiAlpha(c) || IsAsciiDigit(c) || c == '_'; };
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  size_t k = 0;
  while (k < s.size()) {
    const char c = s[k];
    if (c == '"' || c == '\'') {  // a string inside the string
      const size_t end = s.find(c, k + 1);
      if (end == std::string_view::npos) break;
      k = end + 1;
      continue;
    }
    if (c == '.') {  // .AND., .T.: letters between two dots
      size_t e = k + 1;
      while (e < s.size() && IsAsciiAlpha(s[e])) ++e;
      k = (e > k + 1 && e < s.size() && s[e] == '.') ? e + 1 : k + 1;
      continue;
    }
    if (IsAsciiDigit(c)) {  // a number, «1.5» or «1e3»
      while (k < s.size() && (in_name(s[k]) || s[k] == '.')) ++k;
      continue;
    }
    if (!IsAsciiAlpha(c) && c != '_') {
      ++k;
      continue;
    }
    size_t e = k;
    while (e < s.size() && in_name(s[e])) ++e;
    size_t after = e;
    while (after < s.size() && blank(s[after])) ++after;
    const bool call = after < s.size() && s[after] == '(';
    const bool alias = s.substr(after, 2) == "->";  // «CUST->», «M->»
    // After «->»: the field of an alias, or the memory variable of «M->».
    size_t b = k;
    while (b > 0 && blank(s[b - 1])) --b;
    bool field = false;
    if (b >= 2 && s.substr(b - 2, 2) == "->") {
      size_t ae = b - 2;
      while (ae > 0 && blank(s[ae - 1])) --ae;
      size_t as = ae;
      while (as > 0 && in_name(s[as - 1])) --as;
      field = !EqualsNoCase(s.substr(as, ae - as), "M");
    }
    if (!call && !alias && !field) names.push_back(s.substr(k, e - k));
    k = e;
  }
  std::string_view rest = s;
  if (rest.size() > 3 && EqualsNoCase(rest.substr(0, 3), "M->")) rest.remove_prefix(3);
  whole = names.size() == 1 && rest == names[0];
  return names;
}

CaseMode CaseModeFrom(std::string_view setting) {
  if (EqualsNoCase(setting, "LOWER")) return CaseMode::Lower;
  if (EqualsNoCase(setting, "UPPER")) return CaseMode::Upper;
  return CaseMode::Leave;
}

void CaseControl::Choose(std::string_view keycase, std::string_view wordcase) {
  key = CaseModeFrom(keycase);
  wordmode = CaseModeFrom(wordcase);
}

std::string& CaseControl::SetCase(std::string& word) const {
  if (!word.empty() && (word[0] == '\'' || word[0] == '"' || word[0] == '[')) return word;
  const CaseMode mode = key == wordmode ? key : IsKeyWord(word) ? key : wordmode;
  if (mode == CaseMode::Leave) return word;
  if (mode == CaseMode::Lower)
    for (char& c : word) c = LowerAscii(c);
  else if (mode == CaseMode::Upper)
    for (char& c : word) c = UpperAscii(c);
  return word;
}

}  // namespace tarvx
