// What the forms of one run of the setup program share.
#pragma once

#include <final/final.h>

#include <string>

#include "settings.h"

namespace tarvxset::ui {

struct AppContext {
  SetupState state;
  std::string exe_dir;      // where the program is installed; help is also looked for there
  std::string run_program;  // set when the converter is to replace the program at its end
  bool help_open = false;   // the help form is showing; F1 does not open a second one
};

// Shows the help form for a topic, or the message that the help file is missing.
void ShowHelp(finalcut::FWidget* parent, AppContext& ctx, int topic);

}  // namespace tarvxset::ui
