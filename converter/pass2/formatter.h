// The output line buffer of pass 2: every piece of converted text goes through it.
//
// Pieces are appended to LineBuff one after another; a piece that would take the line past
// MAXLINELEN is moved to a new line, the old one ending in ";" (pieces that begin with one
// of < / = > * never move, so operators stay with their left operand and comments are never
// broken). NewLine writes the line to the output module and refills it with nTab spaces.
// Invariant: after every line break LineBuff holds exactly nTab spaces and CurrLineLen is nTab.
//
// The output module itself is collected in memory (ModText) and written out by the module
// writer; every "\n" that reaches it becomes the module's line end (CR LF when the source
// module used CR LF). Nothing is ever cut: a piece or a line of any length is written whole.
#pragma once

#include <string>
#include <string_view>

#include "lexer/words.h"

namespace tarvx {

class Run;
class WordStore;

class Formatter {
 public:
  // `words`: the word store whose words FormatWord writes.
  Formatter(Run& run, WordStore& words);

  // Formats a piece (printf-style, %s and %d) and appends it, wrapping first when needed.
  void fout(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  // The same with a piece already formatted.
  void Put(std::string_view piece);
  // Ends the line: writes it when it holds anything and starts the next at the indentation.
  void NewLine();
  // Writes word n of the current statement in its letter case with the layout's spacing.
  // The word is cased in place in the word store.
  void FormatWord(int n);
  // Changes the indentation by n levels of TABWIDTH, kept within 0..48; a negative n also
  // puts the line under construction at the new indentation (unless an earlier statement
  // of the same source line stands on it).
  void IncTab(int n);

  // What a statement holds besides its words (WordStore::Gap): the gaps before word n not
  // yet written, a /* */ comment as it stands and a blank, when it stands right before
  // word n, as an empty word is written. The word formatter writes those before its word;
  // the statement's walks call this as they come to a word; NewLine writes the comments
  // left once the statement's writing has begun.
  void WriteGaps(int n) {
    begun_ = true;
    if (words_.GapBefore(n)) WriteGapsNow(n);
  }
  // After a statement: comments no rewriting came to (a statement that writes nothing) are
  // written, on a line of their own, and a line still under way is ended.
  void EndStatement();
  // The next statement of a source line goes on the line that the statement before it ended,
  // behind «; », when that line was written since `mark` (a size of ModuleText), is shorter
  // than MAXLINELEN and holds no comment; false when it starts a line of its own.
  bool JoinLine(size_t mark);
  // True while the line under construction holds an earlier statement of the same line.
  bool Joined() const { return joined_; }
  // A ";" that is text of its statement (RUN, FIND ...), with the blanks the source had
  // around it (WordStore::SemicolonSpacing).
  void PutSemicolon(int spacing);
  // Empties the line buffer (before the first module).
  void Clear();

  // Writes text to the output module directly, bypassing the line buffer ("\n" becomes the
  // module's line end).
  void WriteModule(std::string_view text);
  // Writes text to the output module byte for byte (TEXT blocks).
  void WriteVerbatim(std::string_view text);
  // Starts collecting a new output module whose lines end in CR LF when `crlf`.
  void StartModule(bool crlf);
  // The text of the module collected so far.
  const std::string& ModuleText() const { return ModText; }
  bool crlf() const { return crlf_; }

  // n spaces (n clamped to 0..127).
  static std::string blanks(int n);
  // True for "if" or "for" (whole word, any case).
  static bool IsStartBlock(std::string_view word);
  // True for the keyword ENDIF (or ENDI, ENDIF abbreviated to four letters or more) or "next".
  static bool IsEndBlock(std::string_view word);

  std::string LineBuff;  // the line under construction
  int CurrLineLen = 0;   // its length as counted for wrapping
  int nTab = 0;          // the indentation in spaces, 0..48

 private:
  // Appends a piece made of an optional blank, `text` and an optional blank, as Put does.
  void PutParts(bool lead, std::string_view text, bool trail);
  // Ends the line (NewLine without the statement's gaps): also where a long line wraps.
  void EndLine();
  void WriteGapsNow(int n);
  void PutComment(std::string_view text);
  // Appends text that is never moved to a new line (a comment, a ";" of a statement's text).
  void Append(std::string_view text);
  // The «; » a joined statement follows, written with its first piece.
  void PutSeparator();

  Run& run_;
  WordStore& words_;
  std::string ModText;
  bool crlf_ = false;
  std::string scratch_;  // the word FormatWord cases
  std::string piece_;    // the piece fout builds
  bool begun_ = false;   // the statement's gaps have begun to be written
  bool in_gaps_ = false; // WriteGapsNow is under way
  bool joined_ = false;  // the line holds an earlier statement of the source line
  bool separator_ = false;  // JoinLine's «; » is still to be written
};

}  // namespace tarvx
