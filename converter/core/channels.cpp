#include "core/channels.h"

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstring>

namespace tarvx {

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

// The text of one formatted message, collected on the stack and handed to the string in
// one append (or a few, for a long text): most messages are short, and every append to a
// std::string is a call of its own.
class TextBuffer {
 public:
  explicit TextBuffer(std::string& out) : out_(out) {}
  TextBuffer(const TextBuffer&) = delete;
  TextBuffer& operator=(const TextBuffer&) = delete;

  void Put(char c) {
    if (n_ == sizeof buf_) Spill();
    buf_[n_++] = c;
  }
  void Put(const char* s, size_t len) {
    if (len > sizeof buf_ - n_) {
      Spill();
      if (len > sizeof buf_) {
        out_.append(s, len);
        return;
      }
    }
    std::memcpy(buf_ + n_, s, len);
    n_ += len;
  }
  void Pad(size_t len) {
    while (len > 0) {
      if (n_ == sizeof buf_) Spill();
      const size_t k = std::min(len, sizeof buf_ - n_);
      std::memset(buf_ + n_, ' ', k);
      n_ += k;
      len -= k;
    }
  }
  // A field of `width` characters at least, padded on the right when `left`.
  void Field(const char* s, size_t len, bool left, size_t width) {
    if (!left && len < width) Pad(width - len);
    Put(s, len);
    if (left && len < width) Pad(width - len);
  }
  void Spill() {
    out_.append(buf_, n_);
    n_ = 0;
  }

 private:
  std::string& out_;
  size_t n_ = 0;
  char buf_[256];
};

// The decimal text of v, at the end of buf.
std::string_view IntText(char (&buf)[16], int v) {
  char* e = buf + sizeof buf;
  char* p = e;
  unsigned int u = v < 0 ? 0u - static_cast<unsigned int>(v) : static_cast<unsigned int>(v);
  do {
    *--p = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  if (v < 0) *--p = '-';
  return std::string_view(p, static_cast<size_t>(e - p));
}

// The conversions the messages use: %s, %d, %c and %% with an optional "-" and a width,
// appended in one pass over the format. False, with `out` as it was, at the first other
// conversion (the caller then has vsnprintf do the whole format).
bool AppendSimple(std::string& out, const char* fmt, va_list ap) {
  const size_t at = out.size();
  TextBuffer text(out);
  for (const char* p = fmt;;) {
    const char* q = strchrnul(p, '%');
    if (q != p) text.Put(p, static_cast<size_t>(q - p));
    if (*q == '\0') break;
    p = q + 1;
    if (*p == '%') {
      text.Put('%');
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
    const char conv = *p++;
    if (conv == 's') {
      const char* s = va_arg(ap, const char*);
      if (!s) s = "(null)";
      text.Field(s, std::strlen(s), left, width);
    } else if (conv == 'd') {
      char buf[16];
      const std::string_view digits = IntText(buf, va_arg(ap, int));
      text.Field(digits.data(), digits.size(), left, width);
    } else if (conv == 'c') {
      const char c = static_cast<char>(va_arg(ap, int));
      text.Field(&c, 1, left, width);
    } else {
      text.Spill();
      out.resize(at);
      return false;
    }
  }
  text.Spill();
  return true;
}

thread_local std::string fmtbuf;

}  // namespace

void AppendFormatV(std::string& out, const char* fmt, va_list ap) {
  va_list args;
  va_copy(args, ap);
  const bool done = AppendSimple(out, fmt, args);
  va_end(args);
  if (done) return;
  const size_t at = out.size();
  char small[512];
  va_list copy;
  va_copy(copy, ap);
  const int n = std::vsnprintf(small, sizeof small, fmt, copy);
  va_end(copy);
  if (n < 0) return;
  if (static_cast<size_t>(n) < sizeof small) {
    out.append(small, static_cast<size_t>(n));
  } else {
    // A long text (a whole source line in a warning) is written whole.
    out.resize(at + static_cast<size_t>(n) + 1);
    std::vsnprintf(out.data() + at, static_cast<size_t>(n) + 1, fmt, ap);
    out.resize(at + static_cast<size_t>(n));
  }
}

Output::~Output() {
  Spill();
  CloseLog();
}

void Output::outstd(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  fmtbuf.clear();
  AppendFormatV(fmtbuf, fmt, ap);
  va_end(ap);
  PutStd(fmtbuf);
}

void Output::PutStd(std::initializer_list<std::string_view> pieces) {
  if (con_.IsFile()) {
    size_t n = 0;
    for (std::string_view p : pieces) n += p.size();
    if (con_used_ + n <= kConsoleBlock) {
      char* at = ConsoleBlock() + con_used_;
      for (std::string_view p : pieces) {
        if (!p.empty()) std::memcpy(at, p.data(), p.size());
        at += p.size();
      }
      con_used_ += n;
      return;
    }
    for (std::string_view p : pieces) PutStd(p);
    return;
  }
  fmtbuf.clear();
  for (std::string_view p : pieces) fmtbuf.append(p);
  con_.Write(fmtbuf);
}

void Output::outlog(const char* fmt, ...) {
  if (!LogOpen()) return;
  va_list ap;
  va_start(ap, fmt);
  fmtbuf.clear();
  AppendFormatV(fmtbuf, fmt, ap);
  va_end(ap);
  PutLog(fmtbuf);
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
  if (log_sink_)
    log_sink_->append(s);
  else if (log_)
    std::fwrite(s.data(), 1, s.size(), log_);
}

bool Output::OpenLog(const std::string& path) {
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
  Spill();  // to the file's own buffer: no system call
  if (last_flush_ns_ != 0 && now - last_flush_ns_ < kInterval) return;
  last_flush_ns_ = now;
  con_.Flush();
  if (log_) std::fflush(log_);
}

void Output::FlushAll() {
  Spill();
  con_.Flush();
  err_.Flush();
  if (log_) std::fflush(log_);
}

std::string BaseName(std::string_view path) {
  size_t pos = path.find_last_of('/');
  return std::string(pos == std::string_view::npos ? path : path.substr(pos + 1));
}

}  // namespace tarvx
