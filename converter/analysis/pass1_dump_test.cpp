// End to end: the pass-1 dump of tests/golden/pass1_dump, run with -d.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/test_support.h"

namespace tarvx::testing {
namespace {

TEST(Pass1Golden, DumpBeforeResolution) {
  const std::filesystem::path cas = std::filesystem::path(TARVX_SOURCE_ROOT) / "tests/golden/pass1_dump";
  TempDir d;
  for (const char* part : {"TARVX.CFG", "src", "db"})
    std::filesystem::copy(cas / part, std::filesystem::path(d.path()) / part,
                          std::filesystem::copy_options::recursive);
  auto slurp = [](const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  };
  const std::string console = slurp(cas / "pass1_expected/console.txt");
  const std::string report = slurp(cas / "pass1_expected/report.txt");
  ASSERT_FALSE(console.empty());

  RunResult r = RunConverter(d, {"-d"});
  EXPECT_EQ(r.status, 0) << r.error;
  // Everything up to the call lists is pass 1's; what follows belongs to resolution.
  const std::string marker = "\nMaking call lists ...";
  const size_t end = r.console.find(marker);
  ASSERT_NE(end, std::string::npos) << r.console;
  EXPECT_EQ(r.console.substr(0, end + marker.size()), console) << r.console;
  // The report's findings begin with pass 1's, right after the column header.
  const std::string rule = std::string(78, '-') + "\n\n";
  const size_t head = r.report.find(rule);
  ASSERT_NE(head, std::string::npos) << r.report;
  EXPECT_EQ(r.report.substr(head + rule.size(), report.size()), report) << r.report;
}

}  // namespace
}  // namespace tarvx::testing
