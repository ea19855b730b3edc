#include "analysis/own_assignment.h"

#include "lexer/keywords.h"
#include "lexer/text.h"

namespace tarvx {

namespace {

bool BeginsAny(std::string_view w, std::string_view set) {
  return !w.empty() && set.find(w[0]) != std::string_view::npos;
}

// VALID, FILTER, WHILE (abbreviated to four letters or more), TO or CASE: what follows is a
// condition or a target list.
bool OpensCondition(std::string_view w) {
  switch (UpperAscii(w[0])) {
    case 'V': return KeyComp(w, "valid") == 0;
    case 'F': return KeyComp(w, "FILTER") == 0;
    case 'W': return KeyComp(w, "while") == 0;
    case 'T': return EqualsNoCase(w, "to");
    case 'C': return EqualsNoCase(w, "case");
    default: return false;
  }
}

}  // namespace

// «y = x = 5» gives 1; «aList[ n = 1 ] = 0» gives 6 (the "=" inside the index compares);
// «M->nSum = nSum + 1» gives 3; «cName >= "A"» has no "=" word (">=" is one word);
// «x = 1» after «? » (a keyword) gives -1.
int OwnAssignment(const WordStore& words) {
  const int n = words.wcount;
  if (n < 2) return -1;
  const std::string_view w0 = words.Word(0);
  if (words.Word(1) == "=") return 1;
  // Only an "=" word is ever the answer, and most statements hold none: look for one first.
  bool any = false;
  for (int i = 2; i < n && !any; ++i) any = words.Word(i) == "=";
  if (!any) return -1;
  int from = 1;
  if (EqualsNoCase(w0, "M") && words.Word(1) == "->")
    from = 3;  // «M->name»: the name is the first word
  else if (IsKeyWord(w0) || BeginsAny(w0, "@"))
    return -1;
  int depth = 0;
  for (int i = from; i < n; ++i) {
    const std::string_view w = words.Word(i);
    if (w.empty()) continue;
    if (w.size() >= 2 && ((w[0] == '&' && w[1] == '&') || (w[0] == '/' && w[1] == '/'))) return -1;
    if (w[0] == '(' || w == "[") {
      ++depth;
      continue;
    }
    if (w[0] == ')' || (w == "]" && depth > 0)) {
      // An unmatched ")" leaves every later "=" inside brackets that never opened.
      if (--depth < 0) return -1;
      continue;
    }
    if (depth > 0) continue;
    if (w == "->") {
      ++i;  // the field after an alias is a name, whatever its text
      continue;
    }
    if (OpensCondition(w)) return -1;
    if (w == "=" && !BeginsAny(words.Word(i - 1), "><=!$#")) return i;
  }
  return -1;
}

}  // namespace tarvx
