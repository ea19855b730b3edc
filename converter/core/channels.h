// The converter's three channels: the console (progress, warnings, dumps, totals), the
// report file (banner, column-formatted warnings, totals) and the error channel (fatal
// errors only). Every message carries its own line breaks; none is added here.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

namespace tarvx {

// One output destination: a FILE* or, for tests, a string that collects the text.
class Channel {
 public:
  Channel() = default;
  explicit Channel(std::FILE* f) : file_(f) {}
  explicit Channel(std::string* sink) : sink_(sink) {}
  void Write(std::string_view s);
  void Flush();
  bool IsOpen() const { return file_ || sink_; }
  bool IsFile() const { return file_ != nullptr; }

 private:
  std::FILE* file_ = nullptr;
  std::string* sink_ = nullptr;
};

class Output {
 public:
  Output(Channel console, Channel error) : con_(console), err_(error) {}
  ~Output();
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  void outstd(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  void outlog(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  void outerr(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  void PutStd(std::string_view s) {
    if (!con_.IsFile()) {
      con_.Write(s);
      return;
    }
    if (con_used_ + s.size() > kConsoleBlock) {
      Spill();
      if (s.size() > kConsoleBlock) {
        con_.Write(s);
        return;
      }
    }
    if (!s.empty()) std::memcpy(ConsoleBlock() + con_used_, s.data(), s.size());
    con_used_ += s.size();
  }
  // The pieces one after the other, as one console write (for the messages made by the
  // hundred thousand, which need no format).
  void PutStd(std::initializer_list<std::string_view> pieces);
  void PutLog(std::string_view s);

  // Opens the report file for writing (created or truncated); false when it cannot be.
  bool OpenLog(const std::string& path);
  bool LogOpen() const { return log_ != nullptr || log_sink_ != nullptr; }
  // From now on the report's text is collected in `sink` (a module written on another
  // thread, whose report lines the run's thread writes when it takes the module in).
  void CaptureLog(std::string* sink) { log_sink_ = sink; }
  void CloseLog();
  // Makes what was written so far visible (progress dots): the console and the report
  // are handed to the system at most every few hundredths of a second, so that calling
  // this often stays cheap. FlushAll hands everything over at once.
  void Flush();
  void FlushAll();
  // Hands the console text collected so far to the console's file at once, without
  // waiting for a block (a phase of the run begins: its first line goes out with it).
  void Spill() {
    if (con_used_ == 0) return;
    con_.Write(std::string_view(con_text_.get(), con_used_));
    con_used_ = 0;
  }

 private:
  // The console of a file is collected here and handed over a block at a time (the run
  // writes half a million lines to it); Flush and FlushAll hand over what there is.
  static constexpr size_t kConsoleBlock = 64 * 1024;
  char* ConsoleBlock() {
    if (!con_text_) con_text_ = std::make_unique<char[]>(kConsoleBlock);
    return con_text_.get();
  }
  Channel con_, err_;
  std::unique_ptr<char[]> con_text_;  // kConsoleBlock bytes, con_used_ of them in use
  size_t con_used_ = 0;
  std::FILE* log_ = nullptr;
  std::string* log_sink_ = nullptr;
  int64_t last_flush_ns_ = 0;  // steady clock at the last Flush that wrote
};

// Appends the text of a printf-style format to `out`; %s, %d and %c (with "-" and a
// width) are done here, other formats by vsnprintf. The text is never cut.
void AppendFormatV(std::string& out, const char* fmt, va_list ap);

// The part of `path` after its last directory separator.
std::string BaseName(std::string_view path);
// The module header's date text passes through unchanged.
inline std::string MakeDate(std::string_view text) { return std::string(text); }

}  // namespace tarvx
