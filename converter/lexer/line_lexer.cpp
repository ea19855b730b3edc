// The line lexer: splits a line into the words of the store. One pass over the line: each
// character selects its handler through the table `action`, and the handler acts by the
// state `pstate`. ScanLine does the same a run of characters at a time; HandleLine, the
// reference it must agree with, goes through the handlers character by character.
#include "lexer/words.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "lexer/keywords.h"
#include "lexer/text.h"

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
  kGrave,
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
  action['`'] = kGrave;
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

// "#", "*" and "/", the tokens that can begin a comment word.
bool MayLeadComment(char c) {
  const unsigned d = static_cast<unsigned char>(c) - static_cast<unsigned>('#');
  return d <= '/' - '#' && ((1u << ('#' - '#') | 1u << ('*' - '#') | 1u << ('/' - '#')) >> d & 1u);
}

// Whether any of the eight bytes in x is below 14 (a NUL byte, a line end or another
// control byte at or below CR).
bool HasByteBelow14(uint64_t x) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  return ((x - 14 * kOnes) & ~x & (0x80 * kOnes)) != 0;
}

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// After "]" or ")", "[" opens a subscript: «a[i][b[j]]», «f()[k]». An index of digits alone,
// «[3]», stays one word, as a bracket string: it holds nothing for a rule to rewrite.
// `p` is at the "[" in `line`.
bool DigitsToClose(std::string_view line, size_t p) {
  bool digit = false;
  for (size_t q = p + 1; q < line.size(); ++q) {
    const char c = line[q];
    if (c == ']') return digit;
    if (IsAsciiDigit(c))
      digit = true;
    else if (c != ' ' && c != '\0')  // a NUL byte is a blank
      return false;
  }
  return false;
}

// Whether "[" at p opens a subscript, by the word before it.
bool OpensSubscript(std::string_view last, std::string_view line, size_t p) {
  if (last.empty()) return false;
  if (last.back() == ']' || last == ")") return !DigitsToClose(line, p);
  return (IsAsciiAlpha(last[0]) || last[0] == '_') && !IsReservedWord(last);
}

// Whether the ";" at line[p] had a blank (or the line's start) before it (1) and a blank
// (or the line's end) after it (2).
uint8_t SemicolonBlanks(std::string_view line, size_t p) {
  const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  return static_cast<uint8_t>((p == 0 || blank(line[p - 1]) ? 1 : 0) | (p + 1 >= line.size() || blank(line[p + 1]) ? 2 : 0));
}

// What a full stop inside a word does (the rules of WordStore::clipdot): it closes a
// logical word that ends at it, begins one that starts at it, or belongs to the word.
// What ScanLine reads and writes beyond the line's end.
constexpr size_t kPad = 16;

enum DotAction { kDotCloses, kDotBegins, kDotInWord };

DotAction DotRole(std::string_view line, size_t p) {
  const auto lower = [&](size_t i) { return LowerAscii(line[i]); };
  // ".and", ".not", ".or", ".f" or ".t" just before p.
  if (p >= 2) {
    const char last = lower(p - 1);
    const bool closes = (last == 'd' && p >= 4 && line[p - 4] == '.' && lower(p - 3) == 'a' && lower(p - 2) == 'n') ||
                        (last == 't' && p >= 4 && line[p - 4] == '.' && lower(p - 3) == 'n' && lower(p - 2) == 'o') ||
                        (last == 'r' && p >= 3 && line[p - 3] == '.' && lower(p - 2) == 'o') ||
                        ((last == 'f' || last == 't') && line[p - 2] == '.');
    if (closes) return kDotCloses;
  }
  // "and.", "not.", "or.", "f." or "t." just after p.
  const size_t n = line.size();
  if (p + 2 < n) {
    const size_t q = p + 1;
    switch (lower(q)) {
      case 'a':
        if (q + 3 < n && lower(q + 1) == 'n' && lower(q + 2) == 'd' && line[q + 3] == '.') return kDotBegins;
        break;
      case 'n':
        if (q + 3 < n && lower(q + 1) == 'o' && lower(q + 2) == 't' && line[q + 3] == '.') return kDotBegins;
        break;
      case 'o':
        if (q + 2 < n && lower(q + 1) == 'r' && line[q + 2] == '.') return kDotBegins;
        break;
      case 'f':
      case 't':
        if (line[q + 1] == '.') return kDotBegins;
        break;
      default: break;
    }
  }
  return kDotInWord;
}

}  // namespace

bool WordStore::FileArgumentHere(int w) {
  const int s = std::min(stmt_start_, w);
  first_ += static_cast<size_t>(s);
  wcount -= s;
  const bool r = FileArgumentAt(*this, w - s);
  first_ -= static_cast<size_t>(s);
  wcount += s;
  return r;
}

bool WordStore::CommentText(std::string_view line, size_t& p, bool opening, int before) {
  if (opening) {
    gaps_.push_back(Gap{first_ + static_cast<size_t>(std::max(before, 0)), static_cast<uint32_t>(gap_text_.size()), 0, false});
    gap_text_ += "/*";
    p += 2;
  }
  Gap& g = gaps_.back();
  const size_t end = line.find("*/", p);
  if (end == std::string_view::npos) {
    // The comment goes on in the next line: its line end is kept as "\n".
    std::string_view text = line.substr(std::min(p, line.size()));
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    gap_text_.append(text);
    gap_text_ += '\n';
    g.len = static_cast<uint32_t>(gap_text_.size() - g.start);
    p = line.size();
    pstate = LexState::InComment;
    return false;
  }
  gap_text_.append(line.substr(p, end + 2 - p));
  g.len = static_cast<uint32_t>(gap_text_.size() - g.start);
  p = end + 2;
  pstate = LexState::Between;
  return true;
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
  if (pstate == LexState::InComment) {
    // A comment begun on an earlier line; what follows its end is split as a line.
    size_t p = 0;
    if (!CommentText(line, p, false, wcount)) return;
    line.remove_prefix(p);
  }
  // ScanLine takes the states that statements reach: the line begins between words with
  // no word begun, or inside a string begun by an earlier line, and the store holds at
  // least wcount words.
  const bool usual = wcount >= 0 && first_ + static_cast<size_t>(wcount) <= nspans_ &&
                     (pstate == LexState::Between ? wap_ == wend_
                                                  : pstate != LexState::InWord && wap_ < wend_ && warray_[wap_] != ';');
  if (runs_ && usual)
    ScanLine(line);
  else
    HandleLine(line);
}

void WordStore::HandleLine(std::string_view line) {
  const size_t n = line.size();
  for (size_t p = 0; p < n; ++p) {
    const char c = line[p] == '\0' ? ' ' : line[p];
    bool done = false;
    switch (action[static_cast<unsigned char>(c)]) {
      case kSpace: done = w_space(c); break;
      case kNorm: done = norm(c); break;
      case kToken: done = token(line, p); break;
      case kQuote: done = quote(c); break;
      case kQuoteSingle: done = quotesingle(c); break;
      case kAmpersand: done = ampersand(line, p); break;
      case kClipdot: done = clipdot(line, p); break;
      case kOString: done = o_string(line, p); break;
      case kCString: done = c_string(c); break;
      case kGrave: done = grave(c); break;
    }
    if (done) break;
  }
  // A word runs to the end of its line; an open string stays open for a continuation line.
  if (pstate == LexState::InWord) {
    EndWord();
    pstate = LexState::Between;
  }
}

// The rules of the handlers, taken a run at a time. A line begins between words with no
// word begun, or inside a string whose text so far is not ";"-led; within the line a word
// can then begin with ";" only as the token ";" itself. The scan rests between words; a
// word or a string is taken whole, and every handler's effect on what ends it is applied
// as that handler would.
void WordStore::ScanLine(std::string_view line) {
  // The scans read a copy of the line followed by "/" and padding: "/" stops a run of word
  // characters, of blanks and of string text alike, so no scan needs a bound check, and a
  // run of up to kPad bytes is moved in one piece.
  const size_t n = line.size();
  if (scratch_.size() < n + kPad) scratch_.resize(std::max(2 * scratch_.size(), n + kPad));
  char* const s = scratch_.data();
  // A line that begins with "*" or "#" is one word whatever the state.
  const bool comment = n > 0 && (line[0] == '*' || line[0] == '#');
  if (n > 0 && !comment) std::memcpy(s, line.data(), n);
  s[n] = '/';
  // A line adds at most as many bytes of text as it has: write without checks (a run moved
  // in one piece may write up to kPad bytes further).
  if (warray_.size() - wend_ < n + kPad) GrowText(n + kPad);
  char* const base = warray_.data();
  size_t wo = wend_;  // where the next byte of text goes
  size_t wap = wap_;
  Span* spans = windex_.data() + first_;  // the span of word 0
  Span* sp = spans + wcount;  // the span of the next word
  Span* sp_end = windex_.data() + windex_.size();
  LexState st = pstate;
  bool semi = semi_;
  const int wcount0 = wcount;

  const auto end_word = [&] {
    if (sp == sp_end) {
      const size_t k = static_cast<size_t>(sp - spans);
      GrowSpans(first_ + k);
      spans = windex_.data() + first_;
      sp = spans + k;
      sp_end = windex_.data() + windex_.size();
    }
    *sp++ = Span{wap, wo - wap, false};
    wap = wo;
  };
  const auto action_at = [&](size_t p) { return action[static_cast<unsigned char>(s[p])]; };
  // Whether the word being built begins a file-name argument; the store's count is brought
  // up to the words completed so far for the test.
  const auto file_argument = [&] {
    const size_t wc = static_cast<size_t>(sp - spans);
    if (nspans_ < first_ + wc) nspans_ = first_ + wc;
    wcount = static_cast<int>(wc);
    return FileArgumentHere(wcount);
  };
  const auto next_of = [&](size_t p) { return p + 1 < n ? s[p + 1] : '\0'; };
  // Appends the run s[p, q) and moves p to q.
  const auto copy_run = [&](size_t& p, size_t q) {
    const size_t len = q - p;
    std::memcpy(base + wo, s + p, kPad);
    if (len > kPad) std::memcpy(base + wo + kPad, s + p + kPad, len - kPad);
    wo += len;
    p = q;
  };
  // The rest of the line from p, line ends left out and NUL bytes as blanks, ends the word
  // being built. Eight bytes at a time while none of them is a control byte that needs it.
  const auto rest_of_line = [&](size_t p) {
    const char* const src = line.data();
    const auto put = [&](char c) {
      if (static_cast<unsigned char>(c) <= '\r') {
        if (IsLineEnd(c)) return;
        if (c == '\0') c = ' ';
      }
      base[wo++] = c;
    };
    for (; p + 8 <= n; p += 8) {
      uint64_t x;
      std::memcpy(&x, src + p, 8);
      if (!HasByteBelow14(x)) {
        std::memcpy(base + wo, &x, 8);
        wo += 8;
      } else {
        for (size_t i = 0; i < 8; ++i) put(src[p + i]);
      }
    }
    for (; p < n; ++p) put(src[p]);
    end_word();
  };
  // The text of a string up to its closing character (included, which ends the word: true)
  // or to the end of the line (the string stays open: false). Only the closing character,
  // "//" and the NUL byte do more than append; the line end is text of the string.
  bool line_done = false;
  const auto string_text = [&](size_t& p, char close) {
    for (;;) {
      size_t q = p;
      for (char c = s[q]; c != close && c != '/' && c != '\0'; c = s[++q]) {
      }
      copy_run(p, q);
      const char c = s[p];
      if (c == close) {
        base[wo++] = c;
        ++p;
        end_word();
        return true;
      }
      if (p == n) return false;
      if (c == '\0') {
        base[wo++] = ' ';
      } else if (next_of(p) == '/') {
        rest_of_line(p);
        line_done = true;
        return false;
      } else {
        base[wo++] = '/';
      }
      ++p;
    }
  };
  // A word from p on, until what ends it: true when the scan goes on between words (at
  // the character that ended the word, which acts there as it would have after the word).
  // At the end of the line the word ends.
  const auto word = [&](size_t& p) {
    for (;;) {
      size_t q = p;
      while (action_at(q) == kNorm) ++q;
      copy_run(p, q);
      switch (action_at(p)) {
        case kNorm: break;
        case kSpace:
          // Blanks between words: the next word, if one follows, is taken here.
          end_word();
          do ++p;
          while (action_at(p) == kSpace);
          if (action_at(p) != kNorm) return true;
          break;
        case kAmpersand:
          if (next_of(p) == '&') {
            end_word();
            rest_of_line(p);
            end_word();  // the state stays that of a word, which the end of the line ends
            line_done = true;
            return false;
          }
          base[wo++] = '&';
          ++p;
          break;
        case kClipdot:
          switch (DotRole(line, p)) {
            case kDotCloses:
              base[wo++] = '.';
              end_word();
              ++p;
              return true;
            case kDotBegins:
              end_word();
              base[wo++] = '.';
              break;
            case kDotInWord: base[wo++] = '.'; break;
          }
          ++p;
          break;
        case kToken:
          if (p == n) {
            end_word();
            return false;
          }
          if (s[p] == '/' && next_of(p) == '/') {
            rest_of_line(p);  // the word so far goes into the comment word
            end_word();
            line_done = true;
            return false;
          }
          if (IsFileNameOperator(s[p]) && file_argument()) {
            base[wo++] = s[p++];
            break;
          }
          end_word();
          return true;
        case kGrave:  // inside a word, a character of it
          base[wo++] = '`';
          ++p;
          break;
        default:  // quotes and brackets, as between words
          end_word();
          return true;
      }
    }
  };

  size_t p = 0;
  if (comment) {
    rest_of_line(0);
    line_done = true;
  }
  while (!line_done) {
    if (st >= LexState::InBracketString) {  // inside a string (InComment has ended the line)
      if (!string_text(p, st == LexState::InBracketString ? ']' : st == LexState::InDoubleQuotes ? '"' : '\'')) break;
      st = LexState::Between;
    }
    while (action_at(p) == kSpace) ++p;
    if (p == n) break;
    const char c = s[p];
    switch (action[static_cast<unsigned char>(c)]) {
      case kSpace: break;
      case kToken: {
        const char next = next_of(p);
        if (MayLeadComment(c) && (((c == '*' || c == '#') && sp == spans) || (c == '/' && next == '/'))) {
          rest_of_line(p);
          line_done = true;
          break;
        }
        if (c == '/' && next == '*') {
          if (!CommentText(line, p, true, static_cast<int>(sp - spans))) {
            st = LexState::InComment;
            line_done = true;
          }
          break;
        }
        base[wo++] = c;
        if (IsPair(c, next)) {
          base[wo++] = next;
          ++p;
        }
        ++p;
        end_word();
        if (c == ';') {
          semi = true;
          sp[-1].spacing = SemicolonBlanks(line, p - 1);
          stmt_start_ = static_cast<int>(sp - spans);
        }
        break;
      }
      case kQuote:
      case kQuoteSingle:
        base[wo++] = c;
        ++p;
        st = c == '"' ? LexState::InDoubleQuotes : LexState::InSingleQuotes;
        break;
      case kGrave:  // a string closed by an apostrophe, written in apostrophes
        base[wo++] = '\'';
        ++p;
        st = LexState::InSingleQuotes;
        break;
      case kOString: {
        // A subscript after a name, "]" or ")", else the start of a bracket string.
        std::string_view last;
        if (sp != spans) last = std::string_view((sp[-1].replaced ? replaced_.data() : base) + sp[-1].start, sp[-1].len);
        const bool subscript = OpensSubscript(last, line, p);
        base[wo++] = '[';
        ++p;
        if (subscript)
          end_word();
        else
          st = LexState::InBracketString;
        break;
      }
      case kCString:
        base[wo++] = ']';
        ++p;
        end_word();
        break;
      case kAmpersand:
        if (next_of(p) == '&') {
          rest_of_line(p);
          line_done = true;
          break;
        }
        [[fallthrough]];
      case kClipdot:
        base[wo++] = c;  // begins a word
        ++p;
        [[fallthrough]];
      case kNorm:
        word(p);
        break;
    }
  }
  const size_t wc = static_cast<size_t>(sp - spans);
  if (wc != static_cast<size_t>(wcount0)) nspans_ = first_ + wc;
  wcount = static_cast<int>(wc);
  wend_ = wo;
  wap_ = wap;
  pstate = st;
  semi_ = semi;
}

void WordStore::FlushPending() {
  if (pstate == LexState::InComment) {
    // A comment the module ends in: complete as it stands, without the last line end.
    Gap& g = gaps_.back();
    if (g.len > 0 && gap_text_.back() == '\n') {
      gap_text_.pop_back();
      --g.len;
    }
  } else if (pstate == LexState::InBracketString || pstate == LexState::InDoubleQuotes ||
             pstate == LexState::InSingleQuotes) {
    while (wend_ > wap_ && IsLineEnd(warray_[wend_ - 1])) --wend_;
    if (wend_ > wap_) EndWord();
  } else if (pstate == LexState::InWord) {
    EndWord();
  }
  pstate = LexState::Between;
}

bool WordStore::w_space(char c) {
  switch (pstate) {
    case LexState::InWord:
      EndWord();
      pstate = LexState::Between;
      break;
    case LexState::InBracketString:
    case LexState::InDoubleQuotes:
    case LexState::InSingleQuotes:
      Append(c);
      break;
    default:
      break;
  }
  return false;
}

bool WordStore::norm(char c) {
  Append(c);
  if (pstate == LexState::Between) pstate = LexState::InWord;
  return false;
}

// Comments and directives first: a line beginning with "*" or "#" (or whose first word
// would begin with one), and "//" anywhere, even inside a string, make the rest of the
// line one word. «x = y// comment» gives x, =, "y// comment" and, as the state stays 2,
// one more empty word.
bool WordStore::token(std::string_view line, size_t& p) {
  const char c = line[p];
  const char next = p + 1 < line.size() ? line[p + 1] : '\0';
  const bool first_word = wcount == 0 && pstate == LexState::Between;
  if (line[0] == '*' || (c == '*' && first_word) || line[0] == '#' || (c == '#' && first_word) ||
      (c == '/' && next == '/')) {
    RestOfLine(line, p);
    return true;
  }
  switch (pstate) {
    case LexState::InBracketString:
    case LexState::InDoubleQuotes:
    case LexState::InSingleQuotes:
      Append(c);
      return false;
    case LexState::InWord:
      // «USE data/T»: a file-name argument is one word, as written.
      if (IsFileNameOperator(c) && FileArgumentHere(wcount)) {
        Append(c);
        return false;
      }
      EndWord();
      pstate = LexState::Between;
      break;
    default:
      break;
  }
  if (c == '/' && next == '*') {
    if (!CommentText(line, p, true, wcount)) return true;
    --p;  // the caller steps on to the character after "*/"
    return false;
  }
  if (c == ';') {
    SingleWord(c);
    windex_[first_ + static_cast<size_t>(wcount - 1)].spacing = SemicolonBlanks(line, p);
    stmt_start_ = wcount;
    return false;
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

bool WordStore::quote(char c) { return OpenOrCloseString(c, LexState::InDoubleQuotes); }

bool WordStore::quotesingle(char c) { return OpenOrCloseString(c, LexState::InSingleQuotes); }

// A quote character opens a string of its kind (ending a word before it) or closes one;
// inside a string of the other kind it is text.
bool WordStore::OpenOrCloseString(char c, LexState inside) {
  if (pstate == LexState::Between || pstate == LexState::InWord) {
    if (pstate == LexState::InWord) EndWord();
    Append(c);
    pstate = inside;
  } else if (pstate == inside) {
    Append(c);
    EndWord();
    pstate = LexState::Between;
  } else {
    Append(c);
  }
  return false;
}

// "&&" outside strings starts a comment word; a single "&" begins or continues a macro
// word such as «&cMac.ext».
bool WordStore::ampersand(std::string_view line, size_t p) {
  const bool comment = p + 1 < line.size() && line[p + 1] == '&';
  switch (pstate) {
    case LexState::Between:
      if (comment) {
        RestOfLine(line, p);
        return true;
      }
      Append('&');
      pstate = LexState::InWord;
      break;
    case LexState::InWord:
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
  if (pstate != LexState::InWord) {
    Append('.');
    if (pstate == LexState::Between) pstate = LexState::InWord;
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
    pstate = LexState::Between;
  } else if (after("and.") || after("not.") || after("or.") || after("f.") || after("t.")) {
    EndWord();
    Append('.');
  } else {
    Append('.');
  }
  return false;
}

// After a name that is not one of the words IsReservedWord lists, and after "]" or ")",
// "[" is a subscript and a word of its own («a[1]», «a[i][b[j]]», «f()[k]»); otherwise it
// opens a bracket string that runs to the next "]" («SAY [hello]»). An index of digits
// after "]" or ")" stays a bracket string («arr[2][3]» ends in «[3]»).
void WordStore::BracketRule(std::string_view line, size_t p) {
  if (OpensSubscript(Word(wcount - 1), line, p)) {
    SingleWord('[');
    pstate = LexState::Between;
  } else {
    Append('[');
    pstate = LexState::InBracketString;
  }
}

bool WordStore::o_string(std::string_view line, size_t p) {
  switch (pstate) {
    case LexState::Between:
      BracketRule(line, p);
      break;
    case LexState::InWord:
      EndWord();
      pstate = LexState::Between;
      BracketRule(line, p);
      break;
    default:
      Append('[');
      break;
  }
  return false;
}

// A grave accent between words opens a string that an apostrophe closes, «`it"s'»; it is
// kept as the string in apostrophes it stands for, «'it"s'». Elsewhere it is a character
// like a letter.
bool WordStore::grave(char c) {
  if (pstate == LexState::Between) {
    Append('\'');
    pstate = LexState::InSingleQuotes;
  } else {
    Append(c);
  }
  return false;
}

bool WordStore::c_string(char c) {
  switch (pstate) {
    case LexState::Between:
      SingleWord(c);
      break;
    case LexState::InWord:
      EndWord();
      pstate = LexState::Between;
      SingleWord(c);
      break;
    case LexState::InBracketString:
      Append(c);
      EndWord();
      pstate = LexState::Between;
      break;
    default:
      Append(c);
      break;
  }
  return false;
}

bool IsReservedWord(std::string_view text) {
  static constexpr std::string_view kWords[] = {"if",    "elseif", "case", "picture", "pict",
                                                "prompt", "store", "range", "like",   "say",
                                                "to",    "from",   "with", "valid"};
  for (std::string_view w : kWords)
    if (EqualsNoCase(text, w)) return true;
  return false;
}

}  // namespace tarvx
