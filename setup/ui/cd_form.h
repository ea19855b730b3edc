// The change-directory form: a list of drives (here the mount points) and a directory
// list; each choice makes the chosen directory the current one at once.
#pragma once

#include <final/final.h>

#include <string>
#include <vector>

#include "ui/widgets.h"

namespace tarvxset::ui {

class ChangeDirForm : public finalcut::FDialog {
 public:
  explicit ChangeDirForm(finalcut::FWidget* parent);

 private:
  void FillDirList();
  void DriveChosen();
  void DirChosen();

  std::vector<std::string> drives_;
  std::string path_;  // the path of the directory list
  finalcut::FComboBox drive1_{this};
  finalcut::FListBox dir1_{this};
  finalcut::FButton okbut_{"OK", this};
  finalcut::FLabel curdrv_{this};
  finalcut::FLabel curdir_{this};
};

}  // namespace tarvxset::ui
