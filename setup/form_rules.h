// The rules of the two option forms, apart from their widgets.
//
// The substitution control form ties its switches together: without "Create Clipper5
// code ?" there is no final pass, so the switches that only steer that pass are disabled;
// the parameter warning level is offered only while parameter passing is chosen as well.
// Each form is filled from the settings when it opens and stores back only through OK.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "settings.h"

namespace tarvxset {

inline constexpr std::array<std::string_view, 4> kWarnLevels{"20", "30", "40", "50"};
inline constexpr std::array<std::string_view, 3> kGetListScopes{"LOCAL", "STATIC", "PUBLIC"};
inline constexpr std::array<std::string_view, 3> kCaseChoices{"UPPER", "LOWER", "LEAVE"};
inline constexpr std::array<std::string_view, 8> kMaxLineChoices{"70", "72",  "74",  "76",
                                                                 "78", "80", "100", "120"};
// " 1" to " 8": each number after one leading blank.
std::vector<std::string> TabStopChoices();

// The values shown by the substitution control form.
struct SubFormValues {
  bool dopubs = false;
  bool implicit = false;
  bool param = false;
  bool headers = false;
  bool macros = false;
  bool falias = false;
  std::string warncmbo;
  std::string getlistcmb;
};

// What the form shows of its dependent controls.
struct SubFormView {
  bool dependents_enabled;  // falias, param, macros, headers, getlistcmb
  bool warn_shown;          // warncmbo (shown and enabled) and warnlab
  bool operator==(const SubFormView&) const = default;
};

// The same rule serves the form's loading and the clicks on its two governing boxes.
SubFormView SubFormRules(bool dopubs, bool param);

SubFormValues LoadSubForm(const Settings& s);
// OK of the substitution control form: every value is stored and the set marked changed.
void StoreSubForm(const SubFormValues& v, SetupState& state);

struct LayoutValues {
  std::string keycase;
  std::string othercase;
  std::string tabstop;
  std::string maxline;
  bool operator==(const LayoutValues&) const = default;
};

LayoutValues LoadLayoutForm(const Settings& s);
// OK of the layout form: texts stored as displayed (a tab width keeps its leading blank);
// the set is marked changed when a text differs from what the form was filled with.
void StoreLayoutForm(const LayoutValues& v, SetupState& state);

}  // namespace tarvxset
