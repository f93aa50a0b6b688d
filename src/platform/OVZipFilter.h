#pragma once
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace Orvo {

// Which entry names a zip operation takes. A filter is a list of regular expressions (ECMAScript
// syntax) separated by ";"; one that begins with "-" excludes. A name is taken when it matches
// somewhere at least one including expression (or there is none) and no excluding one. Names
// use forward slashes. An empty filter takes everything.
class OVZipFilter {
 public:
  // Throws std::invalid_argument naming the expression that does not compile.
  explicit OVZipFilter(std::string_view filter = {});
  bool Matches(const std::string& name) const;

 private:
  std::vector<std::regex> include_;
  std::vector<std::regex> exclude_;
};

}  // namespace Orvo
