/*
 * Moves the whole process to another directory. Choosing a drive or a directory calls chdir at
 * once; path_ is then read back from the system, and the label and the list are rebuilt from it.
 * There is no step that undoes a choice: OK only closes the form, and the caller finds the result
 * in the process's current directory.
 */
#include "ui/cd_form.h"

#include <unistd.h>

#include "directories.h"

namespace tarvxset::ui {

using finalcut::FPoint;
using finalcut::FSize;

ChangeDirForm::ChangeDirForm(finalcut::FWidget* parent) : finalcut::FDialog{parent} {
  setText("Change directory");
  setModal();
  setGeometry(FPoint{19, 2}, FSize{48, 17});
  curdrv_.setGeometry(At(1, 2), FSize{29, 1});
  drive1_.setGeometry(At(2, 2), FSize{33, 1});
  curdir_.setGeometry(At(4, 2), FSize{43, 1});
  dir1_.setGeometry(At(5, 1), FSize{34, 9});
  okbut_.setGeometry(At(12, 37), FSize{8, 1});

  path_ = CurrentDirectory();
  drives_ = MountPoints();
  const std::string drive = MountPointOf(path_, drives_);
  drive1_.unsetEditable();
  for (const std::string& d : drives_) drive1_.insert(Fs(d));
  // Items of the combo box count from 1 and the vector from 0, so drives_[0] is item 1.
  for (size_t i = 0; i < drives_.size(); ++i)
    if (drives_[i] == drive) drive1_.setCurrentItem(i + 1);
  curdir_.setText(Fs(DirLabel(true, path_)));
  curdrv_.setText(Fs(DriveLabel(true, drive)));
  FillDirList();

  // The callbacks are attached after the lists are filled and the drive is selected, so that this
  // preparation cannot run DriveChosen and change the directory.
  drive1_.addCallback("row-changed", [this] { DriveChosen(); });
  dir1_.addCallback("clicked", [this] { DirChosen(); });
  okbut_.addCallback("clicked", [this] { close(); });
  dir1_.setFocus();
}

void ChangeDirForm::FillDirList() {
  dir1_.clear();
  for (const std::string& e : DirEntries(path_)) dir1_.insert(Fs(e));
  dir1_.redraw();
}

void ChangeDirForm::DriveChosen() {
  const std::string drive = Str(drive1_.getText());
  curdrv_.setText(Fs(DriveLabel(false, drive)));
  if (chdir(drive.c_str()) == 0) path_ = CurrentDirectory();
  curdir_.setText(Fs(DirLabel(false, path_)));
  FillDirList();
  redraw();
}

void ChangeDirForm::DirChosen() {
  const size_t item = dir1_.currentItem();
  // Item 0 means that no entry is selected; the upper bound keeps getItem within the list.
  if (item == 0 || item > dir1_.getCount()) return;
  const std::string entry = Str(dir1_.getItem(item).getText());
  const std::string target = ChosenDir(path_, entry);
  // A directory that cannot be entered leaves the current one in force.
  if (chdir(target.c_str()) == 0) path_ = CurrentDirectory();
  curdir_.setText(Fs(DirLabel(false, path_)));
  FillDirList();
  redraw();
}

}  // namespace tarvxset::ui
