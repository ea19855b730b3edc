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

}  // namespace tarvx
