// Small tests on the words of a statement, shared by the pass-1 rules.
#pragma once

#include <string_view>

#include "lexer/keywords.h"
#include "lexer/text.h"

namespace tarvx {

inline bool BeginsWith(std::string_view w, char c) { return !w.empty() && w[0] == c; }

// A word that can be a name: it begins with a letter or '_'.
inline bool IsIdentWord(std::string_view w) { return !w.empty() && (IsAsciiAlpha(w[0]) || w[0] == '_'); }

// Letters and digits; '_' is not one of them, so it ends a name inside a macro.
inline bool IsAlnumAscii(char c) { return IsAsciiAlpha(c) || IsAsciiDigit(c); }

// The "&&" comment: the lexer hands it over as one word holding the rest of the line.
inline bool IsAmpComment(std::string_view w) { return w.size() >= 2 && w[0] == '&' && w[1] == '&'; }

// A quoted string: «"..."», «'...'» or «[...]» (a lone "[" opens a subscript).
inline bool IsStringWord(std::string_view w) {
  return !w.empty() && (w[0] == '"' || w[0] == '\'' || (w[0] == '[' && w.size() > 1));
}

// A word the compiler takes for a macro: it holds "&", is no "&&" comment and no string.
inline bool IsMacroWord(std::string_view w) {
  return w.find('&') != std::string_view::npos && !IsAmpComment(w) && !IsStringWord(w);
}

// The names the macros of a word substitute, as the compiler reads them: an "&" followed by
// a letter or "_" begins a name, which runs over letters, digits and "_". «FC&wn..NTX»
// names wn, «"&cA and &c_B."» cA and c_B; «"Tom & Jerry"» names nothing.
template <class Each>
void ForEachMacroName(std::string_view w, Each each) {
  for (size_t p = w.find('&'); p != std::string_view::npos; p = w.find('&', p + 1)) {
    size_t e = p + 1;
    if (e >= w.size() || !(IsAsciiAlpha(w[e]) || w[e] == '_')) continue;
    while (e < w.size() && (IsAlnumAscii(w[e]) || w[e] == '_')) ++e;
    each(w.substr(p + 1, e - p - 1));
    p = e - 1;
  }
}

// The names of variables in the text of a string constant (the word, quotes and all) read
// as the expression a macro makes of it: «"nAmt > nLimit .AND. M->nMax = UPPER(cName)"»
// gives nAmt, nLimit, nMax and cName; not AND (between full stops), UPPER (a call), a
// number, what stands in quotes, an alias, nor a field after an alias other than M.
template <class Each>
void ForEachTextName(std::string_view word, Each each) {
  if (word.size() < 2) return;
  const std::string_view t = word.substr(1, word.size() - 2);
  auto name_char = [](char c) { return IsAlnumAscii(c) || c == '_'; };
  size_t i = 0;
  while (i < t.size()) {
    const char c = t[i];
    if (c == '"' || c == '\'') {
      const size_t e = t.find(c, i + 1);
      i = e == std::string_view::npos ? t.size() : e + 1;
      continue;
    }
    if (!name_char(c)) {
      ++i;
      continue;
    }
    const size_t b = i;
    while (i < t.size() && name_char(t[i])) ++i;
    if (IsAsciiDigit(t[b]) || (b > 0 && t[b - 1] == '.' && i < t.size() && t[i] == '.')) continue;
    size_t k = i;
    while (k < t.size() && t[k] == ' ') ++k;
    if (k < t.size() && (t[k] == '(' || t.substr(k, 2) == "->")) continue;
    size_t p = b;
    while (p > 0 && t[p - 1] == ' ') --p;
    if (p >= 2 && t.substr(p - 2, 2) == "->") {
      size_t e = p - 2;
      while (e > 0 && t[e - 1] == ' ') --e;
      size_t a = e;
      while (a > 0 && name_char(t[a - 1])) --a;
      if (!EqualsNoCase(t.substr(a, e - a), "M")) continue;
    }
    each(t.substr(b, i - b));
  }
}

// «&cName» or «&cName.» and nothing more: a macro that the compiler evaluates as an
// expression (of a LOCAL too), where text around it is substituted («v&cFld», «&cF..DBF»).
inline bool IsLoneMacro(std::string_view w) {
  if (w.size() < 2 || w[0] != '&' || !(IsAsciiAlpha(w[1]) || w[1] == '_')) return false;
  size_t e = 2;
  while (e < w.size() && (IsAlnumAscii(w[e]) || w[e] == '_')) ++e;
  return e == w.size() || (e + 1 == w.size() && w[e] == '.');
}

}  // namespace tarvx
