/*
 * Compiles the filter once into two lists and tests each name against both; an exclusion wins over
 * an inclusion.
 */
#include "platform/OVZipFilter.h"

#include <algorithm>
#include <stdexcept>

namespace Orvo {

OVZipFilter::OVZipFilter(std::string_view filter) {
  size_t start = 0;
  while (start <= filter.size()) {
    // After the last ";" find gives npos, which min turns into the text's end; start then passes
    // the end and the loop stops.
    const size_t stop = std::min(filter.find(';', start), filter.size());
    std::string_view part = filter.substr(start, stop - start);
    start = stop + 1;
    if (part.empty()) continue;
    const bool excluding = part.front() == '-';
    if (excluding) part.remove_prefix(1);
    // A lone "-" is dropped too, since an empty expression would match every name.
    if (part.empty()) continue;
    try {
      (excluding ? exclude_ : include_).emplace_back(std::string(part), std::regex::ECMAScript);
    } catch (const std::regex_error& e) {
      throw std::invalid_argument("bad zip file filter \"" + std::string(part) + "\": " + e.what());
    }
  }
}

bool OVZipFilter::Matches(const std::string& name) const {
  const auto found = [&name](const std::regex& r) { return std::regex_search(name, r); };
  if (!include_.empty() && std::none_of(include_.begin(), include_.end(), found)) return false;
  return std::none_of(exclude_.begin(), exclude_.end(), found);
}

}  // namespace Orvo
