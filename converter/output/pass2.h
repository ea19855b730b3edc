// Pass 2: writes one converted module per source module into TARGETDIR.
//
// The writer holds the state that the line rewriter and the statement rewritings share
// while a module is written: the module and function being written, whether the current
// function's LOCAL declarations are still due, the per-statement counters, and the cover
// locals whose values are to be handed back after the statement that used them. All of it
// lives for the whole of pass 2.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/model.h"
#include "output/formatter.h"

namespace tarvx {

class Run;
class LineRewriter;
class Rewrites;

class PassTwoWriter {
 public:
  explicit PassTwoWriter(Run& run);
  ~PassTwoWriter();

  // Writes all output modules.
  void PassTwo();

  // The output file name: `name` up to its first ".", then TARGETEXT (a "." put between
  // unless TARGETEXT begins with one).
  std::string MakeModName(std::string_view name) const;
  // The header comment block of module `modno`.
  void ModHeader(int modno);
  // 1 when the statement in the word store continues on the next line; the ";" word and
  // every word after it are then emptied.
  // `scan_from`, when given, carries the scan position across the lines of one statement.
  int LineContinued(int* scan_from = nullptr);

  // Generated code around the user's statements.
  void FuncHeader(FuncNode* fp);      // "// Calls:" and "// Called By:" comment
  void DoLocals(FuncNode* fp);        // LOCAL declarations at the head of a function
  void ListEpons(const VarList& list);  // hand-back lines NAME(NAME)
  void CreateFunc(VarNode* var);      // the set/get function of a public

  // The file-name part of currModule (report lines).
  std::string OutName() const;

  Formatter fmt;

  // State of pass 2.
  int GlobalModNo = 0;                // index of the module being written
  FuncNode* CurrPass2Func = nullptr;  // the function being written
  int DoneLocals = 1;                 // 0 while the function's LOCAL declarations are due
  int ArgsOut = 0;                    // parameters or arguments written last

  // State of the statement being rewritten (set at the start of each statement).
  int State = 0;       // 2 in condition context
  int ParenDepth = 0;  // "(" and "[" written and not yet closed
  int NumEquals = 0;   // "=" met at statement level
  int bracket = 0;     // set/get calls the end of the statement has to close
  // Carried over between statements until a rewriting sets them.
  int ArgLevel = 0;
  int IndexSkip = 0;
  std::string Aindex;
  int ValStart = 0;
  int ToPos = 0;
  int IndPos = -1;
  // Hand-back lines due at the start of the next statement.
  int EponFlag = 0;
  VarList EponList;

  LineRewriter& rewriter() { return *rewriter_; }
  Rewrites& rewrites() { return *rewrites_; }

 private:
  void WriteModule(int i);
  void ModFuncHeader(ModuleType& mod);
  void WriteStatics(ModuleType& mod);
  void SettleUsedOutside();
  void RefuseOverwrite();
  void SaveModule(const std::string& shown, const std::string& path);
  std::string CaseCopy(std::string_view w) const;
  void CommentList(const VarList& list);

  Run& run_;
  // The entries of PublicList by owning module, in list order (made when pass 2 starts).
  std::vector<std::vector<VarNode*>> publics_of_;
  std::unique_ptr<Rewrites> rewrites_;
  std::unique_ptr<LineRewriter> rewriter_;
};

}  // namespace tarvx
