// The main form "Tarvex Setup": the project's directories and files, and the menu bar
// that reads and writes the configuration file, opens the other forms and runs the
// converter.
#pragma once

#include <final/final.h>

#include "ui/app_context.h"
#include "ui/widgets.h"

namespace tarvxset::ui {

class MainForm : public finalcut::FDialog {
 public:
  MainForm(finalcut::FWidget* parent, AppContext& ctx);

  void onShow(finalcut::FShowEvent* ev) override;
  void onTimer(finalcut::FTimerEvent* ev) override;
  void onClose(finalcut::FCloseEvent* ev) override;

 private:
  void PullFields();        // the text fields into the shared state
  void PushFields();        // the shared state into the text fields
  void ShowCurrentDir();
  void OpenConfig();
  void SaveConfig();
  void RunConverter();
  void ChangeDir();
  void Track(finalcut::FLineEdit& edit, int topic, bool marks_change);

  AppContext& ctx_;
  TopicMap topics_;
  bool filling_ = false;   // the program itself is setting the fields
  bool started_ = false;
  bool leaving_ = false;   // closing to run the converter: no question asked

  finalcut::FMenuBar menubar_{this};
  finalcut::FMenuItem readmnu_{"&Open", &menubar_};
  finalcut::FMenuItem savemnu_{"&Save", &menubar_};
  finalcut::FMenuItem controlmnu_{"&Controls", &menubar_};
  finalcut::FMenuItem laymnu_{"&Layout", &menubar_};
  finalcut::FMenuItem exitmnu_{"E&xit", &menubar_};
  finalcut::FMenu helpmnu_{"&Help", &menubar_};
  finalcut::FMenuItem indexmnu_{"&Using Help", &helpmnu_};
  finalcut::FMenuItem lookmnu_{finalcut::FKey::F1, "&Help", &helpmnu_};
  finalcut::FMenuItem cdmnu_{"Change_&Dir", &menubar_};
  finalcut::FMenuItem runmnu_{"&Run_TVX", &menubar_};

  ClickLabel curdir_{this};
  finalcut::FLabel label2_{"Directories and files", this};
  finalcut::FLabel label3_{"Source program directory", this};
  finalcut::FLabel label4_{"Output program directory", this};
  finalcut::FLabel label5_{"Database file directory", this};
  finalcut::FLabel label6_{"Externals file (input)", this};
  finalcut::FLabel label13_{".ext", this};
  finalcut::FLabel label1_{"Configuration file", this};
  finalcut::FLabel label7_{"Publics file (input)", this};
  finalcut::FLabel label8_{"Include filename", this};
  finalcut::FLabel label9_{"Main module", this};
  // Declared in tab order, which is the order in which the focus moves.
  finalcut::FLineEdit config_{this};
  finalcut::FLineEdit source_{this};
  finalcut::FLineEdit outdir_{this};
  finalcut::FLineEdit extension_{this};
  finalcut::FLineEdit dbdir_{this};
  finalcut::FLineEdit externs_{this};
  finalcut::FLineEdit pubfile_{this};
  finalcut::FLineEdit incfile_{this};
  finalcut::FLineEdit mainmod_{this};
};

}  // namespace tarvxset::ui
