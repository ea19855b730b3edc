// The scan that settles which publics some other module reaches through their set/get
// functions (SettleUsedOutside), made over every module before any module is written; the
// writer itself is pass2.cpp.
#include "pass2/pass2.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <system_error>
#include <thread>

#include "analysis/words_util.h"
#include "core/fatal.h"
#include "core/files.h"
#include "core/run.h"
#include "core/source.h"
#include "lexer/keywords.h"
#include "lexer/text.h"
#include "resolution/resolver.h"

namespace tarvx {

namespace {

// ASCII letters, digits and "_": the characters of a name.
struct NameChars {
  bool in[256] = {};
  constexpr NameChars() {
    for (int c = 0; c < 256; ++c)
      in[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  }
};
constexpr NameChars kNameChars;
bool IsNameChar(char c) { return kNameChars.in[static_cast<unsigned char>(c)]; }
bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20; }

}  // namespace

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
void PassTwoWriter::SettleUsedOutside(int threads) {
  Model& model = run_.model;
  const int nmods = static_cast<int>(model.Modules.size());

  // The publics that a use can still mark, counted by owning module.
  SettleScan scan;
  std::vector<int> open_owned(static_cast<size_t>(nmods) + 1, 0);
  int remaining = 0;
  for (int c = 0; c < 256; ++c) scan.name_class[c] = kNameChars.in[c] ? 1 : 0;
  auto owner_slot = [&](int module) { return module >= 0 && module < nmods ? module : nmods; };
  for (VarNode* p : model.PublicList) {
    if (p->used_outside || model.PublicList.Find(p->name) != p || model.Externs.Find(p->name)) continue;
    if (!scan.open.insert(p->name).second) continue;
    ++open_owned[static_cast<size_t>(owner_slot(p->module))];
    ++remaining;
    for (char c : p->name)
      if (!IsNameChar(c)) scan.plain_names = false;
    scan.len_mask |= uint64_t{1} << std::min<size_t>(p->name.size(), 63);
    if (!p->name.empty() && IsNameChar(p->name[0])) {
      scan.name_class[static_cast<unsigned char>(UpperAscii(p->name[0]))] = 2;
      scan.name_class[static_cast<unsigned char>(LowerAscii(p->name[0]))] = 2;
    }
  }
  if (remaining == 0) return;

  // The scan of a module changes nothing; its marks are made here, module by module in
  // order, as if each module had marked as it was scanned: a module whose open publics are
  // all its own is passed over, and the scan ends when no public is left open. With several
  // threads every module that may count is scanned at once beforehand; the marks made and
  // the module whose source is found missing are the same.
  std::vector<std::vector<VarNode*>> marks(static_cast<size_t>(nmods));
  std::vector<char> opened(static_cast<size_t>(nmods), 1);
  const bool ahead = threads > 1 && nmods > 1;
  if (ahead) {
    model.BuildIndexes();
    std::atomic<int> next{0};
    auto work = [&] {
      WordStore words;
      for (int k; (k = next.fetch_add(1)) < nmods;) {
        if (remaining - open_owned[static_cast<size_t>(k)] == 0) continue;
        opened[static_cast<size_t>(k)] = ScanForMarks(k, scan, words, marks[static_cast<size_t>(k)]) ? 1 : 0;
      }
    };
    std::vector<std::thread> pool;
    try {
      for (int t = 0; t < threads; ++t) pool.emplace_back(work);
    } catch (const std::system_error&) {
      // Fewer threads than asked for: those started scan every module between them.
    }
    for (std::thread& t : pool) t.join();
    if (pool.empty()) work();
  }
  for (int i = 0; i < nmods && remaining > 0; ++i) {
    if (remaining - open_owned[static_cast<size_t>(i)] == 0) continue;  // only its own publics are open
    if (!ahead) opened[static_cast<size_t>(i)] = ScanForMarks(i, scan, cx_.words, marks[static_cast<size_t>(i)]) ? 1 : 0;
    if (!opened[static_cast<size_t>(i)])
      cfail(FailClass::InputFile, JoinPath(run_.cfg.source_dir, model.Modules[static_cast<size_t>(i)].name));
    for (VarNode* p : marks[static_cast<size_t>(i)]) {
      if (p->used_outside) continue;
      p->used_outside = 1;
      --remaining;
      --open_owned[static_cast<size_t>(owner_slot(p->module))];
    }
  }
  cx_.words.Clear();
}

// Where a use in module i marks a public, the public is added to `marks` (GetScope's mark is
// not made). False when the module's source cannot be read.
bool PassTwoWriter::ScanForMarks(int i, const SettleScan& scan, WordStore& words, std::vector<VarNode*>& marks) const {
  const Model& model = run_.model;
  const Resolver& resolver = *run_.resolver;
  const auto& open = scan.open;
  const bool plain_names = scan.plain_names;
  const uint64_t len_mask = scan.len_mask;
  const unsigned char* name_class = scan.name_class;
  const FuncNode* func = nullptr;
  // A LOCAL or STATIC of the routine or a STATIC of the module hides a public of its name,
  // except where it is written «M->name».
  auto own = [&](std::string_view name) {
    if (func && (func->Locals.Find(name) || func->Statics.Find(name))) return true;
    return model.Modules[static_cast<size_t>(i)].Statics.Find(name) != nullptr;
  };
  // GetScope for a name of module i: the public it would mark.
  auto mark = [&](std::string_view name, bool memvar_alias = false) {
    if (func && func->KeptUses.Find(name)) return;
    if (!memvar_alias && own(name)) return;
    VarNode* outside;
    resolver.Scope(name, i, &outside);
    if (outside && !outside->used_outside) marks.push_back(outside);
  };
  auto declared = [&](std::string_view name) {
    if (model.RealPublics.Find(name)) return true;
    return func && (func->Privates.Find(name) || func->Params.Find(name));
  };
  auto plain = [&](std::string_view name, bool memvar_alias) {
    if (!declared(name)) mark(name, memvar_alias);
  };
  // A name of `line` whose use would set a mark.
  auto may_mark = [&](std::string_view run) {
    if ((len_mask >> std::min<size_t>(run.size(), 63) & 1) == 0 || !open.count(run)) return false;
    const VarNode* v = model.PublicList.Find(run);
    return v && !v->used_outside && v->module != i;
  };
  // A physical line that must be split: it continues or holds several statements, it may
  // open a comment, it may start a TEXT block or a routine,
  // or it may hold a name whose use would set a mark. One pass over its characters.
  auto must_split = [&](std::string_view line) {
    if (line.find(';') != std::string_view::npos || line.find("/*") != std::string_view::npos) return true;
    if (!plain_names) return true;
    const auto* s = reinterpret_cast<const unsigned char*>(line.data());
    const auto* const end = s + line.size();
    while (s != end && *s <= ' ') ++s;  // the lexer takes every control character and NUL for a blank
    // A comment or directive line: the lexer makes it one word beginning with "*" or "#",
    // which cannot continue (it holds no ";") and which the statements below pass over.
    if (s != end && (*s == '*' || *s == '#')) return false;
    bool first_word = true;
    while (s != end) {
      unsigned cls = name_class[*s];
      if (cls == 0) {
        first_word = false;
        ++s;
        continue;
      }
      const auto* const b = s;
      do ++s;
      while (s != end && name_class[*s] != 0);
      const std::string_view run(reinterpret_cast<const char*>(b), static_cast<size_t>(s - b));
      if (first_word) {
        first_word = false;
        const char c = UpperAscii(run[0]);
        if (run.size() >= 4 && (c == 'T' || c == 'F' || c == 'P' || c == 'S') &&
            (EqualsNoCase(run, "TEXT") || KeyComp(run, "FUNCTION") == 0 || KeyComp(run, "PROCEDURE") == 0 ||
             KeyComp(run, "STATIC") == 0))
          return true;
      }
      if (cls == 2 && may_mark(run)) return true;
    }
    return false;
  };

  {
    const ModuleType& mod = model.Modules[static_cast<size_t>(i)];
    SourceFile src;
    if (!src.Open(JoinPath(run_.Path(run_.cfg.source_dir), mod.name))) return false;
    func = mod.FuncList.empty() ? nullptr : mod.FuncList.front();
    std::string_view line;
    while (src.NextLine(line)) {
      if (!must_split(line)) continue;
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
      for (bool first = true;; first = false) {
        if (!first && !words.NextStatement()) break;
        JoinContinuation(src, words, lines_read);
        if (words.wcount == 0) continue;
        const std::string_view w0 = words.Word(0);
        if (const int at = RoutineHeaderName(words)) {
          // The routine whose declarations count from here, found as the rewriting finds it.
          std::string name(words.Word(at));
          if (const FuncNode* found = model.GetFunP(name, i)) func = found;
          continue;
        }
        if (w0[0] == '*' || w0[0] == '#' || KeyComp(w0, "RELEASE") == 0 || KeyComp(w0, "PARAMETERS") == 0 ||
            KeyComp(w0, "PRIVATE") == 0 || KeyComp(w0, "DECLARE") == 0 || KeyComp(w0, "ARRAY") == 0 ||
            EqualsNoCase(w0, "note") || (KeyComp(w0, "MEMVAR") == 0 && IsIdentWord(words.Word(1))))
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
            for (int t = k + 1; t < words.wcount && !IsKeyWord(words.Word(t)); ++t)
              mark(words.Word(t), words.Word(t - 1) == "->");
            continue;
          }
          if (k == get_var || (k == 1 && EqualsNoCase(w0, "for"))) {
            mark(w, k == get_var && words.Word(k - 1) == "->");
            continue;
          }
          if (!IsIdentWord(w)) continue;
          if (words.Word(k + 1).substr(0, 1) == "(") continue;  // a function call
          if (words.Word(k - 1) == "->" && !EqualsNoCase(words.Word(k - 2), "M")) continue;
          if (words.Word(k + 1) == "->") continue;
          if ((EqualsNoCase(words.Word(k - 1), "DO") && k == 1) || EqualsNoCase(words.Word(k - 1), "CALL")) continue;
          plain(w, words.Word(k - 1) == "->");
        }
      }
    }
  }
  words.Clear();
  return true;
}

}  // namespace tarvx
