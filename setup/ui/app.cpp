#include "ui/app.h"

#include <final/final.h>

#include "ui/app_context.h"
#include "ui/main_form.h"

namespace tarvxset::ui {

std::string RunSetupUi(const std::vector<std::string>& toolkit_args, const std::string& exe_dir) {
  std::vector<std::string> storage = toolkit_args;
  std::vector<char*> argv;
  for (std::string& a : storage) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(storage.size());

  AppContext ctx;
  ctx.exe_dir = exe_dir;
  {
    // The application object restores the terminal when it is destroyed, before the
    // converter is started.
    finalcut::FApplication app{argc, argv.data()};
    MainForm form{&app, ctx};
    finalcut::FWidget::setMainWidget(&form);
    form.show();
    app.exec();
  }
  return ctx.run_program;
}

}  // namespace tarvxset::ui
