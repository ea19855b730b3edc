// A small harness for pass-1 tests: a Run on a temporary directory, modules opened by
// hand and statements fed to ProcessLine one by one, and a compact description of what
// landed in which list.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "analysis/pass1.h"
#include "core/run.h"
#include "core/test_support.h"

namespace tarvx::testing {

class Pass1Fixture : public ::testing::Test {
 protected:
  void SetUp() override {
    run.reset();  // a case's report is closed before the next one truncates it
    console.clear();
    error.clear();
    run = std::make_unique<tarvx::Run>(dir.path(), Channel(&console), Channel(&error));
    ASSERT_TRUE(run->out.OpenLog(dir / "report.txt"));
  }

  PassOne& p1() { return *run->pass1; }

  void Module(const std::string& name) {
    run->currModule = name;
    run->RegisterModule(name);
    p1().StartModule();
    run->lineNo = 0;
  }
  void Line(const std::string& text) {
    ++run->lineNo;
    run->words.Clear();
    run->words.get_words(text);
    run->words.FlushOpenString();
    p1().ProcessLine();
  }
  // Each "\n"-separated statement in turn.
  void Lines(const std::string& text) {
    size_t start = 0;
    while (start <= text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      Line(text.substr(start, end - start));
      start = end + 1;
    }
  }
  void EndModule() { p1().EndModule(); }
  std::string Report() {
    run->out.Flush();
    run->out.CloseLog();
    return dir.Read("report.txt");
  }

  // "list:name:Class:VarType" for every entry (":Dimension" for an array), lists in a
  // fixed order, then "call:name" for every call of the function in progress.
  static void Describe(std::string& out, const char* title, const VarList& list) {
    for (const VarNode* v : list) {
      if (!out.empty()) out += ' ';
      out += std::string(title) + ":" + v->name + ":" + std::to_string(v->Class) + ":" + std::to_string(v->VarType);
      if (v->type & 1) out += ":" + std::string(v->Dimension());
    }
  }
  static void DescribeCalls(std::string& out, const CallNodeList& calls) {
    for (const std::string n : calls.names) {
      if (!out.empty()) out += ' ';
      out += "call:" + n;
    }
  }
  std::string Working() {
    std::string s;
    PassOne& p = p1();
    Describe(s, "params", p.params);
    Describe(s, "privates", p.privates);
    Describe(s, "locals", p.Locals);
    Describe(s, "statics", p.Staticlist);
    Describe(s, "memvars", p.Memvars);
    if (!run->model.Modules.empty()) Describe(s, "modstatics", run->model.Modules.back().Statics);
    if (!run->model.Modules.empty()) Describe(s, "modmemvars", run->model.Modules.back().Memvars);
    Describe(s, "publics", run->model.PublicList);
    Describe(s, "assigns", p.assigns);
    Describe(s, "used", p.used);
    Describe(s, "gets", p.GetVars);
    Describe(s, "fors", p.ForVars);
    Describe(s, "fields", p.fieldlist);
    DescribeCalls(s, p.firstcall);
    return s;
  }
  static std::string DescribeFunc(const FuncNode& f) {
    std::string s;
    Describe(s, "params", f.Params);
    Describe(s, "privates", f.Privates);
    Describe(s, "locals", f.Locals);
    Describe(s, "statics", f.Statics);
    Describe(s, "assigns", f.Assigns);
    Describe(s, "used", f.Used);
    Describe(s, "gets", f.GetVars);
    Describe(s, "fors", f.ForVars);
    Describe(s, "fields", f.Fields);
    Describe(s, "newparams", f.NewParams);
    DescribeCalls(s, f.CallList);
    return s;
  }

  TempDir dir;
  std::string console, error;
  std::unique_ptr<tarvx::Run> run;
};

}  // namespace tarvx::testing
