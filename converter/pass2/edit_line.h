// The line rewriter: writes one statement of the word store in its 5.x form.
//
// EditLine walks the words from left to right and, at each word, applies the first of a
// fixed sequence of tests: comment lines and directives, trailing comments, the function's
// LOCAL declarations when they are due, CLEAR/RELEASE/PARAMETERS, the block keywords that
// move the indentation, brackets, "=" as ":=" where it assigns, READVAR, TYPE(), NOTE, SET
// COLOR/INDEX, .NOT., and the statement kinds that the rewritings (Rewrites) take over.
// Everything no test claims is written by the variable-reference rewriter, in the end
// through the word formatter. The state it shares with the rewritings is PassTwoWriter's.
#pragma once

#include <string>
#include <string_view>

#include "pass2/pass2.h"

namespace tarvx {

class Run;
class PassTwoWriter;
class Formatter;

class LineRewriter {
 public:
  LineRewriter(Run& run, PassTwoWriter& p2);
  ~LineRewriter();

  // Rewrites and writes the statement held in the word store (at least one word).
  void EditLine();

  // True when the word matches STATIC, PUBLIC, PRIVATE, LOCAL, DECLARE or ARRAY.
  static bool ISDECL(std::string_view word);

  // Off: every word goes through all the tests, none is taken for ordinary at once (for
  // tests: the reference the shortcut must agree with).
  void SetShortcuts(bool on) { shortcuts_ = on; }

 private:
  void ReadVarCaution(int i);
  void SetColor(int& i);
  int BlockKeyword();
  // Whether «DO name» is a call of a routine.
  bool DoesCall(std::string_view name, int i) const;

  Run& run_;
  PassTwoWriter& p2_;
  WriterContext cx_;
  bool shortcuts_ = true;
  std::string w0_;    // EditLine's copy of the statement's first word
  std::string line_;  // a piece being put together before it goes to the formatter
};

}  // namespace tarvx
