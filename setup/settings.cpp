#include "settings.h"

namespace tarvxset {

bool MarksChange(const std::string ProjectFields::* field) { return field != &ProjectFields::config; }

bool ChangedFieldsDiffer(const ProjectFields& before, const ProjectFields& after) {
  // The configuration file name is the only field that is not part of the set.
  ProjectFields a = before, b = after;
  a.config.clear();
  b.config.clear();
  return !(a == b);
}

}  // namespace tarvxset
