// The help form "Tarvex - Help" and the introduction form.
#pragma once

#include <final/final.h>

#include <string>

#include "ui/app_context.h"
#include "ui/widgets.h"

namespace tarvxset::ui {

// Shows the text of a single topic. The constructor does all the filling, so the text must be
// loaded before the form is made, as ShowHelp does.
class HelpForm : public finalcut::FDialog {
 public:
  HelpForm(finalcut::FWidget* parent, int topic, const std::string& text);

 private:
  finalcut::FButton continue_{"Continue", this};
  finalcut::FLabel label1_{this};
  finalcut::FLabel label2_{"Explanation :", this};
  finalcut::FTextView text1_{this};
};

// A fixed page of text whose three menu buttons open topics 20, 21 and 22 over it through
// ShowHelp.
class IntroForm : public finalcut::FDialog {
 public:
  IntroForm(finalcut::FWidget* parent, AppContext& ctx);

 private:
  // A reference, so that ShowHelp sets help_open in the context shared by all forms; the context
  // must outlive this form.
  AppContext& ctx_;
  finalcut::FButton continue_{"Continue", this};
  finalcut::FLabel hlpmnu_{"Help Menu ->", this};
  MenuButton opmnu_{"Operations", this};
  MenuButton envmnu_{"Environment", this};
  MenuButton repmnu_{"Reports", this};
  // The constructor pairs labels_[i] with places[i], so the order here decides where each line
  // appears, and a new line needs a larger array, table and loop bound.
  finalcut::FLabel labels_[10]{
      finalcut::FLabel{"Welcome to Tarvex project setup", this},
      finalcut::FLabel{"This program lets you set up a project configuration file.", this},
      finalcut::FLabel{"Use any filename to back up the configuration, but ensure", this},
      finalcut::FLabel{"that a file called 'tarvx.cfg' has been saved in the", this},
      finalcut::FLabel{"working directory. You can run Tarvex directly by ", this},
      finalcut::FLabel{"selecting the 'Run TVX' menu.", this},
      finalcut::FLabel{"MORE HELP", this},
      finalcut::FLabel{"The F1 ( Function key 1 ) key is HOT and gives help", this},
      finalcut::FLabel{"for the field with the focus. ", this},
      finalcut::FLabel{"", this},
  };
};

}  // namespace tarvxset::ui
