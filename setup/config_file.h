// The setup program's reader and writer of the project configuration file.
//
// The writer produces the 24 lines that the converter reads (comment header with the
// date, then one KEY=VALUE line per setting in a fixed order; a value with a blank inside is
// written in double quotes, and read back without them). The reader is deliberately
// stricter than the converter's: a line counts only when it begins exactly, with case,
// with one of the keys this program writes, so «sourcedir=x» or «  SOURCEDIR=x» are passed
// over here although the converter would accept the first.
#pragma once

#include <ctime>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "settings.h"

namespace tarvxset {

// «   a b» gives «a b»; only blanks are removed, tabs are kept.
std::string StripLeadingBlanks(std::string_view s);

// Applies one configuration line to the state; lines matching no key change nothing.
// Returns true when the line matched a key.
bool ApplyConfigLine(std::string_view line, SetupState& state);

// Applies every line of `in`; returns false when the stream fails other than by its end.
bool ApplyConfigStream(std::istream& in, SetupState& state);

// Reads the file named `path` into the state ("&Open"). On success SetChanged is cleared.
// On failure (the file cannot be opened or read) the values read so far stay, and
// SetChanged is set when one of the project fields was changed by the partial read.
bool ReadConfigFile(const std::string& path, SetupState& state);

// "# Date : mm-dd-yyyy  hh:mm:ss"
std::string DateLine(const std::tm& when);

// The 24 lines of the file, without line ends.
std::vector<std::string> ConfigFileLines(const SetupState& state, const std::tm& when);

// Writes the file named `path` ("&Save"), replacing an existing one only when the whole
// content has been written. On success SetChanged is cleared; on failure nothing changes
// and any earlier file of that name is left as it was.
bool WriteConfigFile(const std::string& path, SetupState& state, const std::tm& when);

}  // namespace tarvxset
