// Text scans shared by the util files behind KrvUtil.h: a character test
// over a tail of a text, and the non-empty pieces between separators.
#ifndef KRV_TEXT_SCAN_H
#define KRV_TEXT_SCAN_H

#include <cstddef>
#include <string>
#include <vector>

namespace krv_text {

inline bool all_Of(const std::string& text, size_t from, bool (*pred)(char)) {
  for (size_t i = from; i < text.size(); ++i)
    if (!pred(text[i])) return false;
  return true;
}

// The non-empty pieces between separators, into a list the caller keeps
// (split_Str returns a fresh one).
inline void split_Into(const std::string& text, char sep, std::vector<std::string>& pieces) {
  pieces.clear();
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(sep, start);
    if (end == std::string::npos) end = text.size();
    if (end > start) pieces.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

}  // namespace krv_text

#endif
