// The settings that the setup program holds while it runs, shared by all of its forms.
//
// The directories and file names of a project live in `ProjectFields`, which mirrors the
// text fields of the main form; the UI copies the fields in before and out after every
// operation that reads or writes them, so the logic here never needs a terminal.
// Everything starts empty, off or 0, as on a fresh start of the program.
#pragma once

#include <string>

namespace tarvxset {

// The text fields of the main form.
struct ProjectFields {
  std::string config;     // name of the configuration file
  std::string source;     // SOURCEDIR
  std::string outdir;     // TARGETDIR
  std::string dbdir;      // DATABASEDIR
  std::string externs;    // EXTERNFILE
  std::string extension;  // TARGETEXT
  std::string pubfile;    // PUBLICFILE
  std::string incfile;    // INCFILENAME
  std::string mainmod;    // MAINMODULE

  bool operator==(const ProjectFields&) const = default;
};

// The settings edited on the option forms.
struct Settings {
  std::string KeyCaseText;    // KEYCASE
  std::string WordCaseText;   // WORDCASE
  std::string TabWidthText;   // TABWIDTH
  std::string MaxLineText;    // MAXLINELEN
  std::string ParamWarnText;  // PARAMWARN
  std::string GetListsText;   // GETLISTS
  bool ReplacePublicsOn = false;  // REPLACEPUBLICS
  bool ForceAliasOn = false;      // FORCEALIAS
  bool FlagMacrosOn = false;      // FLAGMACROS
  bool HeadersOn = false;         // HEADERS
  bool TreeArgsOn = false;        // TREEARGS
  bool ImplicitLocalsOn = false;  // IMPLICITLOCALS

  bool operator==(const Settings&) const = default;
};

struct SetupState {
  ProjectFields fields;
  Settings settings;
  bool SetChanged = false;  // set by every edit, cleared by a successful read or save
  int HelpTopic = 0;        // topic of the field that last received the focus
};

// True when an edit of the field changes the project, which every field but the
// configuration file's own name does.
bool MarksChange(const std::string ProjectFields::* field);

// The project fields whose edits set SetChanged.
bool ChangedFieldsDiffer(const ProjectFields& before, const ProjectFields& after);

}  // namespace tarvxset
