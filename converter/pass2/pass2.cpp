#include "pass2/pass2.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <set>
#include <unordered_set>
#include <utility>
#include <atomic>
#include <system_error>
#include <thread>

#include "core/fatal.h"
#include "core/files.h"
#include "lexer/keywords.h"
#include "core/run.h"
#include "core/source.h"
#include "lexer/text.h"
#include "pass2/module_threads.h"
#include "resolution/resolver.h"
#include "pass2/edit_line.h"
#include "pass2/rewrites.h"

namespace tarvx {

namespace {

bool IdentStart(std::string_view w) { return !w.empty() && (IsAsciiAlpha(w[0]) || w[0] == '_'); }

}  // namespace

// «FUNCTION name» or «PROCEDURE name» as the statement in the word store, also after
// STATIC: the position of the name, 0 when the statement is no routine header.
int RoutineHeaderName(const WordStore& words) {
  const auto routine = [](std::string_view w) { return KeyComp(w, "FUNCTION") == 0 || KeyComp(w, "PROCEDURE") == 0; };
  if (routine(words.Word(0)) && IdentStart(words.Word(1))) return 1;
  if (EqualsNoCase(words.Word(0), "STATIC") && routine(words.Word(1)) && IdentStart(words.Word(2))) return 2;
  return 0;
}

namespace {

// The local date and time as 24 characters, «Wed Jun 30 21:49:08 1993».
std::string DateText() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  static const char* const kDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s %s %2d %02d:%02d:%02d %4d", kDays[tm.tm_wday % 7], kMonths[tm.tm_mon % 12],
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_year + 1900);
  return buf;
}

}  // namespace

PassTwoWriter::PassTwoWriter(Run& run)
    : PassTwoWriter(run, WriterContext{run.words, run.lineNo, run.currModule, run.SourceLine, run.out}) {}

PassTwoWriter::PassTwoWriter(Run& run, WriterContext cx)
    : fmt(run, cx.words),
      run_(run),
      cx_(cx),
      rewrites_(std::make_unique<Rewrites>(run, *this)),
      rewriter_(std::make_unique<LineRewriter>(run, *this)) {}

PassTwoWriter::~PassTwoWriter() = default;

std::string PassTwoWriter::CaseCopy(std::string_view w) const {
  std::string s(w);
  run_.cases.SetCase(s);
  return s;
}

std::string PassTwoWriter::OutName() const { return BaseName(cx_.currModule); }

std::string PassTwoWriter::MakeModName(std::string_view name) const {
  std::string out(name.substr(0, std::min(name.find('.'), name.size())));
  const std::string& ext = run_.cfg.target_ext;
  if (ext.empty() || ext[0] != '.') out += '.';
  out += ext;
  return out;
}

bool PassTwoWriter::LineContinued(int* scan_from) { return tarvx::LineContinued(cx_.words, scan_from); }

void PassTwoWriter::ModHeader(int) {
  const std::string slashes(63, '/');
  fmt.fout("%s", slashes.c_str());
  fmt.NewLine();
  fmt.fout("//");
  fmt.NewLine();
  fmt.fout("//  Module : %s", Upper(OutName()).c_str());
  fmt.NewLine();
  fmt.fout("//");
  fmt.NewLine();
  fmt.fout("//  Created by TARVEX %s\n//  on %s\n", kVersion, DateText().c_str());
  fmt.NewLine();
  fmt.fout("//");
  fmt.NewLine();
  fmt.fout("%s", slashes.c_str());
  fmt.NewLine();
  fmt.NewLine();
}

// Comment lines «// a b c » listing the names of a list, a line written once it holds more
// than 78 characters; the last line is written even when it holds no name.
void PassTwoWriter::CommentList(const VarList& list) {
  std::string line = "// ";
  for (const VarNode* v : list) {
    line += CaseCopy(v->name);
    line += ' ';
    if (line.size() > 78) {
      fmt.fout("%s", line.c_str());
      fmt.NewLine();
      line = "// ";
    }
  }
  fmt.fout("%s", line.c_str());
  fmt.NewLine();
}

void PassTwoWriter::WriteStatics(ModuleType& mod) {
  const int i = GlobalModNo;
  // A static that resolution added by name for a GET on a public of this module carries no
  // flag of its own; it is declared with the publics, with the public's dimension. Such an
  // entry holds only its name and is marked used outside, unlike a STATIC that the source
  // declares itself (which its own statement declares).
  auto own_public = [&](const VarNode* v) -> const VarNode* {
    if (v->DeclareFlag == 1 || !v->used_outside || v->lineNo != 0) return nullptr;
    const VarNode* p = run_.model.PublicList.Find(v->name);
    return (p && p->module == i) ? p : nullptr;
  };
  size_t first = mod.Statics.size();
  for (size_t k = 0; k < mod.Statics.size(); ++k) {
    if (mod.Statics[k]->DeclareFlag == 1 || own_public(mod.Statics[k])) {
      first = k;
      break;
    }
  }
  if (first == mod.Statics.size()) return;
  fmt.fout("// The following statics were declared 'PUBLIC' in the S87 code");
  fmt.NewLine();
  if (!run_.cfg.TreeArgs) {
    fmt.fout("// OR were inherited.");
    fmt.NewLine();
  }
  fmt.fout("// If they are used outside this module there");
  fmt.NewLine();
  fmt.fout("// will be a set/get function with the same name as the var in this module");
  fmt.NewLine();
  for (size_t k = first; k < mod.Statics.size(); ++k) {
    const VarNode* v = mod.Statics[k];
    const VarNode* p = own_public(v);
    const char* dim = (v->Dimension().empty() && p) ? p->name.dim_c_str() : v->name.dim_c_str();
    if (k == first)
      fmt.fout("%s %s%s", CaseCopy("static").c_str(), CaseCopy(v->name).c_str(), dim);
    else
      fmt.fout(", %s%s", CaseCopy(v->name).c_str(), dim);
  }
  fmt.NewLine();
}

void PassTwoWriter::ModFuncHeader(ModuleType& mod) {
  DoneLocals = 0;
  if (mod.FuncList.empty()) return;
  FuncNode* fp = mod.FuncList.front();
  std::string kw = CaseCopy(fp->IsFunc == 1 ? "function" : "procedure");
  if (EqualsNoCase(fp->name, "main"))
    fmt.fout("// This %s called 'main' by TARVEX\n", kw.c_str());
  else
    fmt.fout("// This %s named after its module\n", kw.c_str());
  fmt.fout("%s %s", kw.c_str(), CaseCopy(fp->name).c_str());
  ArgsOut = 0;
  const bool in_header = !run_.model.MemvarParams(fp);  // or in a PARAMETERS statement (DoLocals)
  for (const VarNode* p : fp->Params) {
    if (in_header) fmt.fout(ArgsOut == 0 ? "( %s" : ", %s", p->name.c_str());
    ++ArgsOut;
  }
  if (ArgsOut > 0 && in_header) fmt.fout(" )");
  fmt.NewLine();
  if (ArgsOut >= run_.cfg.ParamWarn) {
    // The module function's header comes before the module's first line is read.
    cx_.out.outlog(">PARAM Warning : %-15s%-15s%6d %-25s\n", RoutineName(fp).c_str(), OutName().c_str(), 0,
                    "exceeds parameter limit");
    cx_.out.outstd("Warning : %s %s has %d parameters", fp->IsFunc == 1 ? "Function" : "Procedure",
                    RoutineName(fp).c_str(), ArgsOut.get());
  }
  if (run_.cfg.Headers) FuncHeader(fp);
}

void PassTwoWriter::FuncHeader(FuncNode* fp) {
  if (!fp) return;
  auto list = [&](const CallNodeList& names, const char* head, int start) {
    fmt.WriteModule(head);
    int count = start;
    for (const Name& n : names.names) {
      if (n.empty() || n[0] != '*') {
        fmt.WriteModule(CaseCopy(n));
        fmt.WriteModule(" ");
      }
      count += static_cast<int>(n.size()) + 2;
      if (count > 75) {
        fmt.WriteModule("\n");
        fmt.WriteModule(head);
        count = start;
      }
    }
  };
  list(fp->CallList, "// Calls: ", 9);
  fmt.WriteModule("\n");
  list(fp->CalledBy, "// Called By: ", 11);
  fmt.WriteModule("\n");
  if (!EqualsNoCase(fp->name, "main") && fp->CalledBy.names.empty())
    cx_.out.outlog(">Proc not used   %-15s%-15s%6d %-25s\n", RoutineName(fp).c_str(), OutName().c_str(),
                    static_cast<int>(before_lines_ ? EndLine.get() : cx_.lineNo), "Function may not be used");
}

void PassTwoWriter::DoLocals(FuncNode* fp) {
  if (!fp) return;
  // A private that stays PRIVATE is declared by its own statement, or by none when an
  // assignment made it, as in the source.
  const VarList& kept = fp->KeptPrivates;
  auto declare = [&](const VarList& list) {
    bool first = true;
    for (const VarNode* v : list) {
      if (!kept.empty() && &list == &fp->Privates && kept.Find(v->name)) continue;
      if (first)
        fmt.fout("%s %s%s", CaseCopy("local").c_str(), CaseCopy(v->name).c_str(), v->name.dim_c_str());
      else
        fmt.fout(", %s%s", CaseCopy(v->name).c_str(), v->name.dim_c_str());
      first = false;
    }
    fmt.NewLine();
  };
  VarList implicits;
  const VarList* shown = &fp->Implicits;
  bool locals = !fp->Privates.empty();
  if (!kept.empty()) {
    for (VarNode* v : fp->Implicits)
      if (!kept.Find(v->name)) implicits.Append(v);
    shown = &implicits;
    locals = false;
    for (const VarNode* v : fp->Privates)
      if (!kept.Find(v->name)) locals = true;
  }
  if (!shown->empty()) {
    fmt.fout("// The following locals have been declared by Tarvex");
    fmt.NewLine();
    CommentList(*shown);
  }
  if (locals) declare(fp->Privates);
  if (!fp->Epons.empty()) {
    fmt.NewLine();
    fmt.fout("// These locals cover set/get variables where lvalues are needed");
    fmt.NewLine();
    declare(fp->Epons);
  }
  DeclareMemvars(fp);
  // A parameter that stays a memory variable cannot be a formal parameter of the header:
  // all the parameters are received by a PARAMETERS statement after the LOCAL declarations.
  if (run_.model.MemvarParams(fp)) {
    std::string line = CaseCopy("PARAMETERS");
    bool first = true;
    for (const VarNode* v : fp->Params) {
      line += first ? " " : ", ";
      line += CaseCopy(v->name);
      first = false;
    }
    fmt.fout("%s", line.c_str());
    fmt.NewLine();
  }
  if (fp->Privates.Find("GETLIST")) {
    fmt.fout("%s := {}", CaseCopy("GETLIST").c_str());
    fmt.NewLine();
  }
}

// The memory variables a function reaches by name, declared MEMVAR so that the compiler
// takes each for a memvar and not for "a field or a memvar": its privates that stay PRIVATE,
// a caller's private that it reads (KeptUses), and the runtime's GetList of its GETs and
// READs. The source reads such a name as a field of the current work area first; the
// conversion takes a name that no database of DATABASEDIR has as a variable, so a name that
// one has stays undeclared (ambiguous, as in the source) and is reported. A name the function
// or its module declares otherwise (a parameter, a LOCAL, a STATIC, a FIELD, its own MEMVAR)
// is left alone: a second declaration of it would not compile (PARAMETERS declares its names
// too) or would hide the static. For example, PRIVATE nRow in Browse, read by the DBEDIT
// user function Row, gives «memvar nRow» at the head of both.
void PassTwoWriter::DeclareMemvars(FuncNode* fp) {
  if (fp->KeptPrivates.empty() && fp->KeptUses.empty() && !fp->PublicGetList) return;
  const Model& m = run_.model;
  const ModuleType* mod =
      fp->module >= 0 && static_cast<size_t>(fp->module) < m.Modules.size() ? &m.Modules[fp->module] : nullptr;
  auto declared_otherwise = [&](std::string_view name) {
    if (fp->Params.Find(name) || fp->Locals.Find(name) || fp->Statics.Find(name) || fp->Fields.Find(name) ||
        fp->Epons.Find(name))
      return true;
    if (fp->Privates.Find(name) && !fp->KeptPrivates.Find(name)) return true;
    if (fp->DeclaresMemvar(name, m.Modules)) return true;
    return mod && (mod->Statics.Find(name) || mod->TreeStatics.Find(name));
  };
  auto is_field = [&](std::string_view name) {
    const DBName known = run_.schemas.DBResolve(fp->module, name);
    if (known != DBName::Database) return known == DBName::Field;
    // The name of one database may still be a field of another.
    for (const DataBase& db : m.DataBases)
      if (db.Keys.Find(name)) return true;
    return false;
  };
  std::string line;
  VarList done;
  auto add = [&](std::string_view name, int32_t line_no) {
    if (declared_otherwise(name)) return;
    if (is_field(name)) {
      cx_.out.outlog("%-17.*s%-15s%-15s%6d %-25s\n", static_cast<int>(name.size()), name.data(), RoutineName(fp).c_str(),
                     OutName().c_str(), line_no, "memvar or field of a DBF");
      return;
    }
    line += line.empty() ? CaseCopy("memvar") + " " : std::string(", ");
    line += CaseCopy(name);
  };
  for (const VarList* list : {&fp->KeptPrivates, &fp->KeptUses})
    for (VarNode* v : *list) {
      if (done.Find(v->name)) continue;
      done.Append(v);
      add(v->name, v->lineNo);
    }
  if (fp->PublicGetList && !done.Find("GETLIST")) add("GETLIST", cx_.lineNo);
  if (line.empty()) return;
  fmt.fout("%s", line.c_str());
  fmt.NewLine();
}

void PassTwoWriter::ListEpons(const VarList& list) {
  for (const VarNode* v : list) {
    std::string n = CaseCopy(v->name);
    fmt.fout("%s(%s)", n.c_str(), n.c_str());
    fmt.NewLine();
  }
}

void PassTwoWriter::CreateFunc(VarNode* var) {
  std::string cased(var->name);
  run_.cases.SetCase(cased);
  // The record keeps the name as cased (left alone when the case stays as it was); a writer
  // that changes no name in the model notes it instead.
  Name kept = var->name;
  if (var->name.view() != cased) {
    kept = run_.model.Intern(cased, var->Dimension());
    if (casing_)
      cased_publics.emplace_back(var, kept);
    else
      var->name = kept;
  }
  const char* name = kept.c_str();
  auto k = [&](const char* word) { return CaseCopy(word); };
  fmt.NewLine();
  if (!(var->type & 1)) {
    fmt.fout("%s %s( xNewVal )", k("FUNCTION").c_str(), name);
    fmt.NewLine();
    fmt.fout("%s xReturn := %s", k("LOCAL").c_str(), name);
    fmt.NewLine();
    fmt.fout("%s xNewVal <> NIL\n    %s := xNewVal\n%s", k("IF").c_str(), name, k("ENDIF").c_str());
    fmt.NewLine();
    fmt.fout("%s xReturn\n", k("RETURN").c_str());
    return;
  }
  fmt.fout("%s %s( xIndex, xParam )", k("FUNCTION").c_str(), name);
  fmt.NewLine();
  fmt.fout("%s xOldVal", k("LOCAL").c_str());
  fmt.NewLine();
  fmt.fout("%s xIndex == %s\nxOldVal := %s", k("IF").c_str(), k("NIL").c_str(), name);
  fmt.NewLine();
  fmt.fout("%s %s( xIndex ) == \"A\"", k("ELSEIF").c_str(), k("VALTYPE").c_str());
  fmt.NewLine();
  fmt.fout("   xOldVal := %s\n    %s := xIndex", name, name);
  fmt.NewLine();
  fmt.fout("%s %s( xIndex ) == \"N\"", k("ELSEIF").c_str(), k("VALTYPE").c_str());
  fmt.NewLine();
  fmt.fout("   xOldVal := %s[ xIndex ]", name);
  fmt.NewLine();
  fmt.fout("   %s xParam != NIL\n    %s[ xIndex ] := xParam", k("IF").c_str(), name);
  fmt.NewLine();
  fmt.fout("   %s", k("ENDIF").c_str());
  fmt.NewLine();
  fmt.fout("%s", k("ENDIF").c_str());
  fmt.NewLine();
  fmt.fout("%s xOldVal\n", k("return").c_str());
}

// No output module may be one of the sources: a target path that names an existing
// source file stops the run before anything is written.
void PassTwoWriter::RefuseOverwrite() {
  std::set<std::pair<dev_t, ino_t>> sources;
  for (const ModuleType& mod : run_.model.Modules) {
    struct stat st {};
    if (::stat(JoinPath(run_.Path(run_.cfg.source_dir), mod.name).c_str(), &st) == 0)
      sources.insert({st.st_dev, st.st_ino});
  }
  for (const ModuleType& mod : run_.model.Modules) {
    std::string shown = JoinPath(run_.cfg.target_dir, MakeModName(mod.name));
    struct stat st {};
    if (::stat(run_.Path(shown).c_str(), &st) == 0 && sources.count({st.st_dev, st.st_ino}))
      cfail(FailClass::OutputFile, shown + " (would overwrite a source module)");
  }
}

bool PassTwoWriter::WriteFileText(const std::string& path, const std::string& text) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  ok = (std::fclose(f) == 0) && ok;
  return ok;
}

// The module is written next to its place and renamed into it, so that a module is never
// left half-written.
void PassTwoWriter::SaveModule(const std::string& shown, const std::string& path) {
  std::string tmp = path + ".tarvx-tmp";
  if (!WriteFileText(tmp, fmt.ModuleText()) || std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    cfail(FailClass::OutputFile, shown);
  }
}

std::string PassTwoWriter::TargetShown(int i) const {
  return JoinPath(run_.cfg.target_dir, MakeModName(run_.model.Modules[static_cast<size_t>(i)].name));
}

std::string PassTwoWriter::TargetPath(int i) const { return run_.Path(TargetShown(i)); }

NameScope PassTwoWriter::OutsideScope(std::string_view name) {
  if (!marks_) return run_.resolver->GetScope(name, GlobalModNo);
  // Whether the public is marked already is for the run's thread to see: it makes the marks.
  VarNode* outside;
  const NameScope scope = run_.resolver->Scope(name, GlobalModNo, &outside);
  if (outside) marks_->push_back(outside);
  return scope;
}

void PassTwoWriter::AddStatics(int i) {
  Model& model = run_.model;
  ModuleType& mod = model.Modules[static_cast<size_t>(i)];
  if (added_statics_.size() < model.Modules.size()) added_statics_.resize(model.Modules.size());
  for (VarNode* p : (*publics_)[static_cast<size_t>(i)])
    if (p->module == i && model.Externs.Find(p->name) != p)
      if (VarNode* copy = model.AddToVList(p, mod.Statics)) added_statics_[static_cast<size_t>(i)].push_back({p, copy});
}

VarNode* PassTwoWriter::AddedStatic(int i, const VarNode* p) const {
  if (i < 0 || static_cast<size_t>(i) >= added_statics_.size()) return nullptr;
  for (const auto& [pub, copy] : added_statics_[static_cast<size_t>(i)])
    if (pub == p) return copy;
  return nullptr;
}

bool PassTwoWriter::CarriedState::Fits(const CarriedState& assumed, const CarriedState& actual) const {
  bool fits = true;
#define TARVX_PLAIN(type, name, place) fits = fits && assumed.name == actual.name;
#define TARVX_CARRIED(type, name, place) fits = fits && name.Fits(assumed.name, actual.name);
  TARVX_PASS2_CARRIED_STATE(TARVX_PLAIN, TARVX_CARRIED)
#undef TARVX_PLAIN
#undef TARVX_CARRIED
  return fits;
}

PassTwoWriter::CarriedState PassTwoWriter::CarriedState::From(const CarriedState& actual) const {
  CarriedState r = *this;
#define TARVX_PLAIN(type, name, place)
#define TARVX_CARRIED(type, name, place) r.name = name.From(actual.name);
  TARVX_PASS2_CARRIED_STATE(TARVX_PLAIN, TARVX_CARRIED)
#undef TARVX_PLAIN
#undef TARVX_CARRIED
  return r;
}

PassTwoWriter::CarriedState PassTwoWriter::SaveState() const {
  CarriedState s;
#define TARVX_PLAIN(type, name, place) s.name = place;
#define TARVX_CARRIED(type, name, place) s.name = place.Save();
  TARVX_PASS2_CARRIED_STATE(TARVX_PLAIN, TARVX_CARRIED)
#undef TARVX_PLAIN
#undef TARVX_CARRIED
  return s;
}

void PassTwoWriter::LoadState(const CarriedState& s) {
#define TARVX_PLAIN(type, name, place) place = s.name;
#define TARVX_CARRIED(type, name, place) place.Load(s.name);
  TARVX_PASS2_CARRIED_STATE(TARVX_PLAIN, TARVX_CARRIED)
#undef TARVX_PLAIN
#undef TARVX_CARRIED
  // Between modules the list of hand-back lines is empty (the last statement's are written
  // before the module ends); a module left by a fatal error is never continued from.
  EponList.Clear();
}

const std::string& PassTwoWriter::CasedName(const FuncNode* fp) const {
  static const std::string kNone;
  if (!fp) return kNone;
  if (casing_) {
    const auto it = casing_->place.find(fp);
    if (it != casing_->place.end() && cased_routines_.Get(it->second)) return casing_->cased[it->second];
  }
  return fp->name;
}

void PassTwoWriter::CaseRoutine(FuncNode* fp) {
  if (!casing_) {
    run_.cases.SetCase(fp->name);
    return;
  }
  const auto it = casing_->place.find(fp);
  if (it != casing_->place.end()) cased_routines_.Set(it->second, casing_->routines.size());
}

// Only a routine that a call can amend, and whose name casing changes, is listed: for any
// other the casing leaves the name as it is.
void PassTwoWriter::MakeRoutineCasing() {
  auto casing = std::make_shared<RoutineCasing>();
  if (run_.cases.key != CaseMode::Leave || run_.cases.wordmode != CaseMode::Leave)
    for (const ModuleType& mod : run_.model.Modules)
      for (FuncNode* fp : mod.FuncList) {
        if (fp->amended <= 0 || casing->place.count(fp)) continue;
        std::string cased = CaseCopy(fp->name);
        if (cased == fp->name) continue;
        casing->place.emplace(fp, casing->routines.size());
        casing->routines.push_back(fp);
        casing->cased.push_back(std::move(cased));
      }
  casing_ = std::move(casing);
  cased_routines_ = CasedRoutines();
}

void PassTwoWriter::SettleRoutineCasing() {
  if (casing_) {
    for (size_t k = 0; k < casing_->routines.size(); ++k)
      if (CasedRoutines::Saved::At(cased_routines_.on(), k)) run_.cases.SetCase(casing_->routines[k]->name);
  }
  casing_.reset();
  cased_routines_ = CasedRoutines();
  for (auto& [p, name] : cased_publics) p->name = name;
  cased_publics.clear();
}

void PassTwoWriter::ComposeModule(int i, bool add_statics) {
  Model& model = run_.model;
  WordStore& words = cx_.words;
  ModuleType& mod = model.Modules[static_cast<size_t>(i)];
  GlobalModNo = i;
  reached_statics_ = false;
  before_lines_ = true;
  CallsCheckRange = false;
#define TARVX_PLAIN(type, name, place)
#define TARVX_CARRIED(type, name, place) place.BeginModule();
  TARVX_PASS2_CARRIED_STATE(TARVX_PLAIN, TARVX_CARRIED)
#undef TARVX_PLAIN
#undef TARVX_CARRIED
  std::string src_shown = JoinPath(run_.cfg.source_dir, mod.name);
  SourceFile src;
  if (!src.Open(run_.Path(src_shown))) cfail(FailClass::InputFile, src_shown);
  CurrPass2Func = mod.FuncList.empty() ? nullptr : mod.FuncList.front();
  std::string shown = TargetShown(i);
  cx_.currModule = shown;
  cx_.out.outstd("\nWriting Module '%s'\n", shown.c_str());
  fmt.StartModule(src.crlf());

  ModHeader(i);
  if (!run_.cfg.IncFile.empty()) {
    fmt.fout("#include \"%s\"", run_.cfg.IncFile.c_str());
    fmt.NewLine();
  }
  reached_statics_ = true;
  if (add_statics) AddStatics(i);
  if (!mod.TreeStatics.empty()) {
    fmt.fout("// The following vars were made static because they were 'inherited'");
    fmt.NewLine();
    CommentList(mod.TreeStatics);
  }
  if (mod.GetList == 1) {
    fmt.fout("// A static GETLIST has been requested for modules with gets/reads");
    fmt.NewLine();
    fmt.fout("%s %s := {} ", CaseCopy("static").c_str(), CaseCopy("GETLIST").c_str());
    fmt.NewLine();
  }
  WriteStatics(mod);
  // The implicit routine's header, before the first line; in a module with routines of
  // its own after the body, after the STATIC lines that open it, so that these routines
  // see those statics (in a module that is all body, they stay where they were).
  int32_t header_after = -1;
  if (mod.ModFuncFlag == 1) header_after = mod.FuncList.size() > 1 ? mod.ModFuncAfter : 0;
  if (header_after == 0) ModFuncHeader(mod);
  // Otherwise the header comes after the statement that ends on that line.
  const auto header_due = [&] {
    if (header_after <= 0 || cx_.lineNo < header_after) return false;
    ModFuncHeader(mod);
    header_after = -1;
    return true;
  };

  cx_.lineNo = 0;
  before_lines_ = false;
  std::string_view line;
  while (src.NextLine(line)) {
    if (cx_.lineNo % 50 == 0) {
      cx_.out.PutStd(".");  // progress: one dot every 50 lines
      cx_.out.Flush();
    }
    ++cx_.lineNo;
    cx_.SourceLine.assign(line);
    words.Clear();
    words.get_words(line);
    if (EqualsNoCase(words.Word(0), "TEXT")) {
      // Copied byte for byte; only a last line without its line end gets one, so that what
      // follows (a set/get function, the end marker) starts a line of its own.
      auto copy = [&](std::string_view l) {
        fmt.WriteVerbatim(l);
        if (l.empty() || l.back() != '\n') fmt.WriteModule("\n");
      };
      copy(line);
      while (src.NextLine(line)) {
        ++cx_.lineNo;
        words.Clear();
        words.get_words(line);
        copy(line);
        if (EqualsNoCase(words.Word(0), "ENDTEXT")) break;
      }
      continue;
    }
    const size_t line_start = src.Pos() - line.size();
    JoinContinuation(src, words, cx_.lineNo);
    if (words.wcount == 0 && !words.HasRest()) {
      if (!words.HasGaps()) {
        fmt.WriteModule("\n");
      } else {
        // Lines of nothing but a comment are copied byte for byte.
        const std::string_view text = src.Text(line_start, src.Pos());
        fmt.WriteVerbatim(text);
        if (text.empty() || text.back() != '\n') fmt.WriteModule("\n");
      }
      header_due();
      continue;
    }
    // The statements of one line stay on one line, «a ; b», where the rewriting allows.
    size_t mark = fmt.ModuleText().size();
    for (bool first = true;; first = false) {
      if (!first) {
        JoinContinuation(src, words, cx_.lineNo);
        if (RoutineHeaderName(words) == 0) fmt.JoinLine(mark);
      }
      if (words.wcount > 0) rewriter_->EditLine();
      fmt.EndStatement();
      if (header_due()) mark = fmt.ModuleText().size();
      if (!words.NextStatement()) break;
    }
  }
  if (header_after > 0) ModFuncHeader(mod);
  // A routine without statements still gets its declarations, after its header; and
  // nothing noted by the module's last statement is left for the next module.
  if (DoneLocals == 0) {
    DoLocals(CurrPass2Func);
    DoneLocals = 1;
  }
  if (EponFlag == 1) {
    ListEpons(EponList);
    EponFlag = 0;
    EponList.Clear();
  }
  static const std::vector<VarNode*> kNone;
  const std::vector<VarNode*>& publics =
      static_cast<size_t>(i) < publics_->size() ? (*publics_)[static_cast<size_t>(i)] : kNone;
  for (VarNode* p : publics)
    if (p->module == i && p->used_outside && model.Externs.Find(p->name) != p)
      CreateFunc(p);
  fmt.fout("// End of file");
  fmt.NewLine();
  EndLine = cx_.lineNo;
}

void PassTwoWriter::WriteModule(int i) {
  ComposeModule(i, true);
  SaveModule(TargetShown(i), TargetPath(i));
  NoteCheckRange(CallsCheckRange, fmt.crlf());
}

std::string PassTwoWriter::CheckRangeModName() const {
  std::unordered_set<std::string, NoCaseHash, NoCaseEqual> taken;
  for (const ModuleType& mod : run_.model.Modules) taken.insert(MakeModName(mod.name));
  const std::string base = "CHKRANGE";
  std::string name = MakeModName(base);
  // CHKRANG1 ... CHKRAN10 ...: no more modules than numbers of up to four digits.
  for (int n = 1; taken.count(name); ++n) {
    const std::string digits = std::to_string(n);
    name = MakeModName(base.substr(0, base.size() - digits.size()) + digits);
  }
  return name;
}

// S87's RANGE clause has no 5.x form: the converted GET's VALID clause calls
// CheckRange( value, low, high ) instead. An application that defines no routine of that
// name would not link, so a module of its own provides one (the line ends are those of the
// first module that calls it). An application that has its own CheckRange keeps it.
void PassTwoWriter::WriteCheckRange() {
  if (!check_range_due_ || run_.model.GetFunP(std::string_view("CheckRange"))) return;
  const std::string name = CheckRangeModName();
  const std::string shown = JoinPath(run_.cfg.target_dir, name);
  cx_.currModule = shown;
  cx_.out.outstd("\nWriting Module '%s' : CheckRange for the converted RANGE clauses", shown.c_str());
  cx_.out.outlog(">CHECKRANGE    : %-15s%-15s%6d %-25s\n", "CheckRange", name.c_str(), 0, "routine written for RANGE");
  // A module may end inside a block (an IF without its ENDIF): its indentation stays there.
  fmt.LineBuff.clear();
  fmt.CurrLineLen = 0;
  fmt.nTab = 0;
  fmt.StartModule(check_range_crlf_);
  ModHeader(-1);
  fmt.fout("// CheckRange for the GETs whose RANGE clause became a VALID clause: whether");
  fmt.NewLine();
  fmt.fout("// x lies between lo and hi. No module of the application defined one.");
  fmt.NewLine();
  fmt.fout("%s CheckRange( x, lo, hi )", CaseCopy("FUNCTION").c_str());
  fmt.NewLine();
  fmt.fout("%s lo <= x .AND. x <= hi", CaseCopy("RETURN").c_str());
  fmt.NewLine();
  fmt.fout("// End of file");
  fmt.NewLine();
  SaveModule(shown, run_.Path(shown));
}

void PassTwoWriter::PassTwo() {
  Model& model = run_.model;
  fmt.Clear();
  model.JoinLists(model.PublicList, model.Externs);
  DoneLocals = 1;
  EndLine = cx_.lineNo;
  RefuseOverwrite();
  const int writers = threads > 0 ? threads : PassTwoThreads();
  if (settle_publics) SettleUsedOutside(writers);
  publics_of_.assign(model.Modules.size(), {});
  for (VarNode* p : model.PublicList)
    if (p->module >= 0 && static_cast<size_t>(p->module) < publics_of_.size())
      publics_of_[static_cast<size_t>(p->module)].push_back(p);
  const int nmods = static_cast<int>(model.Modules.size());
  // Several writers whatever the settings: what the order of the modules could show is
  // settled ahead or carried (module_threads.h), and the dumps of -d all come before pass 2.
  if (writers < 2 || nmods < 2) {
    for (int i = 0; i < nmods; ++i) WriteModule(i);
    WriteCheckRange();
    return;
  }
  // The statics of every module's publics first: only the module's own writing reads them.
  // Their counts join the totals when the module is taken in.
  statics_counts_.assign(static_cast<size_t>(nmods), {});
  for (int i = 0; i < nmods; ++i) {
    Model::DeferCounts(&statics_counts_[static_cast<size_t>(i)]);
    AddStatics(i);
    Model::DeferCounts(nullptr);
  }
  MakeRoutineCasing();
  ModuleThreads(run_, *this, writers).WriteAll();
  WriteCheckRange();
}

}  // namespace tarvx
