#include "core/dbf.h"

#include "core/fatal.h"
#include "core/files.h"
#include "core/model.h"
#include "core/channels.h"
#include "lexer/text.h"

namespace tarvx {

void SchemaReader::aRegisterDBase(const std::string& dir, const std::string& real_dir,
                                  const std::string& name) {
  std::string bytes;
  if (!ReadWholeFile(JoinPath(real_dir, name), bytes)) cfail(FailClass::InputFile, JoinPath(dir, name));
  RegisterDBase(bytes, name);
}

// Header: byte 0 the version (3, or 131 with memo), bytes 1-31 skipped, then 32-byte field
// descriptors whose first 11 bytes hold the zero-padded name, ended by a byte 13.
void SchemaReader::RegisterDBase(std::string_view bytes, const std::string& name) {
  out_.outstd("\nReading Database file '%s'", name.c_str());
  DataBase db;
  db.name = name.substr(0, name.find('.'));
  if (bytes.empty() || (static_cast<unsigned char>(bytes[0]) != 3 && static_cast<unsigned char>(bytes[0]) != 131)) {
    out_.outstd("\nNot a DBF file");
    return;
  }
  size_t pos = 32;  // past the version byte and the 31 skipped bytes
  for (int count = 0; count < 200 && pos < bytes.size() && bytes[pos] != 13; ++count) {
    std::string_view field = bytes.substr(pos, 11);  // shorter at the end of the file
    size_t zero = field.find('\0');
    model_.AddToVarList(field.substr(0, zero), db.Keys);
    pos += 32;
  }
  for (const VarNode* f : db.Keys) index_.emplace(Upper(f->name), DBName::Field);
  index_.emplace(Upper(db.name), DBName::Database);
  model_.DataBases.push_back(std::move(db));
  ++model_.DataBasep;
  if (model_.DataBasep >= kMaxDataBases) cfail(FailClass::Space, "Too many databases");
}

DBName SchemaReader::DBResolve(int, std::string_view name) const {
  // The index holds, for every name, the answer of the first database in table order
  // that knows it (its fields are tried before its name).
  auto it = index_.find(name);
  return it == index_.end() ? DBName::Unknown : it->second;
}

}  // namespace tarvx
