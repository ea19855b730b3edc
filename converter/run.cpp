#include "core/run.h"

#include <algorithm>
#include <new>

#include "analysis/pass1.h"
#include "analysis/word_tags.h"
#include "core/config.h"
#include "core/dumps.h"
#include "core/fatal.h"
#include "core/files.h"
#include "analysis/module_reader.h"
#include "core/source.h"
#include "lexer/text.h"
#include "pass2/module_threads.h"
#include "pass2/pass2.h"
#include "resolution/resolver.h"

namespace tarvx {

namespace {

const char* const kErrorLines[10] = {"TARVX Error : ", "Can't open input file ", "Not enough space ",
                                     "Can't open output file ", "", "", "", "", "", ""};

const char kUsage[] =
    "Usage: tarvx [-p] [-d]\n"
    "Converts the Clipper S87 modules of an application into Clipper 5.x modules.\n"
    "It reads TARVX.CFG in the current directory, which names the source, database\n"
    "and target directories (make one with tarvxset, or start from the example in\n"
    "the README), and writes its report into TARVX.REP there.\n"
    "  -p          write the converted modules; without it the run only analyses\n"
    "              and reports\n"
    "  -d          print the analysis dumps\n"
    "  -h, --help  show this text\n"
    "  --version   show the version\n"
    "The manual: tarvx(1) (man tarvx) and the README.\n";

}  // namespace

Run::Run(std::string workdir_, Channel console, Channel error, bool colour)
    : workdir(std::move(workdir_)),
      out(console, error),
      schemas(model, out),
      pass1(std::make_unique<PassOne>(*this)),
      resolver(std::make_unique<Resolver>(*this)),
      pass2(std::make_unique<PassTwoWriter>(*this)),
      colour_(colour) {}

Run::~Run() = default;

std::string Run::Path(const std::string& p) const { return Resolve(workdir, p); }

std::string Run::Totals() const {
  char buf[256];
  std::snprintf(buf, sizeof buf,
                "\n\nTotal data space = %ld bytes\nNo of Modules = %d\nNo of Functions/Procedures = %d\nNo of vars = %d\n",
                static_cast<long>(model.TotMem), model.modp, model.TotFuncs, model.TotVars);
  return buf;
}

void Run::RegisterModule(const std::string& name) {
  ModuleType m;
  m.name = name.substr(0, 39);
  model.NewFNode();  // the empty function list's end node
  model.Modules.push_back(std::move(m));
  ++model.modp;
  if (model.modp >= kMaxModules) cfail(FailClass::Space, "Too many modules");
}

// The report file, or the first of its fallback names that can be created.
void Run::OpenReport() {
  std::string name = "TARVX.REP";
  if (out.OpenLog(Path(name))) return;
  for (char d = '0'; d <= '9'; ++d) {
    name.back() = d;
    if (out.OpenLog(Path(name))) return;
  }
  cfail(FailClass::OutputFile, " logfile 'tarvx.rep'");
}

// The options of the form of today's programs, looked at before the run begins. "-h" and
// "-?" are taken whole: "-hx" is a classic option, read by its second character like "-d"
// and "-p" (and, like every classic option but those two, does nothing). "--" alone is
// passed over as before.
bool Run::Options(const std::vector<std::string>& args, int& status) {
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h" || a == "-?") {
      out.PutStd(kUsage);
      status = 0;
      return true;
    }
    if (a == "--version") {
      out.outstd("TARVEX : Clipper(R) S87 to 5.x Converter.\n%s %s %s\n", kVersion, kVersionDate, kVersionTime);
      status = 0;
      return true;
    }
    if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
      out.outerr("tarvx: unknown option '%s'\n%s", a.c_str(), kUsage);
      status = kUsageStatus;
      return true;
    }
  }
  return false;
}

void Run::StartUp(const std::vector<std::string>& args) {
  // Blue background and a cleared screen, only on a terminal; the terminal is reset at the end.
  if (colour_) out.PutStd("\x1b[44m\x1b[2J\x1b[H");
  model.NewFixNode();  // the fix list's end node
  OpenReport();
  for (const std::string& a : args) {
    if (a.size() < 2 || a[0] != '-') continue;
    if (a[1] == 'd') cfg.Debug = 1;
    if (a[1] == 'p') cfg.DoPublics = 1;
  }
  out.outstd("TARVEX : Clipper(R) S87 to 5.x Converter.\n%s %s %s", kVersion, kVersionDate, kVersionTime);
  out.outlog("TARVEX : Clipper(R) S87 to 5.x Converter.\n%s %s %s", kVersion, kVersionDate, kVersionTime);
  out.outlog("\n\n%-17s%-15s%-15s%6s %-25s \n", "Variable/Warning", "Func/Procedure", "Module", "Line",
             "    Comment");
  out.outlog("%s\n\n", std::string(78, '-').c_str());
  ReadConfig(workdir, cfg, out);
  cases.Choose(cfg.KeyCase, cfg.WordCase);
}

// Pass 1 over one module: comment lines and TEXT blocks are skipped, continued lines are
// joined, and every statement goes to the statement analysis.
void Run::ReadModule(const std::string& name, ModuleReader* reader, size_t k) {
  std::string shown = JoinPath(cfg.source_dir, name);
  out.outstd("\nReading Module '%s' ( %d )", shown.c_str(), model.TotVars);
  // Lexed ahead (the statements are taken over one by one) or read here.
  const LexedModule* lexed = reader ? &reader->Take(k) : nullptr;
  SourceFile src;
  if (lexed ? !lexed->opened : !src.Open(JoinPath(Path(cfg.source_dir), name))) cfail(FailClass::InputFile, shown);
  currModule = name;
  RegisterModule(name);
  pass1->StartModule();
  lineNo = 0;
  // Text after a Ctrl-Z is converted; the report says so before the first statement there,
  // naming the routine the mark stands in.
  int32_t ctrlz = lexed ? lexed->ctrlz_line : src.ctrlz_line();
  auto report_ctrlz = [&] {
    out.outstd("\nText after Ctrl-Z in %s line %d converted", name.c_str(), ctrlz);
    out.outlog("%-17s%-15s%-15s%6d %-25s\n", ">CTRL-Z Text   : ", pass1->CurrentRoutine().c_str(), name.c_str(), ctrlz,
               "text after Ctrl-Z read");
    ctrlz = 0;
  };
  auto analyse = [&](int32_t n) {
    lineNo = n;
    if (ctrlz > 0 && n >= ctrlz) report_ctrlz();
    if (statement_hook) statement_hook(*this);
    pass1->ProcessLine();
  };
  if (lexed) {
    for (const LexedModule::Statement& st : lexed->statements) {
      words.Load(lexed->text, lexed->words.data() + st.first, static_cast<int>(st.count));
      if (lexed->tags.size() == lexed->words.size()) pass1->GiveTags(lexed->tags.data() + st.first, st.tag);
      analyse(st.lineNo);
    }
    lineNo = lexed->lines;
  } else {
    lineNo = ForEachStatement(src, words, analyse);
  }
  if (ctrlz > 0) report_ctrlz();
  pass1->EndModule();
}

void Run::Fail(FailClass cls, const std::string& text, const std::string& hint) {
  int errnum = static_cast<int>(cls);
  if (errnum < 0 || errnum > 9) errnum = 0;
  out.outerr("\nTARVEX : Clipper S87 to Clipper 5.xx translator\n%s %s %s\n", kVersion, kVersionDate,
             kVersionTime);
  out.outerr("\nTarvx: %s : %s\n", kErrorLines[errnum], text.c_str());
  if (!hint.empty()) out.outerr("%s\n", hint.c_str());
  if (out.LogOpen()) {
    out.outlog("\nTarvx: %s : %s\n", kErrorLines[errnum], text.c_str());
    out.PutLog(Totals());
    out.outerr("%s", Totals().c_str());
  }
}

int Run::Main(const std::vector<std::string>& args) {
  int status = 0;
  if (Options(args, status)) {
    out.FlushAll();
    return status;
  }
  try {
    StartUp(args);
    Dumps dumps(model, out);

    bool ok = true;
    std::vector<std::string> dbfs = ListFiles(Path(cfg.database_dir), ".dbf", ok);
    if (!ok) cfail(FailClass::InputFile, cfg.database_dir);
    for (const std::string& name : dbfs) schemas.aRegisterDBase(cfg.database_dir, Path(cfg.database_dir), name);

    pass1->ReadExterns();
    pass1->ReadPublics();

    std::vector<std::string> prgs = ListFiles(Path(cfg.source_dir), ".prg", ok);
    if (!ok) cfail(FailClass::InputFile, cfg.source_dir);
    // With more than one thread the modules are read and split into statements a few ahead
    // of the analysis, on threads of their own, and the declared names are collected while
    // the call lists are made; one thread does everything in turn.
    const int threads = pass2->threads > 0 ? pass2->threads : PassTwoThreads();
    {
      std::vector<std::string> paths;
      for (const std::string& name : prgs) paths.push_back(JoinPath(Path(cfg.source_dir), name));
      std::unique_ptr<ModuleReader> reader;
      if (threads > 1 && prgs.size() > 1) {
        // Lexing and tagging cost about as much as the analysis: up to three lexing threads
        // keep ahead of it.
        reader = std::make_unique<ModuleReader>(std::move(paths), &TagStatement, std::min(3, threads - 1));
        if (!reader->started()) reader.reset();
      }
      for (size_t k = 0; k < prgs.size(); ++k) ReadModule(prgs[k], reader.get(), k);
    }

    if (cfg.Debug) {
      out.outstd("\nAnalysis before resolution\n");
      dumps.ShowVars(model.PublicList, "Public Variables");
      dumps.ShowBases();
      dumps.ShowModules();
    }
    if (threads > 1) resolver->PrepareDeclared();
    pass1->DoCalls();
    out.outstd("\nResolving variables");
    out.Spill();
    resolver->ResolveVars();
    out.outstd("\nResolving variables");
    out.Spill();
    resolver->ResolveLvals();
    resolver->ReportHiddenMacros();
    if (cfg.Debug) {
      out.outstd("\nAnalysis after resolution\n");
      dumps.ShowVars(model.PublicList, "Public Variables");
      dumps.ShowVars(model.Externs, "Externals");
      dumps.ShowFixes(model.Fixes, "Fix List: ");
      dumps.ShowModules();
    }
    if (cfg.DoPublics) pass2->PassTwo();

    std::string totals = Totals();
    out.PutStd(totals);
    out.PutLog(totals);
  } catch (const FatalError& e) {
    Fail(e.errnum, e.text, e.hint);
    // Class 0, an internal inconsistency, must not look like success to the caller.
    status = e.errnum == FailClass::Internal ? kInternalErrorStatus : static_cast<int>(e.errnum);
  } catch (const std::bad_alloc&) {
    Fail(FailClass::Space, "NewString");
    status = 2;
  }
  if (colour_) out.PutStd("\x1b[0m");
  out.CloseLog();
  out.FlushAll();
  return status;
}

}  // namespace tarvx
