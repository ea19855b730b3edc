/*
 * Formats printf-style messages and sends them to the console, the error channel or the log file.
 * outstd, outerr and outlog build their text in the shared fmtbuf through AppendFormatV, which
 * renders the simple conversions itself and leaves other formats to vsnprintf. Flush limits how
 * often the console and the log are flushed, while FlushAll does so at once.
 */
#include "core/output.h"

#include <chrono>
#include <cstdarg>

namespace tarvx {

// A string sink takes precedence over a file; with neither, the text is dropped.
void Channel::Write(std::string_view s) {
  if (sink_) {
    sink_->append(s);
  } else if (file_) {
    std::fwrite(s.data(), 1, s.size(), file_);
  }
}

void Channel::Flush() {
  if (file_) std::fflush(file_);
}

namespace {

// The conversions the messages use: %s, %d, %c and %% with an optional "-" and a width.
// Anything else goes to vsnprintf.
bool SimpleFormat(const char* fmt) {
  for (const char* p = fmt; *p; ++p) {
    if (*p != '%') continue;
    ++p;
    if (*p == '%') continue;
    if (*p == '-') ++p;
    while (*p >= '0' && *p <= '9') ++p;
    // "%-8s" passes, "%5.2f" stops at the dot. A format ending inside a conversion also fails
    // here, on its terminator, so the loop never steps past the end.
    if (*p != 's' && *p != 'd' && *p != 'c') return false;
  }
  return true;
}

void Pad(std::string& out, size_t n) { out.append(n, ' '); }

// The width is a minimum: "ab" in width 5 gets three blanks before it, or after it when left is
// set, and a longer text is written whole.
void AppendField(std::string& out, std::string_view text, bool left, size_t width) {
  if (!left && text.size() < width) Pad(out, width - text.size());
  out.append(text);
  if (left && text.size() < width) Pad(out, width - text.size());
}

// Digits are written backwards from the end of buf, so the view points into buf and is valid only
// as long as it.
std::string_view IntText(char (&buf)[16], int v) {
  char* e = buf + sizeof buf;
  char* p = e;
  // Negating in unsigned arithmetic keeps the lowest int defined: -2147483648 gives 2147483648.
  unsigned int u = v < 0 ? 0u - static_cast<unsigned int>(v) : static_cast<unsigned int>(v);
  // The body runs once even for 0, which gives "0".
  do {
    *--p = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  if (v < 0) *--p = '-';
  return std::string_view(p, static_cast<size_t>(e - p));
}

// Cleared but not released between messages, so its capacity is reused; each thread has its own.
thread_local std::string fmtbuf;

}  // namespace

void AppendFormatV(std::string& out, const char* fmt, va_list ap) {
  if (!SimpleFormat(fmt)) {
    const size_t at = out.size();
    char small[512];
    va_list copy;
    // The first vsnprintf uses up the copy, which leaves ap unread for the second call.
    va_copy(copy, ap);
    const int n = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    if (n < 0) return;
    // n leaves out the terminating null, so 511 characters still fit in small and 512 do not.
    if (static_cast<size_t>(n) < sizeof small) {
      out.append(small, static_cast<size_t>(n));
    } else {
      // A long text (a whole source line in a warning) is written whole.
      out.resize(at + static_cast<size_t>(n) + 1);
      std::vsnprintf(out.data() + at, static_cast<size_t>(n) + 1, fmt, ap);
      // Cuts off the extra byte that vsnprintf needed for its null.
      out.resize(at + static_cast<size_t>(n));
    }
    return;
  }
  for (const char* p = fmt; *p;) {
    if (*p != '%') {
      const char* q = p;
      while (*q && *q != '%') ++q;
      out.append(p, static_cast<size_t>(q - p));
      p = q;
      continue;
    }
    ++p;
    if (*p == '%') {
      out += '%';
      ++p;
      continue;
    }
    bool left = false;
    if (*p == '-') {
      left = true;
      ++p;
    }
    size_t width = 0;
    while (*p >= '0' && *p <= '9') width = width * 10 + static_cast<size_t>(*p++ - '0');
    // SimpleFormat has let through only s, d and c here, so the last branch below can take c for
    // granted.
    const char conv = *p++;
    if (conv == 's') {
      const char* text = va_arg(ap, const char*);
      AppendField(out, text ? std::string_view(text) : std::string_view("(null)"), left, width);
    } else if (conv == 'd') {
      char buf[16];
      AppendField(out, IntText(buf, va_arg(ap, int)), left, width);
    } else {
      const char c = static_cast<char>(va_arg(ap, int));
      AppendField(out, std::string_view(&c, 1), left, width);
    }
  }
}

Output::~Output() { CloseLog(); }

void Output::outstd(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  fmtbuf.clear();
  AppendFormatV(fmtbuf, fmt, ap);
  va_end(ap);
  con_.Write(fmtbuf);
}

void Output::outlog(const char* fmt, ...) {
  // Without an open log, nothing is formatted.
  if (!log_) return;
  va_list ap;
  va_start(ap, fmt);
  fmtbuf.clear();
  AppendFormatV(fmtbuf, fmt, ap);
  va_end(ap);
  std::fwrite(fmtbuf.data(), 1, fmtbuf.size(), log_);
}

void Output::outerr(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  fmtbuf.clear();
  AppendFormatV(fmtbuf, fmt, ap);
  va_end(ap);
  err_.Write(fmtbuf);
}

void Output::PutLog(std::string_view s) {
  if (log_) std::fwrite(s.data(), 1, s.size(), log_);
}

bool Output::OpenLog(const std::string& path) {
  // An earlier log is closed first; if the open fails, log_ is null and later log text is
  // discarded.
  CloseLog();
  log_ = std::fopen(path.c_str(), "wb");
  return log_ != nullptr;
}

void Output::CloseLog() {
  if (log_) std::fclose(log_);
  log_ = nullptr;
}

void Output::Flush() {
  // 40 ms: a progress dot still appears at once to the eye, and a run that calls Flush
  // every few lines does not pay a system call each time.
  constexpr int64_t kInterval = 40'000'000;
  const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                          std::chrono::steady_clock::now().time_since_epoch())
                          .count();
  err_.Flush();
  // The error channel is flushed before this check and so is never held back. After a flush, a
  // call 30 ms later returns here and one 45 ms later goes on; zero marks that no flush has
  // happened yet.
  if (last_flush_ns_ != 0 && now - last_flush_ns_ < kInterval) return;
  last_flush_ns_ = now;
  con_.Flush();
  if (log_) std::fflush(log_);
}

void Output::FlushAll() {
  con_.Flush();
  err_.Flush();
  if (log_) std::fflush(log_);
}

std::string BaseName(std::string_view path) {
  size_t pos = path.find_last_of('/');
  // "a/b.prg" gives "b.prg", a path without a slash comes back whole, and one ending in a slash
  // gives an empty name.
  return std::string(pos == std::string_view::npos ? path : path.substr(pos + 1));
}

}  // namespace tarvx
