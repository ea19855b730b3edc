// Pass 1: the statement analysis that fills the symbol model, module by module.
//
// ProcessLine walks the words of one statement from left to right and hands every
// finding to the registration routines: RegisterVar / RegisterStatic put variables into
// the working lists of the function being analysed, AddToCallList notes calls in
// `firstcall`. A function header (or the end of the module) closes the function in
// progress with RegisterFunc, which moves the working lists into a FuncNode of the
// current module and starts them afresh. After the last module DoCalls cuts every call
// list down to the program's own functions and fills every CalledBy list.
//
// The code is split by concern: pass1.cpp (the rule table and function headers),
// var_registry.cpp (variable registration and value types), func_registry.cpp (function
// registration and call lists), decl_lists.cpp (declaration lists and PARAMETERS),
// ref_rules.cpp (assignments, references, calls, macros, screen I/O), list_files.cpp
// (the externals and publics files).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/own_assignment.h"
#include "analysis/word_tags.h"
#include "lexer/keywords.h"
#include "core/model.h"
#include "lexer/words.h"

namespace tarvx {

class Run;

// A set of pairs of addresses (of interned names) that is emptied at once: each slot holds
// the number of the filling it was written in, and a slot of an earlier filling is free.
// Open addressing, kept at most half full.
class AddressPairSet {
 public:
  // Adds the pair; false when it is there already.
  bool Insert(const void* a, const void* b) {
    if ((count_ + 1) * 2 > slots_.size()) Grow();
    const size_t mask = slots_.size() - 1;
    for (size_t s = Hash(a, b) & mask;; s = (s + 1) & mask) {
      Slot& slot = slots_[s];
      if (slot.filling != filling_) {
        slot = Slot{a, b, filling_};
        ++count_;
        return true;
      }
      if (slot.a == a && slot.b == b) return false;
    }
  }
  void Clear() {
    count_ = 0;
    if (++filling_ != 0) return;
    // After 2^32 fillings the numbers start again: no slot may keep an old one.
    for (Slot& slot : slots_) slot.filling = 0;
    filling_ = 1;
  }
  size_t size() const { return count_; }

 private:
  struct Slot {
    const void* a = nullptr;
    const void* b = nullptr;
    uint32_t filling = 0;  // 0: never written
  };
  static size_t Hash(const void* a, const void* b) {
    const uint64_t h = (reinterpret_cast<uintptr_t>(a) >> 2) * 0x9E3779B97F4A7C15ull ^ (reinterpret_cast<uintptr_t>(b) >> 2);
    return static_cast<size_t>((h * 0xC2B2AE3D27D4EB4Full) >> 32);
  }
  void Grow() {
    std::vector<Slot> old(slots_.empty() ? 64 : slots_.size() * 2);
    old.swap(slots_);
    const size_t mask = slots_.size() - 1;
    for (const Slot& o : old) {
      if (o.filling != filling_) continue;
      size_t s = Hash(o.a, o.b) & mask;
      while (slots_[s].filling == filling_) s = (s + 1) & mask;
      slots_[s] = o;
    }
  }
  std::vector<Slot> slots_;
  size_t count_ = 0;
  uint32_t filling_ = 1;
};

class PassOne {
 public:
  explicit PassOne(Run& run);
  ~PassOne();

  // Resets the per-module state before the first line of a module.
  void StartModule();
  // Analyses the statement held in the run's word store.
  void ProcessLine();
  // The word tags and the statement's tag (TagStatement) of the statement the next
  // ProcessLine analyses, made by the thread that lexed it; they must stay valid until then.
  // Without them ProcessLine tags the statement itself.
  void GiveTags(const uint8_t* tags, uint8_t line_tag) {
    given_tags_ = tags;
    given_line_tag_ = line_tag;
  }
  // At the end of the module: closes whatever function is still open (a module that
  // registered no function at all yields its implicit function).
  void EndModule();
  // Closes the function named `infunc` ("" = the module body) into the model.
  void RegisterFunc(const std::string& infunc);
  // After the last module: cuts call lists to the program's functions, builds CalledBy.
  void DoCalls();
  // The externals and publics list files.
  void ReadExterns();
  void ReadPublics();

  // Registration (the word index `pp` may be advanced over an array subscript).
  void RegisterVar(int& pp, std::string_view name, std::string_view NextWord, int scope);
  // RegisterVar without the file-name tests, for a name that is a variable by its statement.
  void RegisterName(int& pp, std::string_view name, std::string_view NextWord, int scope);
  void RegisterStatic(int& pp, std::string_view name, std::string_view NextWord, int flag);
  // Adds `func` to `calls` unless it is there already.
  void AddToCallList(std::string_view func, CallNodeList& calls);
  // `func` is called by the runtime (`by`: "ACHOICE", "SET KEY" ...), which passes it
  // arguments of its own; DoCalls marks the routine.
  void RuntimeCall(std::string_view func, const char* by);
  // Takes out of the function's Assigns, Used and MacroVars every name it declares itself.
  void LocalResolve(FuncNode* func);

  // Value types and file positions of the current statement.
  uint8_t FindType(int p) const;
  int WordType(int i) const;
  uint8_t GetStoreValType(int i) const { return static_cast<uint8_t>(WordType(i)); }
  bool IsFileCom(int n) const;
  // IsFileCom's test of the first word alone, and its tests of the words before word n.
  static bool FileCommand(std::string_view w0);
  bool IsFileComAfter(int n) const;

  // The function being analysed ("" in the module body), its header kind, and true when its
  // header is STATIC FUNCTION or STATIC PROCEDURE.
  std::string CurrFunk;
  bool CurrIsFunc = false;
  bool CurrIsStatic = false;
  // CurrFunk, or in the module body the name of the module's implicit routine.
  std::string CurrentRoutine() const;

  // Working lists of the function being analysed.
  VarList params, privates, assigns, used, MacroVars, ForVars, GetVars, Staticlist, fieldlist, Locals, Memvars;
  CallNodeList firstcall;
  // Its macros that evaluate a variable's text and its assignments (FuncNode::Macros, Texts).
  std::vector<MacroUse> macros;
  std::vector<TextAssign> texts;

  // Flags of the module and of the function in progress.
  bool ReturnFlag = false;
  bool RetValFlag = false;
  bool ReadFlag = false;
  bool GetFlag = false;
  bool FuncStarted = false;
  // Set once a statement before the module's first header has opened its implicit routine.
  bool BodyFlag = false;
  bool SomeFuncs = false;
  int32_t NoParams = 0;
  int32_t FormalParams = 0;  // of NoParams, those the routine's header declares
  uint8_t GlobClass = 0;
  uint8_t StoreValType = 0;

 private:
  // One statement's walk state.
  int i_ = 0;
  int Istate_ = 0;
  // The statement's OwnAssignment, found when first asked for (-2 until then).
  int own_assign_ = -2;
  bool store_ = false;  // the statement is a STORE whose TO is still to come
  int OwnAssign() {
    if (own_assign_ == -2) own_assign_ = OwnAssignment(words_);
    return own_assign_;
  }
  // While ProcessLine walks a statement: 1 when its first word alone makes every name a
  // file or alias (FirstWordExpectsFile or FileCommand), 0 when not; -1 outside ProcessLine.
  int8_t file_first_ = -1;
  // While ProcessLine walks a statement: the tags of its words; null outside.
  const uint8_t* tags_ = nullptr;
  const uint8_t* given_tags_ = nullptr;
  uint8_t given_line_tag_ = 0;
  std::vector<uint8_t> own_tags_;
  // A keyword at word i (IsKeyWord); a name at word i that is a file or alias by
  // the words before it (FileNameAt).
  bool KeywordAt(int i) const {
    if (tags_ && i >= 0 && i < wcount()) return (tags_[i] & word_tag::kKeyword) != 0;
    return IsKeyWord(Word(i));
  }
  bool FileAt(int i) const;

  std::string_view Word(int n) const { return words_.Word(n); }
  int wcount() const { return words_.wcount; }

  // Rules of the walk; each returns true when the line is finished.
  void FunctionHeader(int at);
  void ModuleBodyLine(LineKind lk, WordKind k0, bool header);
  bool LineStart(std::string_view w0, std::string_view w1);
  void ReferenceRule(std::string_view w, std::string_view next);
  // Rules 33-35 for word i_ (`w`): a call, a word before an alias arrow, a reference.
  void LastRules(std::string_view w);
  void AliasPrefix(int memvar_code, int plain_code, bool plain_ok);
  void DeclarationList(int code, int nobounds_code, bool module_static);
  void ParameterList();
  void UserFunctionArg();
  void StoreTargets();
  void ResultVars();
  void MenuTo();
  void InputTarget();
  void WithTargets(int first);
  void TypeNames();
  void ForRule();
  void SayRule();
  void GetRule();
  void MacroNames(int& pos, std::string_view word);
  void SetIndex();
  bool SetColour();
  // The variables of the statement that a macro keeps memory variables, and the record of one.
  void KeepMacroMemvars();
  void KeepBlockClause(int first, int last, bool lone_ok);
  void KeepMemvar(std::string_view name);
  // Word j, a macro word outside a string, is recorded in `macros` when the statement
  // evaluates it as an expression or a variable's name.
  void NoteMacro(int j, bool macro_command);
  // The name at `pp`, `var` as written and interned, is assigned: a string constant
  // («cCond = "nA > 1"», «STORE "x" TO cA») or something else, recorded in `texts`.
  void NoteAssigned(int pp, const Name& var);
  // The position of the statement's end: its last word before a comment, plus one.
  int StatementEnd() const;
  // Empties `macros` and `texts` (and what NoteAssigned has seen).
  void ClearTexts();
  // RegisterName after its test of `used`: `not_used` when the name is a read, which that
  // test found missing from `used`.
  void AddName(int& pp, std::string_view name, std::string_view NextWord, int scope, bool not_used);
  // Registers the name at `pos` with two scopes in turn (FOR, SUM, MENU TO targets).
  void RegisterTwice(int first, int second);
  void ReadListFile(const std::string& file, VarList& list);

  // The (variable, text) pairs already in `texts`, by the interned names' addresses (a name
  // of the same spelling is interned once).
  AddressPairSet texts_seen_;

  Run& run_;
  const WordStore& words_;  // run_.words, read on every word
};

}  // namespace tarvx
