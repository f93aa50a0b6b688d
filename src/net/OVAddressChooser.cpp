/*
 * Provides two address choosers behind one interface: one asks the system resolver, the other
 * answers without a lookup. Choose on the resolving one can block while getaddrinfo waits for name
 * servers.
 */
#include "net/OVAddressChooser.h"

#include <netdb.h>
#include <sys/socket.h>

namespace Orvo {
namespace {

class ResolvingChooser final : public OVAddressChooser {
 public:
  Answer Choose(const std::string& host, const std::string& port) override {
    addrinfo hints{};
    // Asks for both families in one lookup, since the choice depends on which are present.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // An unresolvable host stays IPv4: the connect step reports the failure with its reason.
    if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) return {};
    bool v4 = false;
    bool v6 = false;
    // The whole list is scanned because its order does not matter here: one IPv4 entry anywhere
    // rules out IPv6.
    for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
      v4 = v4 || a->ai_family == AF_INET;
      v6 = v6 || a->ai_family == AF_INET6;
    }
    freeaddrinfo(found);
    return {std::string(), (v6 && !v4) ? Family::IPv6 : Family::IPv4};
  }
};

class Ipv4Chooser final : public OVAddressChooser {
 public:
  Answer Choose(const std::string& host, const std::string& /*port*/) override {
    return {host, Family::IPv4};
  }
};

}  // namespace

std::shared_ptr<OVAddressChooser> OVAddressChooser::Resolving() {
  return std::make_shared<ResolvingChooser>();
}

std::shared_ptr<OVAddressChooser> OVAddressChooser::Ipv4Only() {
  return std::make_shared<Ipv4Chooser>();
}

}  // namespace Orvo
