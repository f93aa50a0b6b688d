#pragma once
#include <memory>
#include <string>

namespace Orvo {

// Chooses the address family for the server host. Given the host text and the port as decimal
// text it answers a host text (empty: keep the given one) and a family.
class OVAddressChooser {
 public:
  enum class Family { IPv4, IPv6 };
  struct Answer {
    std::string host;
    Family family = Family::IPv4;
  };

  virtual ~OVAddressChooser() = default;
  virtual Answer Choose(const std::string& host, const std::string& port) = 0;

  // The desktop chooser: IPv6 when the host resolves to IPv6 addresses only, IPv4 otherwise;
  // the host text is kept.
  static std::shared_ptr<OVAddressChooser> Resolving();
  // What phones on IPv4 networks answer: the host unchanged, IPv4.
  static std::shared_ptr<OVAddressChooser> Ipv4Only();
};

}  // namespace Orvo
