#include "form_rules.h"

namespace tarvxset {

std::vector<std::string> TabStopChoices() {
  std::vector<std::string> r;
  for (int i = 1; i <= 8; ++i) r.push_back(" " + std::to_string(i));
  return r;
}

SubFormView SubFormRules(bool dopubs, bool param) {
  // The warning level belongs to parameter passing, which is itself part of the final
  // pass: it is offered only when both are chosen, so that unticking "Create Clipper5
  // code ?" never leaves it shown beside a disabled "Parameter passing ?".
  return {dopubs, dopubs && param};
}

SubFormValues LoadSubForm(const Settings& s) {
  SubFormValues v;
  v.dopubs = s.ReplacePublicsOn;
  v.falias = s.ForceAliasOn;
  v.param = s.TreeArgsOn;
  v.macros = s.FlagMacrosOn;
  v.headers = s.HeadersOn;
  v.implicit = s.ImplicitLocalsOn;
  v.warncmbo = s.ParamWarnText;
  v.getlistcmb = s.GetListsText;
  return v;
}

void StoreSubForm(const SubFormValues& v, SetupState& state) {
  Settings& s = state.settings;
  s.ReplacePublicsOn = v.dopubs;
  s.GetListsText = v.getlistcmb;
  s.ImplicitLocalsOn = v.implicit;
  s.FlagMacrosOn = v.macros;
  s.TreeArgsOn = v.param;
  s.ForceAliasOn = v.falias;
  s.HeadersOn = v.headers;
  s.ParamWarnText = v.warncmbo;
  state.SetChanged = true;
}

LayoutValues LoadLayoutForm(const Settings& s) {
  return {s.KeyCaseText, s.WordCaseText, s.TabWidthText, s.MaxLineText};
}

void StoreLayoutForm(const LayoutValues& v, SetupState& state) {
  if (!(v == LoadLayoutForm(state.settings))) state.SetChanged = true;
  state.settings.TabWidthText = v.tabstop;
  state.settings.MaxLineText = v.maxline;
  state.settings.WordCaseText = v.othercase;
  state.settings.KeyCaseText = v.keycase;
}

}  // namespace tarvxset
