// The settings of one conversion, each named by its configuration key. Defaults are those
// in force when TARVX.CFG does not give the key.
#pragma once

#include <cstdint>
#include <string>

namespace tarvx {

struct Settings {
  std::string source_dir;    // SOURCEDIR, "." when empty after reading
  int32_t Debug = 0;         // DEBUG (any value), or -d
  int32_t GetLists = 1;      // GETLISTS: 1 PUBLIC, 2 LOCAL, 8 STATIC
  int32_t PublicGets = 1;    // PUBLICGETS: 1 CHANGE, 2 other
  int32_t ForceAlias = 0;    // FORCEALIAS
  int32_t TreeArgs = 1;      // TREEARGS
  std::string MainModule;    // MAINMODULE
  std::string IncFile;       // INCFILENAME
  std::string PublicFile;    // PUBLICFILE
  std::string ExternFile;    // EXTERNFILE
  std::string target_dir;    // TARGETDIR, "." when empty after reading
  std::string target_ext;    // TARGETEXT, ".cl5" when empty after reading
  std::string database_dir;  // DATABASEDIR, "." when empty after reading
  int32_t MaxLineLen = 75;   // MAXLINELEN
  int32_t ParamWarn = 128;   // PARAMWARN, at least 20 once given
  int32_t TabWidth = 0;      // TABWIDTH
  int32_t ImplicitLocals = 0;  // IMPLICITLOCALS
  int32_t Headers = 0;       // HEADERS
  std::string KeyCase;       // KEYCASE: LOWER, UPPER, else as written
  std::string WordCase;      // WORDCASE
  int32_t DoPublics = 0;     // REPLACEPUBLICS, or -p: run pass 2
  int32_t FlagMacros = 0;    // FLAGMACROS
};

}  // namespace tarvx
