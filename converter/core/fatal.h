// The one way out of a fatal error: cfail throws, the run's top level catches, writes the
// messages (error channel, report file, totals) and ends with the class as exit status.
#pragma once

#include <stdexcept>
#include <string>

namespace tarvx {

// Error classes: 0 internal, 1 input file, 2 space, 3 output file.
struct FatalError : std::runtime_error {
  FatalError(int errnum_, std::string text_, std::string hint_ = {})
      : std::runtime_error(text_), errnum(errnum_), text(std::move(text_)), hint(std::move(hint_)) {}
  int errnum;
  std::string text;
  std::string hint;  // a line of advice for the error channel after the message ("" for none)
};

[[noreturn]] inline void cfail(int errnum, std::string errstring) {
  throw FatalError(errnum, std::move(errstring));
}

}  // namespace tarvx
