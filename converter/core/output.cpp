#include "core/output.h"

#include <chrono>
#include <cstdarg>
#include <vector>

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

// Formats into a reusable buffer; long texts (a whole source line in a warning) grow it.
std::string_view Format(std::vector<char>& buf, const char* fmt, va_list ap) {
  if (buf.size() < 1024) buf.resize(1024);
  va_list copy;
  va_copy(copy, ap);
  int n = std::vsnprintf(buf.data(), buf.size(), fmt, copy);
  va_end(copy);
  if (n < 0) return {};
  if (static_cast<size_t>(n) >= buf.size()) {
    buf.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(buf.data(), buf.size(), fmt, ap);
  }
  return std::string_view(buf.data(), static_cast<size_t>(n));
}

thread_local std::vector<char> fmtbuf;

}  // namespace

Output::~Output() { CloseLog(); }

void Output::outstd(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  con_.Write(Format(fmtbuf, fmt, ap));
  va_end(ap);
}

void Output::outlog(const char* fmt, ...) {
  if (!log_) return;
  va_list ap;
  va_start(ap, fmt);
  std::string_view s = Format(fmtbuf, fmt, ap);
  std::fwrite(s.data(), 1, s.size(), log_);
  va_end(ap);
}

void Output::outerr(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  err_.Write(Format(fmtbuf, fmt, ap));
  va_end(ap);
}

void Output::PutLog(std::string_view s) {
  if (log_) std::fwrite(s.data(), 1, s.size(), log_);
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
  return std::string(pos == std::string_view::npos ? path : path.substr(pos + 1));
}

}  // namespace tarvx
