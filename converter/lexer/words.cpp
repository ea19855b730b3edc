// The word store and the line lexer. One pass over the line: each character selects its
// handler through the table `action`, and the handler acts by the state `pstate`.
#include "lexer/words.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>

#include "core/text.h"

namespace tarvx {

namespace {

enum Handler : unsigned char {
  kSpace,
  kNorm,
  kToken,
  kQuote,
  kQuoteSingle,
  kAmpersand,
  kClipdot,
  kOString,
  kCString,
};

// The handler of every character code. The NUL byte is a blank like the other control
// characters: stray NULs stand in the middle of real statements.
constexpr std::array<Handler, 256> init_fun() {
  std::array<Handler, 256> action{};
  for (Handler& h : action) h = kNorm;
  for (int c = 0; c <= 32; ++c) action[c] = kSpace;
  for (char c : std::string_view("!#$%()*+,-/:;<=>@^{}")) action[static_cast<unsigned char>(c)] = kToken;
  action['"'] = kQuote;
  action['\''] = kQuoteSingle;
  action['&'] = kAmpersand;
  action['.'] = kClipdot;
  action['['] = kOString;
  action[']'] = kCString;
  return action;
}

constexpr std::array<Handler, 256> action = init_fun();

// The two-character operators; every other pair of token characters gives two words.
constexpr std::string_view kPairs[] = {"++", "+=", "--", "-=", "->", "<=", "<>", "==",
                                       ">=", "^=", "/=", ":=", "%=", "*=", "!="};

// For each first character, a bit per second character (all of them in '+' .. '>').
constexpr std::array<uint32_t, 256> init_pairs() {
  std::array<uint32_t, 256> seconds{};
  for (std::string_view pair : kPairs) seconds[static_cast<unsigned char>(pair[0])] |= 1u << (pair[1] - '+');
  return seconds;
}
constexpr std::array<uint32_t, 256> kPairSeconds = init_pairs();

bool IsPair(char a, char b) {
  const unsigned d = static_cast<unsigned char>(b) - static_cast<unsigned>('+');
  return d < 32 && (kPairSeconds[static_cast<unsigned char>(a)] >> d & 1u);
}

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// Characters that every string state (4, 5, 6) only appends, whichever string it is: the
// NUL byte (a blank) is left to the handlers, as are quotes, "]" and the token characters.
bool IsStringText(char c) {
  switch (action[static_cast<unsigned char>(c)]) {
    case kNorm:
    case kClipdot:
    case kAmpersand:
    case kOString: return true;
    case kSpace: return c != '\0';
    default: return false;
  }
}

}  // namespace

WordStore::WordStore() { Clear(); }

void WordStore::Clear() {
  warray_.clear();
  replaced_.clear();
  windex_.clear();
  wap_ = 0;
  wcount = 0;
  pstate = 1;
}

void WordStore::SetWord(int i, std::string_view text) {
  if (i < 0 || i >= wcount || static_cast<size_t>(i) >= windex_.size()) return;
  Span& s = windex_[static_cast<size_t>(i)];
  if (text.size() <= s.len) {
    // Fits into the old slot: overwrite it (the text may overlap the slot itself).
    std::string& buf = s.replaced ? replaced_ : warray_;
    if (!text.empty()) std::memmove(buf.data() + s.start, text.data(), text.size());
    s.len = text.size();
    return;
  }
  // A longer text goes behind the other replaced texts. When `text` is itself a view of
  // replaced_, growing replaced_ could move it: copy it first.
  std::less<const char*> before;
  const char* data = replaced_.data();
  if (!before(text.data(), data) && before(text.data(), data + replaced_.size())) {
    const std::string copy(text);
    s = Span{replaced_.size(), copy.size(), true};
    replaced_.append(copy);
    return;
  }
  s = Span{replaced_.size(), text.size(), true};
  replaced_.append(text);
}

void WordStore::EndWord() {
  // Callers may have lowered wcount to drop words; new words then follow the kept ones.
  if (wcount < 0) wcount = 0;
  if (windex_.size() != static_cast<size_t>(wcount)) windex_.resize(static_cast<size_t>(wcount));
  windex_.push_back(Span{wap_, warray_.size() - wap_, false});
  wap_ = warray_.size();
  ++wcount;
}

void WordStore::SingleWord(char c) {
  Append(c);
  EndWord();
}

// The rest of the line, line ends left out, becomes one word; the state stays as it was.
void WordStore::RestOfLine(std::string_view line, size_t p) {
  for (; p < line.size(); ++p) {
    const char c = line[p];
    if (IsLineEnd(c)) continue;
    Append(c == '\0' ? ' ' : c);
  }
  EndWord();
}

void WordStore::get_words(std::string_view line) {
  if (pstate != 2 && pstate != 4 && pstate != 5 && pstate != 6) pstate = 1;
  const size_t n = line.size();
  for (size_t p = 0; p < n; ++p) {
    const char c = line[p] == '\0' ? ' ' : line[p];
    // Fast paths with the same effect as the handlers, a run of characters at a time: the
    // letters and digits of a word, and inside a string every character that the string's
    // handlers would only append.
    if (runs_ && pstate <= 2 && action[static_cast<unsigned char>(c)] == kNorm) {
      size_t q = p + 1;
      while (q < n && action[static_cast<unsigned char>(line[q])] == kNorm) ++q;
      warray_.append(line.data() + p, q - p);
      pstate = 2;
      p = q - 1;
      continue;
    }
    if (runs_ && pstate >= 4 && IsStringText(line[p])) {
      size_t q = p + 1;
      while (q < n && IsStringText(line[q])) ++q;
      warray_.append(line.data() + p, q - p);
      p = q - 1;
      continue;
    }
    bool done = false;
    switch (action[static_cast<unsigned char>(c)]) {
      case kSpace: done = w_space(c); break;
      case kNorm: done = norm(c); break;
      case kToken: done = token(line, p); break;
      case kQuote: done = quote(c); break;
      case kQuoteSingle: done = quotesingle(c); break;
      case kAmpersand: done = ampersand(line, p); break;
      case kClipdot: done = clipdot(line, p); break;
      case kOString: done = o_string(c); break;
      case kCString: done = c_string(c); break;
    }
    if (done) break;
  }
  // A word runs to the end of its line; an open string stays open for a continuation line.
  if (pstate == 2) {
    EndWord();
    pstate = 1;
  }
}

void WordStore::FlushOpenString() {
  if (pstate == 4 || pstate == 5 || pstate == 6) {
    while (warray_.size() > wap_ && IsLineEnd(warray_.back())) warray_.pop_back();
    if (warray_.size() > wap_) EndWord();
  } else if (pstate == 2) {
    EndWord();
  }
  pstate = 1;
}

bool WordStore::w_space(char c) {
  switch (pstate) {
    case 2:
      EndWord();
      pstate = 1;
      break;
    case 4:
    case 5:
    case 6:
      Append(c);
      break;
    default:
      break;
  }
  return false;
}

bool WordStore::norm(char c) {
  Append(c);
  if (pstate == 1) pstate = 2;
  return false;
}

// Comments and directives first: a line beginning with "*" or "#" (or whose first word
// would begin with one), and "//" anywhere, even inside a string, make the rest of the
// line one word. «x = y// comment» gives x, =, "y// comment" and, as the state stays 2,
// one more empty word.
bool WordStore::token(std::string_view line, size_t& p) {
  const char c = line[p];
  const char next = p + 1 < line.size() ? line[p + 1] : '\0';
  const bool first_word = wcount == 0 && pstate == 1;
  if (line[0] == '*' || (c == '*' && first_word) || line[0] == '#' || (c == '#' && first_word) ||
      (c == '/' && next == '/')) {
    RestOfLine(line, p);
    return true;
  }
  switch (pstate) {
    case 4:
    case 5:
    case 6:
      Append(c);
      return false;
    case 2:
      EndWord();
      pstate = 1;
      break;
    default:
      break;
  }
  if (IsPair(c, next)) {
    Append(c);
    Append(next);
    EndWord();
    ++p;
  } else {
    SingleWord(c);
  }
  return false;
}

bool WordStore::quote(char c) {
  switch (pstate) {
    case 1:
      Append(c);
      pstate = 5;
      break;
    case 2:
      EndWord();
      Append(c);
      pstate = 5;
      break;
    case 5:
      Append(c);
      EndWord();
      pstate = 1;
      break;
    default:
      Append(c);
      break;
  }
  return false;
}

bool WordStore::quotesingle(char c) {
  switch (pstate) {
    case 1:
      Append(c);
      pstate = 6;
      break;
    case 2:
      EndWord();
      Append(c);
      pstate = 6;
      break;
    case 6:
      Append(c);
      EndWord();
      pstate = 1;
      break;
    default:
      Append(c);
      break;
  }
  return false;
}

// "&&" outside strings starts a comment word; a single "&" begins or continues a macro
// word such as «&cMac.ext».
bool WordStore::ampersand(std::string_view line, size_t p) {
  const bool comment = p + 1 < line.size() && line[p + 1] == '&';
  switch (pstate) {
    case 1:
      if (comment) {
        RestOfLine(line, p);
        return true;
      }
      Append('&');
      pstate = 2;
      break;
    case 2:
      if (comment) {
        EndWord();
        RestOfLine(line, p);
        return true;
      }
      Append('&');
      break;
    default:
      Append('&');
      break;
  }
  return false;
}

// Inside a word the full stop closes a logical word («.AND.», «.T.»), begins one
// («x.and.y» gives x, .and., y), or belongs to the word («3.14», «alias.dbf»). The
// characters compared are those of the line; nothing before its start matches.
bool WordStore::clipdot(std::string_view line, size_t p) {
  if (pstate != 2) {
    Append('.');
    if (pstate == 1) pstate = 2;
    return false;
  }
  const auto before = [&](std::string_view t) {
    return p >= t.size() && EqualsNoCase(line.substr(p - t.size(), t.size()), t);
  };
  const auto after = [&](std::string_view t) {
    return p + 1 + t.size() <= line.size() && EqualsNoCase(line.substr(p + 1, t.size()), t);
  };
  if (before(".and") || before(".not") || before(".or") || before(".f") || before(".t")) {
    Append('.');
    EndWord();
    pstate = 1;
  } else if (after("and.") || after("not.") || after("or.") || after("f.") || after("t.")) {
    EndWord();
    Append('.');
  } else {
    Append('.');
  }
  return false;
}

// After a name that is not one of the words NotReservedWord lists, "[" is a subscript and
// a word of its own («a[1]»); otherwise it opens a bracket string that runs to the next "]"
// («SAY [hello]», «f()[1]»).
void WordStore::BracketRule(char c) {
  const std::string_view last = Word(wcount - 1);
  if (NotReservedWord(last) == 1 && !last.empty() && (IsAsciiAlpha(last[0]) || last[0] == '_')) {
    SingleWord(c);
    pstate = 1;
  } else {
    Append(c);
    pstate = 4;
  }
}

bool WordStore::o_string(char c) {
  switch (pstate) {
    case 1:
      BracketRule(c);
      break;
    case 2:
      EndWord();
      pstate = 1;
      BracketRule(c);
      break;
    default:
      Append(c);
      break;
  }
  return false;
}

bool WordStore::c_string(char c) {
  switch (pstate) {
    case 1:
      SingleWord(c);
      break;
    case 2:
      EndWord();
      pstate = 1;
      SingleWord(c);
      break;
    case 4:
      Append(c);
      EndWord();
      pstate = 1;
      break;
    default:
      Append(c);
      break;
  }
  return false;
}

int NotReservedWord(std::string_view text) {
  static constexpr std::string_view kWords[] = {"if",    "elseif", "case", "picture", "pict",
                                                "prompt", "store", "range", "like",   "say",
                                                "to",    "from",   "with", "valid"};
  for (std::string_view w : kWords)
    if (EqualsNoCase(text, w)) return 0;
  return 1;
}

}  // namespace tarvx
