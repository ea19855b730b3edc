// Declaration statements: PUBLIC, PRIVATE / ARRAY / DECLARE, LOCAL, both kinds of STATIC
// (one scanner, different codes) and PARAMETERS.
#include "analysis/codes.h"
#include "analysis/pass1.h"
#include "analysis/words_util.h"
#include "core/run.h"

namespace tarvx {

using namespace codes;

// Only the first name and names directly after a comma are declared, outside any
// bracket, parenthesis or brace, and not when followed by "(" or a plain "=":
// «LOCAL nA := 0, nB := nA + 1, cC» declares nA, nB and cC; «LOCAL oX := F(1, 2)» only oX.
// «PUBLIC aTab[10]» records the subscript; «PUBLIC aTab[nMax]» declares a scalar.
void PassOne::DeclarationList(int code, int nobounds_code, bool module_static) {
  int depth = 0;  // ParenDepth
  auto reg = [&](int c) {
    if (module_static)
      RegisterStatic(i_, Word(i_), Word(i_ + 1), c);
    else
      RegisterVar(i_, Word(i_), Word(i_ + 1), c);
  };
  for (i_ = i_ + 1; i_ < wcount(); ++i_) {
    const std::string_view w = Word(i_);
    if (IsAmpComment(w)) return;
    if (w == "[" || BeginsWith(w, '(') || BeginsWith(w, '{')) {
      ++depth;
      continue;
    }
    if (w == "]" || BeginsWith(w, ')') || BeginsWith(w, '}')) {
      --depth;
      continue;
    }
    const std::string_view next = Word(i_ + 1);
    if (!IsIdentWord(w) || BeginsWith(next, '(') || depth != 0 || BeginsWith(next, '=') ||
        !(BeginsWith(Word(i_ - 1), ',') || i_ == 1))
      continue;
    if (BeginsWith(next, '[')) {
      if (IsAsciiDigit(Word(i_ + 2).empty() ? '\0' : Word(i_ + 2)[0])) {
        reg(code);
      } else {
        reg(nobounds_code);
        while (i_ < wcount() && !BeginsWith(Word(i_), ']')) ++i_;
      }
    } else {
      reg(code);
    }
  }
}

// «PARAMETERS p1, p2 && note» registers p1 and p2, in order, as parameters.
void PassOne::ParameterList() {
  for (i_ = i_ + 1; i_ < wcount(); ++i_) {
    const std::string_view w = Word(i_);
    if (IsAmpComment(w)) return;
    if (BeginsWith(w, ',')) continue;
    if (IsIdentWord(w) && !BeginsWith(Word(i_ + 1), '(')) RegisterVar(i_, w, Word(i_ + 1), kScopeParam);
  }
}

}  // namespace tarvx
