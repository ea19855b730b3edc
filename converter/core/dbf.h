// The database schema reader: learns the field names of every *.dbf of DATABASEDIR from
// its dBASE III header, so that pass 1 and resolution can tell fields from variables.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_map>

#include "lexer/text.h"

namespace tarvx {

class Model;
class Output;

// What DBResolve knows a name as; the numbers are those of the classic answer.
enum class DBName : int {
  Unknown = 0,   // neither
  Database = 1,  // the name of a registered database
  Field = 2,     // a field of a registered database
};

class SchemaReader {
 public:
  SchemaReader(Model& model, Output& out) : model_(model), out_(out) {}
  // Opens DATABASEDIR/name (fatal class 1 with the path when it cannot) and registers it.
  // `dir` is the directory as configured (shown in messages), `real_dir` where it is on disk.
  void aRegisterDBase(const std::string& dir, const std::string& real_dir, const std::string& name);
  // Registers the header held in `bytes` under `name`.
  void RegisterDBase(std::string_view bytes, const std::string& name);
  // Field for a field of a registered database, Database for a database's name, Unknown
  // otherwise.
  DBName DBResolve(int module, std::string_view name) const;

 private:
  Model& model_;
  Output& out_;
  // Names compared without regard to case (ASCII letters), as upper case compares them.
  std::unordered_map<std::string, DBName, NoCaseHash, NoCaseEqual> index_;
};

}  // namespace tarvx
