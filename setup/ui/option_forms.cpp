/*
 * Builds two modal dialogs that edit the settings held in ctx_.state. Each constructor places its
 * controls, ties the input fields to help topics, fills the combo boxes, loads the stored values
 * and only then connects the callbacks. Edited values stay in the widgets until OK runs Store,
 * which gathers them into a values struct, hands that to the form rules and closes the dialog. The
 * substitution form also works out again which controls are usable when either of two checkboxes
 * toggles.
 */
#include "ui/option_forms.h"

#include "form_rules.h"

namespace tarvxset::ui {

using finalcut::FPoint;
using finalcut::FSize;

namespace {

// Appends the items in list order and clears nothing first, so each combo box is filled once. Fs
// makes its own string from each item, so a list returned by a call need not outlive this one.
template <typename List>
void Fill(finalcut::FComboBox& combo, const List& items) {
  for (const auto& item : items) combo.insert(Fs(item));
}

void SetupDialog(finalcut::FDialog& d, const char* caption, FPoint pos, FSize size) {
  d.setText(caption);
  d.setModal();
  d.setGeometry(pos, size);
}

}  // namespace

SubstitutionForm::SubstitutionForm(finalcut::FWidget* parent, AppContext& ctx)
    : finalcut::FDialog{parent}, ctx_{ctx} {
  SetupDialog(*this, "Tarvex Substitution Control", FPoint{20, 1}, FSize{48, 21});
  // The form's menu line holds one item; it and F1 give help on the focused control.
  helpmnu_.setGeometry(At(0, 0), FSize{10, 1});
  helpmnu_.action = [this] {
    // Refresh may change HelpTopic, so it has to run before the topic is passed on.
    topics_.Refresh(ctx_.state.HelpTopic);
    ShowHelp(this, ctx_, ctx_.state.HelpTopic);
  };
  helpmnu_.addAccelerator(finalcut::FKey::F1);

  dopubs_.setGeometry(At(1, 2), FSize{29, 1});
  implicit_.setGeometry(At(3, 2), FSize{29, 1});
  param_.setGeometry(At(5, 2), FSize{24, 1});
  warnlab_.setGeometry(At(7, 2), FSize{19, 1});
  // The label beside it covers columns 2 to 20 (19 wide from column 2), so the box starts at 21.
  // At turns row 7, column 21 into the point (22, 8).
  warncmbo_.setGeometry(At(7, 21), FSize{12, 1});
  headers_.setGeometry(At(9, 2), FSize{26, 1});
  macros_.setGeometry(At(11, 2), FSize{22, 1});
  falias_.setGeometry(At(13, 2), FSize{28, 1});
  label1_.setGeometry(At(15, 2), FSize{22, 1});
  getlistcmb_.setGeometry(At(16, 2), FSize{13, 1});
  // A button is one row: it takes the middle row of its three-row cell.
  savebut_.setGeometry(At(16, 34), FSize{10, 1});

  const struct {
    finalcut::FWidget* w;
    int topic;
  } topics[] = {{&dopubs_, 17}, {&macros_, 18},   {&headers_, 16}, {&implicit_, 15},
                {&param_, 8},   {&falias_, 24},   {&warncmbo_, 25}, {&getlistcmb_, 29}};
  // Add keeps a reference to HelpTopic in its focus callbacks, so ctx_.state must outlive the
  // form. The OK button has no topic: moving to it leaves the last field's topic in place.
  for (const auto& t : topics) topics_.Add(*t.w, t.topic, ctx_.state.HelpTopic);

  // Filling the form from the settings.
  Fill(warncmbo_, kWarnLevels);
  const SubFormValues v = LoadSubForm(ctx_.state.settings);
  dopubs_.setChecked(v.dopubs);
  falias_.setChecked(v.falias);
  param_.setChecked(v.param);
  macros_.setChecked(v.macros);
  headers_.setChecked(v.headers);
  implicit_.setChecked(v.implicit);
  warncmbo_.setText(Fs(v.warncmbo));
  Fill(getlistcmb_, kGetListScopes);
  getlistcmb_.setText(Fs(v.getlistcmb));
  // The toggle callbacks are not connected yet, so the rules are applied once by hand to match the
  // loaded values.
  ApplyRules();

  // Connected after loading, so that filling the form cannot set SetChanged.
  dopubs_.addCallback("toggled", [this] {
    ctx_.state.SetChanged = true;
    ApplyRules();
  });
  param_.addCallback("toggled", [this] { ApplyRules(); });
  savebut_.addCallback("clicked", [this] { Store(); });
  dopubs_.setFocus();
  // The topic of dopubs_ in the table above, set directly so that it does not depend on a focus
  // event.
  ctx_.state.HelpTopic = 17;
}

void SubstitutionForm::ApplyRules() {
  const SubFormView view = SubFormRules(dopubs_.isChecked(), param_.isChecked());
  // implicit_ is left out and stays usable whatever the rules say. The casts give the braced list
  // a single element type.
  for (finalcut::FWidget* w :
       {static_cast<finalcut::FWidget*>(&falias_), static_cast<finalcut::FWidget*>(&param_),
        static_cast<finalcut::FWidget*>(&macros_), static_cast<finalcut::FWidget*>(&headers_),
        static_cast<finalcut::FWidget*>(&getlistcmb_)})
    w->setEnable(view.dependents_enabled);
  warncmbo_.setEnable(view.warn_shown);
  if (view.warn_shown) {
    warncmbo_.show();
    warnlab_.show();
  } else {
    warncmbo_.hide();
    warnlab_.hide();
  }
  redraw();
}

// Reads every control, including disabled or hidden ones, so switching dopubs_ off does not by
// itself clear the values that depend on it.
void SubstitutionForm::Store() {
  SubFormValues v;
  v.dopubs = dopubs_.isChecked();
  v.implicit = implicit_.isChecked();
  v.param = param_.isChecked();
  v.headers = headers_.isChecked();
  v.macros = macros_.isChecked();
  v.falias = falias_.isChecked();
  v.warncmbo = Str(warncmbo_.getText());
  v.getlistcmb = Str(getlistcmb_.getText());
  StoreSubForm(v, ctx_.state);
  close();
}

LayoutForm::LayoutForm(finalcut::FWidget* parent, AppContext& ctx)
    : finalcut::FDialog{parent}, ctx_{ctx} {
  SetupDialog(*this, "Tarvex Layout options", FPoint{24, 2}, FSize{28, 19});
  helpmnu_.setGeometry(At(0, 0), FSize{10, 1});
  helpmnu_.action = [this] {
    topics_.Refresh(ctx_.state.HelpTopic);
    ShowHelp(this, ctx_, ctx_.state.HelpTopic);
  };
  helpmnu_.addAccelerator(finalcut::FKey::F1);

  label9_.setGeometry(At(1, 4), FSize{18, 1});
  keycase_.setGeometry(At(2, 4), FSize{14, 1});
  label10_.setGeometry(At(4, 4), FSize{21, 1});
  othercase_.setGeometry(At(5, 4), FSize{14, 1});
  label11_.setGeometry(At(7, 4), FSize{21, 1});
  tabstop_.setGeometry(At(8, 4), FSize{14, 1});
  label8_.setGeometry(At(10, 4), FSize{21, 1});
  maxline_.setGeometry(At(11, 4), FSize{14, 1});
  okbut_.setGeometry(At(14, 14), FSize{10, 1});

  const struct {
    finalcut::FWidget* w;
    int topic;
  } topics[] = {{&keycase_, 9}, {&othercase_, 10}, {&tabstop_, 11}, {&maxline_, 19}};
  for (const auto& t : topics) topics_.Add(*t.w, t.topic, ctx_.state.HelpTopic);

  Fill(keycase_, kCaseChoices);
  Fill(othercase_, kCaseChoices);
  Fill(maxline_, kMaxLineChoices);
  Fill(tabstop_, TabStopChoices());
  // Loaded after the choices are in, so the stored text is the last one set in each field.
  const LayoutValues v = LoadLayoutForm(ctx_.state.settings);
  tabstop_.setText(Fs(v.tabstop));
  othercase_.setText(Fs(v.othercase));
  keycase_.setText(Fs(v.keycase));
  maxline_.setText(Fs(v.maxline));

  okbut_.addCallback("clicked", [this] { Store(); });
  keycase_.setFocus();
  ctx_.state.HelpTopic = 9;
}

// Runs only from the OK button; closing the form another way leaves the stored layout values as
// they were.
void LayoutForm::Store() {
  LayoutValues v;
  v.keycase = Str(keycase_.getText());
  v.othercase = Str(othercase_.getText());
  v.tabstop = Str(tabstop_.getText());
  v.maxline = Str(maxline_.getText());
  StoreLayoutForm(v, ctx_.state);
  close();
}

}  // namespace tarvxset::ui
