// The two option forms: "Tarvex Substitution Control" and "Tarvex Layout options".
// Each is filled from the shared settings when it opens and stores them back on OK.
#pragma once

#include <final/final.h>

#include "ui/app_context.h"
#include "ui/widgets.h"

namespace tarvxset::ui {

class SubstitutionForm : public finalcut::FDialog {
 public:
  SubstitutionForm(finalcut::FWidget* parent, AppContext& ctx);

 private:
  void ApplyRules();
  void Store();

  AppContext& ctx_;
  TopicMap topics_;
  // Declared in tab order.
  finalcut::FCheckBox dopubs_{"Create Clipper5 code ?", this};
  finalcut::FCheckBox implicit_{"Implicit declarations ?", this};
  finalcut::FCheckBox param_{"Parameter passing ?", this};
  finalcut::FCheckBox headers_{"Function call lists ?", this};
  finalcut::FCheckBox macros_{"Report macros ?", this};
  finalcut::FCheckBox falias_{"DB fieldname aliasing ?", this};
  finalcut::FComboBox warncmbo_{this};
  finalcut::FButton savebut_{"OK", this};
  finalcut::FComboBox getlistcmb_{this};
  finalcut::FLabel warnlab_{" -> Warning level", this};
  finalcut::FLabel label1_{"Scope of Getlists", this};
  MenuButton helpmnu_{"&Help F1", this};
};

class LayoutForm : public finalcut::FDialog {
 public:
  LayoutForm(finalcut::FWidget* parent, AppContext& ctx);

 private:
  void Store();

  AppContext& ctx_;
  TopicMap topics_;
  finalcut::FComboBox keycase_{this};
  finalcut::FComboBox othercase_{this};
  finalcut::FComboBox tabstop_{this};
  finalcut::FComboBox maxline_{this};
  finalcut::FButton okbut_{"OK", this};
  finalcut::FLabel label9_{"Case of keywords", this};
  finalcut::FLabel label10_{"Case of non-keywords", this};
  finalcut::FLabel label11_{"Tab stop width", this};
  finalcut::FLabel label8_{"Max line length", this};
  MenuButton helpmnu_{"&Help F1", this};
};

}  // namespace tarvxset::ui
