// The one way out of a fatal error: cfail throws, the run's top level catches, writes the
// messages (error channel, report file, totals) and ends with the class as exit status.
#pragma once

#include <stdexcept>
#include <string>

namespace tarvx {

// The classes of cfail; the number of a class is the run's exit status (except Internal's,
// see kInternalErrorStatus) and picks its text in the message.
enum class FailClass : int {
  Internal = 0,    // an internal inconsistency
  InputFile = 1,   // a file to be read cannot be opened
  Space = 2,       // memory exhausted or a table full
  OutputFile = 3,  // the report file or an output module cannot be created
};

struct FatalError : std::runtime_error {
  FatalError(FailClass errnum_, std::string text_, std::string hint_ = {})
      : std::runtime_error(text_), errnum(errnum_), text(std::move(text_)), hint(std::move(hint_)) {}
  FailClass errnum;
  std::string text;
  std::string hint;  // a line of advice for the error channel after the message ("" for none)
};

[[noreturn]] inline void cfail(FailClass errnum, std::string errstring) {
  throw FatalError(errnum, std::move(errstring));
}

}  // namespace tarvx
