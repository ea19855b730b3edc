#include "output/pass2.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <set>
#include <unordered_set>
#include <utility>

#include "core/fatal.h"
#include "core/files.h"
#include "core/keywords.h"
#include "core/run.h"
#include "core/source.h"
#include "core/text.h"
#include "resolution/resolver.h"
#include "rewrite/edit_line.h"
#include "rewrite/rewrites.h"

namespace tarvx {

namespace {

bool IdentStart(std::string_view w) { return !w.empty() && (IsAsciiAlpha(w[0]) || w[0] == '_'); }
bool IsNameChar(char c) { return IsAsciiAlpha(c) || IsAsciiDigit(c) || c == '_'; }
bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20; }

// «FUNCTION name» or «PROCEDURE name» as the statement in the word store.
bool IsRoutineHeader(const WordStore& words) {
  return (KeyComp(words.Word(0), "FUNCTION") == 0 || KeyComp(words.Word(0), "PROCEDURE") == 0) &&
         IdentStart(words.Word(1));
}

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
    : fmt(run),
      run_(run),
      rewrites_(std::make_unique<Rewrites>(run, *this)),
      rewriter_(std::make_unique<LineRewriter>(run)) {}

PassTwoWriter::~PassTwoWriter() = default;

std::string PassTwoWriter::CaseCopy(std::string_view w) const {
  std::string s(w);
  run_.cases.SetCase(s);
  return s;
}

std::string PassTwoWriter::OutName() const { return BaseName(run_.currModule); }

std::string PassTwoWriter::MakeModName(std::string_view name) const {
  std::string out(name.substr(0, std::min(name.find('.'), name.size())));
  const std::string& ext = run_.cfg.target_ext;
  if (ext.empty() || ext[0] != '.') out += '.';
  out += ext;
  return out;
}

int PassTwoWriter::LineContinued(int* scan_from) { return tarvx::LineContinued(run_.words, scan_from); }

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
  for (const VarNode* p : fp->Params) {
    fmt.fout(ArgsOut == 0 ? "( %s" : ", %s", p->name.c_str());
    ++ArgsOut;
  }
  if (ArgsOut > 0) fmt.fout(" )");
  fmt.NewLine();
  if (ArgsOut >= run_.cfg.ParamWarn) {
    // The module function's header comes before the module's first line is read.
    run_.out.outlog(">PARAM Warning : %-15s%-15s%6d %-25s\n", fp->name.c_str(), OutName().c_str(), 0,
                    "exceeds parameter limit");
    run_.out.outstd("Warning : %s %s has %d parameters", fp->IsFunc == 1 ? "Function" : "Procedure",
                    fp->name.c_str(), ArgsOut);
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
    run_.out.outlog(">Proc not used   %-15s%-15s%6d %-25s\n", fp->name.c_str(), OutName().c_str(),
                    static_cast<int>(run_.lineNo), "Function may not be used");
}

void PassTwoWriter::DoLocals(FuncNode* fp) {
  if (!fp) return;
  auto declare = [&](const VarList& list) {
    bool first = true;
    for (const VarNode* v : list) {
      if (first)
        fmt.fout("%s %s%s", CaseCopy("local").c_str(), CaseCopy(v->name).c_str(), v->name.dim_c_str());
      else
        fmt.fout(", %s%s", CaseCopy(v->name).c_str(), v->name.dim_c_str());
      first = false;
    }
    fmt.NewLine();
  };
  if (!fp->Implicits.empty()) {
    fmt.fout("// The following locals have been declared by Tarvex");
    fmt.NewLine();
    CommentList(fp->Implicits);
  }
  if (!fp->Privates.empty()) declare(fp->Privates);
  if (!fp->Epons.empty()) {
    fmt.NewLine();
    fmt.fout("// These locals cover set/get variables where lvalues are needed");
    fmt.NewLine();
    declare(fp->Epons);
  }
  if (fp->Privates.Find("GETLIST")) {
    fmt.fout("%s := {}", CaseCopy("GETLIST").c_str());
    fmt.NewLine();
  }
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
  var->name = run_.model.Intern(cased, var->Dimension());  // the record keeps the name as cased
  const char* name = var->name.c_str();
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

// Marks every public that some module other than its owner will reach through its set/get
// function, before any module is written: pass 2 asks the scope of names that pass 1 never
// registered (RETURN lines, file commands), and the owning module may come first. The marks
// are made by the resolver's own GetScope, at the words where the rewriting asks it:
//   - a plain name (not a call, not an alias or the field after one, not the routine of DO or
//     CALL) unless the current routine declares it or it stays PUBLIC;
//   - whatever the routine declares: the counter of FOR, the variable of a GET, the targets
//     after TO of SUM, COUNT, AVERAGE and MENU, and the names of a macro;
//   - of a PUBLIC statement only the dimension of a public that stays PUBLIC.
// Only a public that is still unmarked and owned by another module can gain a mark, so a
// statement none of whose names is such a public is passed over without being split.
void PassTwoWriter::SettleUsedOutside() {
  Model& model = run_.model;
  WordStore& words = run_.words;
  Resolver& resolver = *run_.resolver;
  const int nmods = static_cast<int>(model.Modules.size());

  // The publics that a use can still mark, counted by owning module.
  std::unordered_set<std::string_view, NoCaseHash, NoCaseEqual> open;
  std::vector<int> open_owned(static_cast<size_t>(nmods) + 1, 0);
  int remaining = 0;
  bool plain_names = true;  // every open name is made of ASCII letters, digits and "_"
  uint64_t len_mask = 0;     // bit n: an open name has n characters (63: 63 or more)
  bool first_chars[256] = {};  // an open name begins with that (upper-case) character
  auto owner_slot = [&](int module) { return module >= 0 && module < nmods ? module : nmods; };
  for (VarNode* p : model.PublicList) {
    if (p->used_outside || model.PublicList.Find(p->name) != p || model.Externs.Find(p->name)) continue;
    if (!open.insert(p->name).second) continue;
    ++open_owned[static_cast<size_t>(owner_slot(p->module))];
    ++remaining;
    for (char c : p->name)
      if (!IsNameChar(c)) plain_names = false;
    len_mask |= uint64_t{1} << std::min<size_t>(p->name.size(), 63);
    if (!p->name.empty()) first_chars[static_cast<unsigned char>(UpperAscii(p->name[0]))] = true;
  }
  if (remaining == 0) return;

  int i = 0;
  FuncNode* func = nullptr;
  // GetScope for a name of module i; keeps the count of publics still open.
  auto mark = [&](std::string_view name) {
    VarNode* p = open.count(name) ? model.PublicList.Find(name) : nullptr;
    const bool was_open = p && !p->used_outside;
    resolver.GetScope(name, i);
    if (was_open && p->used_outside) {
      --remaining;
      --open_owned[static_cast<size_t>(owner_slot(p->module))];
    }
  };
  auto declared = [&](std::string_view name) {
    if (model.RealPublics.Find(name)) return true;
    return func && (func->Privates.Find(name) || func->Params.Find(name));
  };
  auto plain = [&](std::string_view name) {
    if (!declared(name)) mark(name);
  };
  // A physical line that may hold a name whose use would set a mark.
  auto may_mark = [&](std::string_view line) {
    if (!plain_names) return true;
    for (size_t p = 0; p < line.size();) {
      if (!IsNameChar(line[p])) {
        ++p;
        continue;
      }
      size_t e = p;
      while (e < line.size() && IsNameChar(line[e])) ++e;
      std::string_view run = line.substr(p, e - p);
      if ((len_mask >> std::min<size_t>(run.size(), 63) & 1) != 0 &&
          first_chars[static_cast<unsigned char>(UpperAscii(run[0]))] && open.count(run)) {
        const VarNode* v = model.PublicList.Find(run);
        if (v && !v->used_outside && v->module != i) return true;
      }
      p = e;
    }
    return false;
  };
  // A line that must be split whatever names it holds: it continues, or it may start a TEXT
  // block or a routine.
  auto structural = [](std::string_view line) {
    if (line.find(';') != std::string_view::npos) return true;
    size_t p = 0;  // the lexer takes every control character and NUL for a blank
    while (p < line.size() && static_cast<unsigned char>(line[p]) <= ' ') ++p;
    if (p == line.size() || !IsNameChar(line[p])) return false;
    size_t e = p;
    while (e < line.size() && IsNameChar(line[e])) ++e;
    std::string_view first = line.substr(p, e - p);
    return EqualsNoCase(first, "TEXT") || KeyComp(first, "FUNCTION") == 0 || KeyComp(first, "PROCEDURE") == 0;
  };

  for (i = 0; i < nmods && remaining > 0; ++i) {
    if (remaining - open_owned[static_cast<size_t>(i)] == 0) continue;  // only its own publics are open
    ModuleType& mod = model.Modules[static_cast<size_t>(i)];
    SourceFile src;
    if (!src.Open(JoinPath(run_.Path(run_.cfg.source_dir), mod.name)))
      cfail(1, JoinPath(run_.cfg.source_dir, mod.name));
    func = mod.FuncList.empty() ? nullptr : mod.FuncList.front();
    std::string_view line;
    while (src.NextLine(line)) {
      if (!structural(line) && !may_mark(line)) continue;
      words.Clear();
      words.get_words(line);
      if (EqualsNoCase(words.Word(0), "TEXT")) {
        while (src.NextLine(line)) {
          words.Clear();
          words.get_words(line);
          if (EqualsNoCase(words.Word(0), "ENDTEXT")) break;
        }
        continue;
      }
      int32_t lines_read = 0;
      JoinContinuation(src, words, lines_read);
      if (words.wcount == 0) continue;
      const std::string_view w0 = words.Word(0);
      if (IsRoutineHeader(words)) {
        // The routine whose declarations count from here, found as the rewriting finds it.
        std::string name(words.Word(1));
        if (FuncNode* found = model.GetFunP(name, i)) func = found;
        continue;
      }
      if (w0[0] == '*' || w0[0] == '#' || KeyComp(w0, "RELEASE") == 0 || KeyComp(w0, "PARAMETERS") == 0 ||
          KeyComp(w0, "PRIVATE") == 0 || KeyComp(w0, "DECLARE") == 0 || KeyComp(w0, "ARRAY") == 0 ||
          EqualsNoCase(w0, "note"))
        continue;
      const bool is_public = KeyComp(w0, "PUBLIC") == 0;
      const bool to_targets = EqualsNoCase(w0, "sum") || EqualsNoCase(w0, "menu") || KeyComp(w0, "count") == 0 ||
                              KeyComp(w0, "average") == 0;
      int get_var = -1;  // the word of a GET's variable
      if (w0[0] == '@') {
        for (int k = 0; k < words.wcount; ++k)
          if (EqualsNoCase(words.Word(k), "GET")) {
            get_var = words.Word(k + 2) == "->" && EqualsNoCase(words.Word(k + 1), "M") ? k + 3 : k + 1;
            break;
          }
      }
      int in_dim = 0;  // PUBLIC: 1 within the dimension of a kept public, up to its comma
      int depth = 0;
      for (int k = 0; k < words.wcount; ++k) {
        std::string_view w = words.Word(k);
        if (w.substr(0, 2) == "&&" || w.substr(0, 2) == "//") break;
        if (is_public) {
          if (w == "(" || w == "[") ++depth;
          if (w == ")" || w == "]") --depth;
          if (w == "," && depth <= 0) in_dim = 0;
          if (!in_dim) {
            if (model.RealPublics.Find(w)) in_dim = 1;
            continue;
          }
        }
        if (w.find('&') != std::string_view::npos && w[0] != '\'' && w[0] != '"' && w[0] != '[') {
          // The names of a macro: each «&name» up to «&», «.», «,» or a control character.
          for (size_t p = w.find('&'); p != std::string_view::npos; p = w.find('&', p + 1)) {
            size_t e = p + 1;
            while (e < w.size() && w[e] != '&' && w[e] != '.' && w[e] != ',' && !IsControl(w[e])) ++e;
            if (e > p + 1) mark(w.substr(p + 1, e - p - 1));
          }
          continue;
        }
        if (to_targets && EqualsNoCase(w, "to")) {
          for (int t = k + 1; t < words.wcount && NotKeyWord(words.Word(t)); ++t) mark(words.Word(t));
          continue;
        }
        if (k == get_var || (k == 1 && EqualsNoCase(w0, "for"))) {
          mark(w);
          continue;
        }
        if (!IdentStart(w)) continue;
        if (words.Word(k + 1).substr(0, 1) == "(") continue;  // a function call
        if (words.Word(k - 1) == "->" && !EqualsNoCase(words.Word(k - 2), "M")) continue;
        if (words.Word(k + 1) == "->") continue;
        if ((EqualsNoCase(words.Word(k - 1), "DO") && k == 1) || EqualsNoCase(words.Word(k - 1), "CALL")) continue;
        plain(w);
      }
    }
  }
  words.Clear();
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
      cfail(3, shown + " (would overwrite a source module)");
  }
}

void PassTwoWriter::SaveModule(const std::string& shown, const std::string& path) {
  std::string tmp = path + ".tarvx-tmp";
  std::FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) cfail(3, shown);
  const std::string& text = fmt.ModuleText();
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  ok = (std::fclose(f) == 0) && ok;
  if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    cfail(3, shown);
  }
}

void PassTwoWriter::WriteModule(int i) {
  Model& model = run_.model;
  WordStore& words = run_.words;
  ModuleType& mod = model.Modules[static_cast<size_t>(i)];
  GlobalModNo = i;
  std::string src_shown = JoinPath(run_.cfg.source_dir, mod.name);
  SourceFile src;
  if (!src.Open(run_.Path(src_shown))) cfail(1, src_shown);
  CurrPass2Func = mod.FuncList.empty() ? nullptr : mod.FuncList.front();
  std::string shown = JoinPath(run_.cfg.target_dir, MakeModName(mod.name));
  run_.currModule = shown;
  run_.out.outstd("\nWriting Module '%s'\n", shown.c_str());
  fmt.StartModule(src.crlf());

  ModHeader(i);
  if (!run_.cfg.IncFile.empty()) {
    fmt.fout("#include \"%s\"", run_.cfg.IncFile.c_str());
    fmt.NewLine();
  }
  static const std::vector<VarNode*> kNone;
  const std::vector<VarNode*>& publics =
      static_cast<size_t>(i) < publics_of_.size() ? publics_of_[static_cast<size_t>(i)] : kNone;
  for (VarNode* p : publics)
    if (p->module == i && model.Externs.Find(p->name) != p)
      model.AddToVList(p, mod.Statics);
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
  if (mod.ModFuncFlag == 1) ModFuncHeader(mod);

  run_.lineNo = 0;
  std::string_view line;
  while (src.NextLine(line)) {
    if (run_.lineNo % 50 == 0) {
      run_.out.outstd(".");
      run_.out.Flush();
    }
    ++run_.lineNo;
    run_.SourceLine.assign(line);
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
        ++run_.lineNo;
        words.Clear();
        words.get_words(line);
        copy(line);
        if (EqualsNoCase(words.Word(0), "ENDTEXT")) break;
      }
      continue;
    }
    JoinContinuation(src, words, run_.lineNo);
    if (words.wcount == 0)
      fmt.WriteModule("\n");
    else
      rewriter_->EditLine();
  }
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
  for (VarNode* p : publics)
    if (p->module == i && p->used_outside && model.Externs.Find(p->name) != p)
      CreateFunc(p);
  fmt.fout("// End of file");
  fmt.NewLine();
  SaveModule(shown, run_.Path(shown));
}

void PassTwoWriter::PassTwo() {
  fmt.Clear();
  run_.model.JoinLists(run_.model.PublicList, run_.model.Externs);
  DoneLocals = 1;
  RefuseOverwrite();
  SettleUsedOutside();
  publics_of_.assign(run_.model.Modules.size(), {});
  for (VarNode* p : run_.model.PublicList)
    if (p->module >= 0 && static_cast<size_t>(p->module) < publics_of_.size())
      publics_of_[static_cast<size_t>(p->module)].push_back(p);
  for (int i = 0; i < static_cast<int>(run_.model.Modules.size()); ++i) WriteModule(i);
}

}  // namespace tarvx
