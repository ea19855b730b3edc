// One run of the converter. The Run owns everything the phases share: the settings, the
// output channels, the symbol model, the word store and the driver's reading state; each
// phase is an object that holds a reference to the Run. Main() is the whole life of the
// converter, from the banner to the totals; a fatal error anywhere ends it through cfail,
// which Main turns into the messages and the exit status of its class.
//
// The Run is declared here, below the phases, for every phase holds one; the phases are
// named only. Its code makes the phases and runs them: that is the driver, run.cpp beside
// main.cpp, above every phase.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/dbf.h"
#include "core/fatal.h"
#include "lexer/keywords.h"
#include "core/model.h"
#include "core/channels.h"
#include "core/settings.h"
#include "lexer/words.h"

namespace tarvx {

class PassOne;
class Resolver;
class PassTwoWriter;
class ModuleReader;

inline constexpr const char* kVersion = "Version 1.08";
inline constexpr const char* kVersionDate = "Jun 06 1994";
inline constexpr const char* kVersionTime = "19:36:55";
// Exit status of a fatal error of class 0; the other classes exit with their number.
inline constexpr int kInternalErrorStatus = 4;
// Exit status of a command line with an unknown option (EX_USAGE of sysexits.h).
inline constexpr int kUsageStatus = 64;

class Run {
 public:
  // `workdir` is the directory the run works in ("" = the process's current directory);
  // every relative path of the configuration is taken relative to it.
  Run(std::string workdir, Channel console, Channel error, bool colour = false);
  ~Run();
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  // The whole run; returns the exit status (0, or the class of a fatal error).
  int Main(const std::vector<std::string>& args);

  // A path of the configuration as it is found on disk.
  std::string Path(const std::string& p) const;
  // The totals message (also written by a fatal error).
  std::string Totals() const;
  // Registers one source module (fatal "Too many modules" at the 1000th).
  void RegisterModule(const std::string& name);

  std::string workdir;
  Settings cfg;
  Output out;
  Model model;
  WordStore words;
  CaseControl cases;
  SchemaReader schemas;

  // Reading state of the passes.
  int32_t lineNo = 0;       // physical lines read from the current module
  std::string currModule;   // file name of the current module, without directory
  std::string SourceLine;   // the current physical line (with its line end)

  // Called with every statement of pass 1 before its analysis (tests watch the reading loop).
  std::function<void(const Run&)> statement_hook;

  std::unique_ptr<PassOne> pass1;
  std::unique_ptr<Resolver> resolver;
  std::unique_ptr<PassTwoWriter> pass2;

 private:
  // --help, -h, -?, --version and unknown "--" options: true when the run ends with
  // `status` without converting anything (nothing is written but the text asked for).
  bool Options(const std::vector<std::string>& args, int& status);
  void StartUp(const std::vector<std::string>& args);
  void OpenReport();
  // Pass 1 over one module; `reader` holds it lexed ahead (module k), else it is read here.
  void ReadModule(const std::string& name, ModuleReader* reader, size_t k);
  void Fail(FailClass cls, const std::string& text, const std::string& hint = {});
  bool colour_;
};

}  // namespace tarvx
