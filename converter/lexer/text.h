// ASCII-only case helpers used for every comparison of names and keywords.
// Bytes 128-255 are never changed.
#pragma once

#include <string>
#include <string_view>

namespace tarvx {

inline char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
inline char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

inline std::string Upper(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = UpperAscii(c);
  return r;
}

// Bytes that differ must be the two cases of one ASCII letter (they differ in bit 0x20
// alone, and the upper-case one is a letter); equal bytes cost one comparison.
inline bool EqualsNoCase(std::string_view a, std::string_view b) {
  const size_t n = a.size();
  if (n != b.size()) return false;
  const char* p = a.data();
  const char* q = b.data();
  for (size_t i = 0; i < n; ++i) {
    const unsigned x = static_cast<unsigned char>(p[i]);
    const unsigned y = static_cast<unsigned char>(q[i]);
    if (x == y) continue;
    if ((x ^ y) != 0x20u) return false;
    const unsigned upper = x & 0xDFu;
    if (upper < 'A' || upper > 'Z') return false;
  }
  return true;
}

// True when `s` begins with `prefix`, compared without regard to case.
inline bool StartsNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && EqualsNoCase(s.substr(0, prefix.size()), prefix);
}

inline bool IsAsciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// Whether `s` holds the byte `c`. Most words are a few bytes long, and for them a loop is
// cheaper than the call of memchr that find() makes; a long word still goes to memchr.
inline bool HoldsByte(std::string_view s, char c) {
  if (s.size() > 16) return s.find(c) != std::string_view::npos;
  for (char b : s)
    if (b == c) return true;
  return false;
}

// Hashing and equality of names without regard to case (ASCII letters folded), for hash
// tables whose look-ups take a view and need no upper-case copy.
struct NoCaseHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const {
    size_t h = 14695981039346656037ull;  // FNV-1a over the upper-cased bytes
    for (char c : s) h = (h ^ static_cast<unsigned char>(UpperAscii(c))) * 1099511628211ull;
    return h;
  }
};
struct NoCaseEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return EqualsNoCase(a, b); }
};

}  // namespace tarvx
