/*
 * Checks the rules of the two option forms without any widgets. The enabling rule is tried on its
 * full truth table, and both forms are taken through load, edit and store on plain settings
 * structs. The two stores treat the changed mark differently: the substitution form sets it on
 * every store, the layout form only when a text differs from the settings.
 */
#include "form_rules.h"

#include <gtest/gtest.h>

namespace tarvxset {
namespace {

TEST(SubFormRules, DependentsFollowFinalPassAndWarnLevelNeedsBoth) {
  const struct {
    bool dopubs, param;
    SubFormView want;
  } cases[] = {
      {false, false, {false, false}},
      {false, true, {false, false}},  // no final pass: the warning level stays hidden
      {true, false, {true, false}},
      {true, true, {true, true}},
  };
  // The two switches have four combinations and all are listed, so a change to the rule shows up
  // as a failing row.
  for (const auto& c : cases) {
    const SubFormView got = SubFormRules(c.dopubs, c.param);
    EXPECT_EQ(got, c.want) << "dopubs=" << c.dopubs << " param=" << c.param
                           << " -> enabled=" << got.dependents_enabled
                           << " warn=" << got.warn_shown;
  }
}

}  // namespace
}  // namespace tarvxset

namespace tarvxset {
namespace {

TEST(SubForm, LoadShowsTheSettingsAndOkStoresThemAndMarksTheSet) {
  Settings s;
  s.ReplacePublicsOn = true;
  s.ImplicitLocalsOn = true;
  s.ParamWarnText = "30";
  s.GetListsText = "LOCAL";
  SubFormValues v = LoadSubForm(s);
  EXPECT_TRUE(v.dopubs && v.implicit);
  EXPECT_FALSE(v.param || v.headers || v.macros || v.falias);
  EXPECT_EQ(v.warncmbo, "30");
  EXPECT_EQ(v.getlistcmb, "LOCAL");

  // Every value is changed from what was loaded, so a field that StoreSubForm failed to copy would
  // keep its old value and break the comparison below.
  v.dopubs = false;
  v.param = v.headers = v.macros = v.falias = true;
  v.implicit = false;
  v.warncmbo = "50";
  v.getlistcmb = "STATIC";
  SetupState state;
  state.settings = s;
  StoreSubForm(v, state);
  // Starting from a copy of `s` makes the comparison cover the whole struct: a setting outside the
  // form that changed by mistake would fail too.
  Settings want = s;
  want.ReplacePublicsOn = false;
  want.TreeArgsOn = want.HeadersOn = want.FlagMacrosOn = want.ForceAliasOn = true;
  want.ImplicitLocalsOn = false;
  want.ParamWarnText = "50";
  want.GetListsText = "STATIC";
  EXPECT_EQ(state.settings, want);
  EXPECT_TRUE(state.SetChanged);
}

TEST(LayoutForm, ListsHoldTheChoices) {
  EXPECT_EQ(TabStopChoices(),
            (std::vector<std::string>{" 1", " 2", " 3", " 4", " 5", " 6", " 7", " 8"}));
  EXPECT_EQ(kMaxLineChoices.front(), "70");
  EXPECT_EQ(kMaxLineChoices.back(), "120");
}

TEST(LayoutForm, OkStoresTextsAsShownAndMarksOnlyRealChanges) {
  // A fresh start confirmed without a choice stores four empty texts and changes nothing.
  SetupState fresh;
  // The values equal the settings they were just loaded from, so the comparison made before
  // storing leaves the mark clear.
  StoreLayoutForm(LoadLayoutForm(fresh.settings), fresh);
  EXPECT_EQ(fresh.settings, Settings{});
  EXPECT_FALSE(fresh.SetChanged);

  // A tab width picked from the list keeps its blank until the file is written.
  SetupState s;
  LayoutValues v = LoadLayoutForm(s.settings);
  // Index 2 is the third choice, " 3", since the list starts at 1.
  v.tabstop = TabStopChoices()[2];
  v.keycase = "UPPER";
  StoreLayoutForm(v, s);
  EXPECT_EQ(s.settings.TabWidthText, " 3");
  EXPECT_EQ(s.settings.KeyCaseText, "UPPER");
  EXPECT_EQ(s.settings.WordCaseText, "");
  EXPECT_TRUE(s.SetChanged);
}

}  // namespace
}  // namespace tarvxset
