// The externals file (names declared outside the converted source) and the publics file
// (PUBLIC variables that must stay PUBLIC): one name per word, "*" lines are comments.
#include "analysis/codes.h"
#include "analysis/pass1.h"
#include "analysis/words_util.h"
#include "core/fatal.h"
#include "core/run.h"
#include "core/source.h"

namespace tarvx {

using namespace codes;

// Every word of a non-comment line that begins with a letter or "_" is a name; the
// lexer splits the line, so names may be separated by blanks, tabs or commas and be
// followed by brackets («gaList[10]» gives gaList). Lines are read whole.
void PassOne::ReadListFile(const std::string& file, VarList& list) {
  if (file.empty()) return;
  SourceFile src;
  if (!src.Open(run_.Path(file))) cfail(FailClass::InputFile, file);
  std::string_view line;
  while (src.NextLine(line)) {
    ++run_.lineNo;
    if (BeginsWith(line, '*')) continue;
    run_.words.Clear();
    run_.words.get_words(line);
    run_.words.FlushOpenString();
    for (int k = 0; k < run_.words.wcount; ++k) {
      const std::string_view w = run_.words.Word(k);
      if (IsIdentWord(w)) run_.model.AddToVarList(w, list);
    }
  }
  run_.words.Clear();
}

void PassOne::ReadExterns() {
  ReadListFile(run_.cfg.ExternFile, run_.model.Externs);
  for (VarNode* v : run_.model.Externs) {
    v->used_outside = 1;
    v->module = kExternModule;
  }
}

void PassOne::ReadPublics() { ReadListFile(run_.cfg.PublicFile, run_.model.RealPublics); }

}  // namespace tarvx
