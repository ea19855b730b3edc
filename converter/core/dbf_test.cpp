// The database schema reader on headers built here byte by byte.
#include "core/dbf.h"

#include <gtest/gtest.h>

#include "core/fatal.h"
#include "core/model.h"
#include "core/channels.h"
#include "core/test_support.h"

namespace tarvx {
namespace {

// A dBASE III header: the version byte, 31 further header bytes, one 32-byte descriptor
// per field (name zero-padded to 11 bytes, type 'C', length 10), then the 0x0D end byte.
std::string Header(unsigned char version, const std::vector<std::string>& fields, bool terminated = true) {
  std::string h(32, '\0');
  h[0] = static_cast<char>(version);
  h[1] = 94;  // date of last update
  h[2] = 6;
  h[3] = 6;
  for (const std::string& f : fields) {
    std::string d(32, '\0');
    // Exactly as many bytes are replaced as are put in, so the descriptor stays 32 bytes long. A
    // shorter name keeps zeros behind it; one of 11 bytes or more fills the field and has no zero
    // to end it.
    d.replace(0, f.size() < 11 ? f.size() : 11, f.substr(0, 11));
    // Type and length are there for a lifelike header; RegisterDBase looks only at the 11 bytes of
    // the name.
    d[11] = 'C';
    d[16] = 10;
    h += d;
  }
  if (terminated) h += '\x0d';
  return h;
}

// The field names in the order they are stored, joined by commas, so that one comparison checks
// names, order and number.
std::string Keys(const DataBase& db) {
  std::string s;
  for (const VarNode* v : db.Keys) s += (s.empty() ? "" : ",") + v->name;
  return s;
}

// The order of the members matters: the output is built on the two strings, and the reader keeps
// references to the model and the output, so each must come after what it uses. Every test gets a
// fresh set.
class Schemas : public ::testing::Test {
 protected:
  std::string console, error;
  Output out{Channel(&console), Channel(&error)};
  Model model;
  SchemaReader reader{model, out};
};

// DBResolve ignores its module argument, so -1 serves throughout. Names are compared whole, though
// without regard to case: "Customer" is found, "CUST" is not.
TEST_F(Schemas, ValidHeadersOfBothVersions) {
  // Taken first because only the growth is checked: three names of 4 bytes and two of 11 make 3 *
  // 42 + 2 * 49 = 224.
  const int32_t mem0 = model.TotMem;
  reader.RegisterDBase(Header(3, {"NAME", "CITY"}), "CUSTOMER.DBF");
  reader.RegisterDBase(Header(131, {"MEMO", "ELEVENCHARS", "TWELVECHARSX"}), "NOTES.DBF");
  ASSERT_EQ(model.DataBasep, 2);
  EXPECT_EQ(model.DataBases[0].name, "CUSTOMER");
  EXPECT_EQ(Keys(model.DataBases[0]), "NAME,CITY");
  EXPECT_EQ(Keys(model.DataBases[1]), "MEMO,ELEVENCHARS,TWELVECHARS") << "a name fills at most 11 bytes";
  EXPECT_EQ(console, "\nReading Database file 'CUSTOMER.DBF'\nReading Database file 'NOTES.DBF'");
  EXPECT_EQ(model.TotVars, 5);
  // Each field: its length plus 38 bytes (record, name buffer, empty dimension).
  EXPECT_EQ(model.TotMem - mem0, (4 + 38) + (4 + 38) + (4 + 38) + (11 + 38) + (11 + 38));
  EXPECT_EQ(reader.DBResolve(-1, "name"), DBName::Field);
  EXPECT_EQ(reader.DBResolve(-1, "Customer"), DBName::Database);
  EXPECT_EQ(reader.DBResolve(-1, "CUST"), DBName::Unknown);
  EXPECT_EQ(reader.DBResolve(-1, "notes"), DBName::Database);
}

// Only 3 and 131 are accepted. A refused header returns before the table or the index is touched,
// so neither the file name nor its field can be resolved afterwards.
TEST_F(Schemas, OtherVersionBytesAreNotDatabases) {
  for (unsigned char version : {0x30, 0x8B, 0x00, 0xF5}) {
    // The string collects everything written, so without this the second round would also see the
    // first one's text.
    console.clear();
    reader.RegisterDBase(Header(version, {"NAME"}), "FOX.DBF");
    EXPECT_EQ(console, "\nReading Database file 'FOX.DBF'\nNot a DBF file") << int{version};
  }
  // An empty file must be refused before its version byte is read.
  reader.RegisterDBase("", "EMPTY.DBF");
  EXPECT_EQ(model.DataBasep, 0);
  EXPECT_EQ(reader.DBResolve(-1, "FOX"), DBName::Unknown);
  EXPECT_EQ(reader.DBResolve(-1, "NAME"), DBName::Unknown);
  // A name without a dot is kept whole.
  reader.RegisterDBase(Header(3, {"A"}), "NEXT");
  ASSERT_EQ(model.DataBasep, 1);
  EXPECT_EQ(model.DataBases[0].name, "NEXT") << "the slot goes to the next file, alone";
  EXPECT_EQ(Keys(model.DataBases[0]), "A");
}

// A short file is no error: the loop ends where the bytes do, and the last name is whatever is
// left of it. Cut at 32 + 32 + 5 = 69 bytes, five bytes of the second name remain and give
// "CDEFG". The single version byte still registers a database, one without fields.
TEST_F(Schemas, TruncatedHeadersKeepTheFieldsReadSoFar) {
  struct Case {
    std::string bytes;
    const char* keys;
  } cases[] = {
      {Header(3, {}, true).substr(0, 1), ""},                               // version byte only
      {Header(3, {"AB", "CD"}, false), "AB,CD"},                            // no end byte
      {Header(3, {"AB", "CD"}, false).substr(0, 32 + 32 + 3), "AB,CD"},     // cut in the second name field
      {Header(3, {"AB", "CDEFGHIJ"}, false).substr(0, 32 + 32 + 5), "AB,CDEFG"},
      {Header(3, {"AB"}, false).substr(0, 32 + 20), "AB"},                  // cut after the name
      {Header(3, {"AB", "AB", "ab"}), "AB"},                                // names once, case aside
  };
  // Every case has its own model, so its database is always number 0.
  for (const Case& c : cases) {
    Model m;
    std::string con;
    Output o{Channel(&con), Channel(&error)};
    SchemaReader r(m, o);
    r.RegisterDBase(c.bytes, "T.DBF");
    ASSERT_EQ(m.DataBasep, 1) << c.keys;
    EXPECT_EQ(Keys(m.DataBases[0]), c.keys) << "header of " << c.bytes.size() << " bytes";
  }
}

// The reader stops after 200 descriptors although the end byte has not come yet: F0 to F199 are
// kept, F200 to F204 are not read.
TEST_F(Schemas, AtMostTwoHundredDescriptors) {
  std::vector<std::string> fields;
  for (int k = 0; k < 205; ++k) fields.push_back("F" + std::to_string(k));
  reader.RegisterDBase(Header(3, fields), "WIDE.DBF");
  ASSERT_EQ(model.DataBases[0].Keys.size(), 200u);
  EXPECT_EQ(model.DataBases[0].Keys[199]->name, "F199");
  EXPECT_EQ(reader.DBResolve(-1, "F200"), DBName::Unknown);
  EXPECT_EQ(reader.DBResolve(-1, "f199"), DBName::Field);
}

// The index keeps the first answer stored for a name, and a database's fields go in before its own
// name. A.DBF stores CITY and NAME as fields and A as a database; the later database CITY and the
// later field A then change nothing.
TEST_F(Schemas, FirstDatabaseAnswersAndAFieldBeatsALaterName) {
  reader.RegisterDBase(Header(3, {"CITY", "NAME"}), "A.DBF");
  reader.RegisterDBase(Header(3, {"NAME"}), "CITY.DBF");  // named like a field of A
  reader.RegisterDBase(Header(3, {"A"}), "B.DBF");        // a field named like database A
  EXPECT_EQ(reader.DBResolve(-1, "city"), DBName::Field);
  EXPECT_EQ(reader.DBResolve(-1, "NAME"), DBName::Field);
  EXPECT_EQ(reader.DBResolve(-1, "a"), DBName::Database) << "database A comes before B's field A";
  EXPECT_EQ(reader.DBResolve(-1, "b"), DBName::Database);
}

// 298 databases and LAST make 299, which still pass. The next one raises the count to 300, and the
// check that follows the count throws.
TEST_F(Schemas, TheThreeHundredthDatabaseIsFatal) {
  for (int k = 0; k < 298; ++k) reader.RegisterDBase(Header(3, {}), "D" + std::to_string(k) + ".DBF");
  reader.RegisterDBase(Header(3, {}), "LAST.DBF");
  EXPECT_EQ(model.DataBasep, 299);
  try {
    reader.RegisterDBase(Header(3, {}), "ONEMORE.DBF");
    // Reached only if nothing was thrown; it fails the test and leaves it at once.
    FAIL() << "no fatal error";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.errnum, FailClass::Space);
    EXPECT_EQ(e.text, "Too many databases");
  }
}

// The first part goes through a whole converter run, the second calls the reader directly.
TEST(SchemaFiles, DirectoryOfDatabasesAndAnUnreadableOne) {
  testing::TempDir d;
  d.Write("TARVX.CFG", "DATABASEDIR=db\n");
  d.Write("db/cust.dbf", Header(3, {"CNAME"}));
  d.Write("db/Fox.DBF", Header(0x30, {"X"}));
  testing::RunResult r = testing::RunConverter(d, {"-d"});
  EXPECT_EQ(r.status, 0);
  // The refused Fox.DBF does not stop the run: cust.dbf is still read after it.
  EXPECT_NE(r.console.find("\nReading Database file 'Fox.DBF'\nNot a DBF file\nReading Database file 'cust.dbf'"),
            std::string::npos)
      << r.console;
  EXPECT_NE(r.console.find("\nDataBase : cust\n\nField names: \n   CNAME  Vtype=0 class=0 type=0 uo=1 mod=0"),
            std::string::npos)
      << r.console;
  // A database file that cannot be opened ends the run with its path as configured.
  Model m;
  std::string con, err;
  Output o{Channel(&con), Channel(&err)};
  SchemaReader reader(m, o);
  try {
    // The two directories differ on purpose: the file is looked for under the temporary one, while
    // the message must show "db" as configured.
    reader.aRegisterDBase("db", d / "db", "GONE.DBF");
    FAIL() << "no fatal error";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.errnum, FailClass::InputFile);
    EXPECT_EQ(e.text, "db/GONE.DBF");
  }
}

}  // namespace
}  // namespace tarvx
