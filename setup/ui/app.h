// The setup program's user interface as a whole.
#pragma once

#include <string>
#include <vector>

namespace tarvxset::ui {

// Runs the forms until the user leaves. `toolkit_args` is the argument vector handed to
// the toolkit (the program's name and display options only). Returns the converter to
// start in the program's place, or "" when the user chose E&xit.
std::string RunSetupUi(const std::vector<std::string>& toolkit_args, const std::string& exe_dir);

}  // namespace tarvxset::ui
