#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvo::devserver {

// Scripted replies: what the server does when a client connects and when a packet arrives.
//
//   # comment
//   connect <actions>        when a client connects
//   on <code> <actions>      for each packet with this code (decimal or 0x hex)
//   on * <actions>           for any other packet
//   actions, separated by ';':
//     echo                   the packet back, same code and body
//     reply <code> <body> [split=<bytes>] [gap=<ms>] [token=<t>] [length=<n>] [cut=<bytes>]
//     raw <hex>              bytes written as they are, not enciphered
//     close                  close the connection
//   body: text:<word>, hex:<digits>, fill:<count>:<hex byte>, same (the received body), empty
//
// split writes the enciphered packet in pieces of that many bytes, gap waits between pieces,
// token and length replace the header fields (to play a faulty server), cut writes only the
// first bytes of the packet and then closes.
struct ReplyAction {
  enum class Kind { Echo, Reply, Raw, Close };
  Kind kind = Kind::Echo;
  uint16_t code = 0;
  enum class BodyKind { Bytes, Same } bodyKind = BodyKind::Bytes;
  std::vector<uint8_t> body;  // Reply: the body; Raw: the bytes
  int split = 0;
  int gapMs = 0;
  std::optional<uint16_t> token;
  std::optional<uint32_t> length;
  int cut = -1;
};

struct ReplyRule {
  enum class Trigger { Connect, Code, Any };
  Trigger trigger = Trigger::Any;
  uint16_t code = 0;
  std::vector<ReplyAction> actions;
};

class ReplyScript {
 public:
  // Throws std::invalid_argument naming the line and what is wrong.
  static ReplyScript Parse(const std::string& text);
  static ReplyScript Load(const std::string& path);

  // The actions for a connect, or for a packet of this code; null when no rule matches.
  const std::vector<ReplyAction>* OnConnect() const;
  const std::vector<ReplyAction>* OnPacket(uint16_t code) const;

  bool Empty() const { return rules_.empty(); }

 private:
  std::vector<ReplyRule> rules_;
};

// A number in decimal or with a 0x prefix; throws std::invalid_argument naming `what`.
uint64_t ParseNumber(const std::string& text, const std::string& what, uint64_t max);

}  // namespace orvo::devserver
