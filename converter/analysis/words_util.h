// Small tests on the words of a statement, shared by the pass-1 rules.
#pragma once

#include <string_view>

#include "core/keywords.h"
#include "core/text.h"

namespace tarvx {

inline bool BeginsWith(std::string_view w, char c) { return !w.empty() && w[0] == c; }

// A word that can be a name: it begins with a letter or '_'.
inline bool IsIdentWord(std::string_view w) { return !w.empty() && (IsAsciiAlpha(w[0]) || w[0] == '_'); }

// Letters and digits; '_' is not one of them, so it ends a name inside a macro.
inline bool IsAlnumAscii(char c) { return IsAsciiAlpha(c) || IsAsciiDigit(c); }

inline bool IsKeyword(std::string_view w) { return NotKeyWord(w) == 0; }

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

// «&cName» or «&cName.» and nothing more: a macro that the compiler evaluates as an
// expression (of a LOCAL too), where text around it is substituted («v&cFld», «&cF..DBF»).
inline bool IsLoneMacro(std::string_view w) {
  if (w.size() < 2 || w[0] != '&' || !(IsAsciiAlpha(w[1]) || w[1] == '_')) return false;
  size_t e = 2;
  while (e < w.size() && (IsAlnumAscii(w[e]) || w[e] == '_')) ++e;
  return e == w.size() || (e + 1 == w.size() && w[e] == '.');
}

}  // namespace tarvx
