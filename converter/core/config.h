// Reading TARVX.CFG: one KEY=VALUE setting per line, "#" comments, 27 keys tried in a
// fixed order by the beginning of the line, defaults filled in after the last line.
#pragma once

#include <string>
#include <string_view>

#include "core/settings.h"

namespace tarvx {

class Output;

// The value of a configuration line: the first run of characters after the first "="
// without blanks or control characters, or, when that run opens with a double quote that
// is closed on the line, everything between the quotes. A line without "=" has the empty
// value.
std::string EqWord(std::string_view line);

// Reads the configuration text `text` into `s`, warning about unknown lines on `out`
// (report first, then console), and fills the defaults of empty directories and extension.
void ApplyConfig(std::string_view text, Settings& s, Output& out);

// Finds TARVX.CFG in `workdir` (without regard to case) and applies it; a missing or
// unreadable file is fatal error class 1 "Configuration file".
void ReadConfig(const std::string& workdir, Settings& s, Output& out);

}  // namespace tarvx
