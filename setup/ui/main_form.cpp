/*
 * Runs the main window and everything started from it. The text fields hold what the user types;
 * PullFields copies them into the shared state before a configuration file is read or saved, and
 * PushFields copies the state back after a read. Edits set SetChanged, which makes opening a file,
 * running the converter and closing ask first. Running the converter only records its path in the
 * context and closes the form; the process is replaced after the user interface has ended.
 */
#include "ui/main_form.h"

#include <cstdlib>
#include <ctime>

#include "config_file.h"
#include "directories.h"
#include "command_line.h"
#include "launcher.h"
#include "ui/cd_form.h"
#include "ui/help_forms.h"
#include "ui/option_forms.h"

namespace tarvxset::ui {

using finalcut::FLineEdit;
using finalcut::FPoint;
using finalcut::FSize;

namespace {

const char* Env(const char* name) { return std::getenv(name); }

}  // namespace

MainForm::MainForm(finalcut::FWidget* parent, AppContext& ctx) : finalcut::FDialog{parent}, ctx_{ctx} {
  setText("Tarvex Setup");
  setGeometry(FPoint{1, 1}, FSize{80, 22});

  curdir_.setGeometry(At(0, 3), FSize{75, 1});
  curdir_.action = [this] { ChangeDir(); };
  label2_.setGeometry(At(1, 2), FSize{24, 1});
  label3_.setGeometry(At(2, 3), FSize{24, 1});
  label4_.setGeometry(At(6, 3), FSize{24, 1});
  label5_.setGeometry(At(10, 3), FSize{24, 1});
  label6_.setGeometry(At(14, 3), FSize{24, 1});
  label13_.setGeometry(At(6, 29), FSize{7, 1});
  label1_.setGeometry(At(1, 46), FSize{24, 1});
  label7_.setGeometry(At(6, 47), FSize{24, 1});
  label8_.setGeometry(At(10, 47), FSize{24, 1});
  label9_.setGeometry(At(14, 47), FSize{24, 1});

  // A text field is one row here; it sits on the middle row of the three-row cell that a
  // framed field takes, so that the labels keep their places above the fields.
  struct Place {
    FLineEdit* edit;
    int row, col, width, topic;
  };
  // Each row gives the field's cell, its width and its help topic. source_ has row 3 and is placed
  // on row 4, two rows below its label on row 2.
  const Place places[] = {
      {&config_, 2, 46, 25, 1},   {&source_, 3, 2, 27, 3},    {&outdir_, 7, 2, 27, 4},
      {&extension_, 7, 29, 7, 13}, {&dbdir_, 11, 2, 27, 5},   {&externs_, 15, 2, 27, 6},
      {&pubfile_, 7, 46, 27, 7},  {&incfile_, 11, 46, 27, 27}, {&mainmod_, 15, 46, 27, 28},
  };
  for (const Place& p : places) {
    p.edit->setGeometry(At(p.row + 1, p.col), FSize{static_cast<size_t>(p.width), 1});
    p.edit->unsetShadow();
    // Every field but the configuration file's name is part of the set.
    Track(*p.edit, p.topic, p.edit != &config_);
  }

  readmnu_.addCallback("clicked", [this] { OpenConfig(); });
  savemnu_.addCallback("clicked", [this] { SaveConfig(); });
  // The form exists only during this call, as exec returns when it is closed; whatever is to last
  // has to go into ctx_.
  controlmnu_.addCallback("clicked", [this] {
    SubstitutionForm form{this, ctx_};
    form.exec();
  });
  laymnu_.addCallback("clicked", [this] {
    LayoutForm form{this, ctx_};
    form.exec();
  });
  exitmnu_.addCallback("clicked", [this] { close(); });
  indexmnu_.addCallback("clicked", [this] {
    IntroForm form{this, ctx_};
    form.exec();
  });
  lookmnu_.addCallback("clicked", [this] {
    // Comes before ShowHelp, which takes the topic by value and would miss a later update.
    topics_.Refresh(ctx_.state.HelpTopic);
    ShowHelp(this, ctx_, ctx_.state.HelpTopic);
  });
  cdmnu_.addCallback("clicked", [this] { ChangeDir(); });
  runmnu_.addCallback("clicked", [this] { RunConverter(); });

  // Start-up: the default file name, the current directory; the set is unchanged.
  filling_ = true;
  config_.setText("tarvx.cfg");
  filling_ = false;
  ShowCurrentDir();
  ctx_.state.SetChanged = false;
  // The configuration file field has the focus first.
  config_.setFocus();
  // The same topic as config_ has in the table above, so that F1 pressed at once explains the
  // focused field.
  ctx_.state.HelpTopic = 1;
}

// Registers the help topic of every field, but watches for edits only where `marks_change` is set.
// The callback tests filling_ when it runs, not when it is attached, so PushFields can set the
// fields without marking the set as changed.
void MainForm::Track(FLineEdit& edit, int topic, bool marks_change) {
  topics_.Add(edit, topic, ctx_.state.HelpTopic);
  if (marks_change)
    edit.addCallback("changed", [this] {
      if (!filling_) ctx_.state.SetChanged = true;
    });
}

void MainForm::onShow(finalcut::FShowEvent* ev) {
  finalcut::FDialog::onShow(ev);
  // The start-up message needs the running event loop, so it waits for the first tick.
  if (!started_) {
    started_ = true;
    addTimer(50);
  }
}

void MainForm::onTimer(finalcut::FTimerEvent*) {
  // A timer repeats until it is deleted. It goes before the message is shown, since ticks arriving
  // while the message is open would bring up more of them.
  delOwnTimers();
  const char* tarvx = Env("TARVX");
  // An empty value counts as unset, as it does in ConverterPath.
  if (tarvx == nullptr || *tarvx == '\0')
    ShowMessage(this, "Tarvex",
                "The environment variable 'TARVX' is not set, please refer to 'Environment' "
                "on the help menu",
                false);
}

void MainForm::onClose(finalcut::FCloseEvent* ev) {
  // leaving_ is tested first, so that a close from RunConverter, which has already asked, does not
  // ask again. An answer other than 1 ignores the event and keeps the form open.
  if (!leaving_ && ctx_.state.SetChanged &&
      ShowMessage(this, "Tarvex ", "Do you want to abandon any changes ? ", true) != 1) {
    ev->ignore();
    return;
  }
  finalcut::FDialog::onClose(ev);
}

// Has to cover the same fields as PushFields: one missing here would be overwritten with an old
// value at the next push.
void MainForm::PullFields() {
  ProjectFields& f = ctx_.state.fields;
  f.config = Str(config_.getText());
  f.source = Str(source_.getText());
  f.outdir = Str(outdir_.getText());
  f.dbdir = Str(dbdir_.getText());
  f.externs = Str(externs_.getText());
  f.extension = Str(extension_.getText());
  f.pubfile = Str(pubfile_.getText());
  f.incfile = Str(incfile_.getText());
  f.mainmod = Str(mainmod_.getText());
}

void MainForm::PushFields() {
  const ProjectFields& f = ctx_.state.fields;
  filling_ = true;
  config_.setText(Fs(f.config));
  source_.setText(Fs(f.source));
  outdir_.setText(Fs(f.outdir));
  dbdir_.setText(Fs(f.dbdir));
  externs_.setText(Fs(f.externs));
  extension_.setText(Fs(f.extension));
  pubfile_.setText(Fs(f.pubfile));
  incfile_.setText(Fs(f.incfile));
  mainmod_.setText(Fs(f.mainmod));
  filling_ = false;
  redraw();
}

void MainForm::ShowCurrentDir() {
  curdir_.setText(Fs(CurrentDirectoryLine(CurrentDirectory())));
  curdir_.redraw();
}

void MainForm::OpenConfig() {
  if (ctx_.state.SetChanged &&
      ShowMessage(this, "Tarvex", "Do you want to abandon the changes ?", true) != 1)
    return;
  // Needed even when the read fails, because PushFields runs either way and would otherwise put
  // old values over what the user has typed. The name is then copied, so that the message shows
  // the file asked for whatever the read does to the state.
  PullFields();
  const std::string name = ctx_.state.fields.config;
  const bool ok = ReadConfigFile(name, ctx_.state);
  PushFields();
  if (ok)
    ShowMessage(this, "Tarvex", "File " + name + " has been read.", false);
  else
    ShowMessage(this, "Tarvex", "Can't open file " + name, false);
}

void MainForm::SaveConfig() {
  // Pulled before the question, which shows the file name as it stands in the field now.
  PullFields();
  const std::string name = ctx_.state.fields.config;
  if (ShowMessage(this, "Tarvex - confirm save", "Save this set in '" + name + "' ?", true) != 1)
    return;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  if (!WriteConfigFile(name, ctx_.state, local))
    ShowMessage(this, "TARVEX", "Error with output file", true);
}

void MainForm::RunConverter() {
  if (ctx_.state.SetChanged &&
      ShowMessage(this, "Tarvex", "The set has changed since the last save", true) != 1)
    return;
  const std::string program = ConverterPath(Env("TARVX"), ExecutableDir());
  // The result serves only as a test. With the bare name "tarvx" found in /usr/bin, run_program
  // still becomes "tarvx", and ExecConverter searches the PATH again.
  if (ResolveProgram(program, Env("PATH")).empty()) {
    ShowMessage(this, "Tarvex", "Can't find Tarvx - Please check environment variable 'TARVX'",
                false);
    return;
  }
  // Both values are set before close(), whose handler reads leaving_. RunSetupUi returns
  // run_program once the form is gone; on the early returns above it is left as it was, so a later
  // plain exit starts nothing.
  ctx_.run_program = program;
  leaving_ = true;
  close();
}

void MainForm::ChangeDir() {
  {
    // The block destroys the form before the directory line is renewed. The line is renewed
    // however the form was closed, since a choice there has already taken effect.
    ChangeDirForm form{this};
    form.exec();
  }
  ShowCurrentDir();
}

}  // namespace tarvxset::ui
