/*
 * Turns the command line into settings for the server and the load mode, and holds the usage text.
 * ParseOptions walks the arguments once; host and port go to both modes, while the wire settings
 * gather in the server's half and are copied to the load half after the walk. Loading the script
 * and checking the load settings also wait until then, so the order of the options doesn't matter.
 * Bad arguments are reported by throwing std::invalid_argument.
 */
#include "Options.h"

#include <sstream>
#include <stdexcept>

namespace orvo::devserver {

// The defaults quoted here are repeated by hand from the initialisers in ServerSettings and
// LoadSettings, so a change to one needs a change to the other.
const char* const kUsage =
    "usage: orvo-devserver [serve] [options]      a local game server (echo or scripted replies)\n"
    "       orvo-devserver load --port N [options]  drive many connections against a server\n"
    "\n"
    "Both ends must agree on the head token, the key states and the checksum settings; give the\n"
    "same values the game's scripts set (numbers in decimal or 0x hex).\n"
    "\n"
    "  --host H              address to listen on / to connect to (default 127.0.0.1)\n"
    "  --port N              port (serve: default 0, any free port; the line\n"
    "                        \"orvo-devserver listening on HOST:PORT\" tells which)\n"
    "  --token T             head token of every packet (default 0)\n"
    "  --recv-keys K1,...,K8 key state for packets from clients: the clients' encode keys\n"
    "  --send-keys K1,...,K8 key state for packets to clients: the clients' decode keys\n"
    "                        (both default to eight zeros; the load mode uses them the same way)\n"
    "  --checksum-start S    checksum starting value (default 0)\n"
    "  --checksum-mask M     checksum mask (default 0xffff)\n"
    "  --max-packet N        largest packet accepted, in bytes (default 16777216)\n"
    "  --script FILE         scripted replies instead of echo (see below)\n"
    "  --shared-keys         key streams carry on across connections, as the client keeps them\n"
    "  --verbose             one line per connection and protocol error on standard error\n"
    "load mode:\n"
    "  --connections N       connections (default 10)\n"
    "  --packets N           packets per connection (default 1000)\n"
    "  --size N              body bytes per packet (default 100)\n"
    "  --window N            packets in flight per connection (default 64)\n"
    "  --code C              message code (default 1)\n"
    "  --help                this text\n"
    "\n"
    "Reply script, one rule a line ('#' starts a comment):\n"
    "  connect <actions>       when a client connects\n"
    "  on <code|*> <actions>   for each packet with that code (or any other code)\n"
    "  actions separated by ' ; ': echo | close | raw <hex> |\n"
    "    reply <code> <text:W|hex:H|fill:N:HH|same|empty> [split=N] [gap=MS] [token=T]\n"
    "          [length=N] [cut=N]\n"
    "  bodies: text:W the word W, hex:H the bytes of hex digits H, fill:N:HH N bytes of the hex\n"
    "  byte HH (fill:300:41 is 300 'A's), same the received body, empty no body\n"
    "  split=N writes the packet in pieces of N bytes, gap=MS waits between pieces, token= and\n"
    "  length= replace those header fields (a faulty server), cut=N writes only the first N\n"
    "  bytes and closes\n";

namespace {

// Exactly eight parts are required: "1,2,3" throws, and so does an empty text, which gives no
// parts. A part left empty between two commas still counts and goes to ParseNumber.
Orvo::OVKeyState ParseKeys(const std::string& text, const std::string& what) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, ',');)
    parts.push_back(part);
  if (parts.size() != 8) throw std::invalid_argument(what + " needs eight comma-separated values");
  Orvo::OVKeyState keys{};
  // The limit passed on is 32 bits wide, so 300 is let through and stored as 300 & 0xFF, which is
  // 44.
  for (size_t i = 0; i < 8; ++i) {
    // Values above 255 keep their low 8 bits, as the client's key setters do.
    keys[i] = static_cast<uint8_t>(ParseNumber(parts[i], what, 0xFFFFFFFFu) & 0xFF);
  }
  return keys;
}

}  // namespace

Options ParseOptions(const std::vector<std::string>& args) {
  Options options;
  size_t i = 0;
  // The command word is optional and recognised only in first place; further on it would be
  // rejected as an unknown option. Without it the walk starts at the first argument.
  if (!args.empty() && (args[0] == "serve" || args[0] == "load")) {
    options.command = args[0] == "load" ? Options::Command::Load : Options::Command::Serve;
    i = 1;
  }
  std::string script;
  WireSettings& wire = options.server.wire;
  // Moves the shared index onto the value, so that the loop's own increment then lands on the next
  // option. For "--port 8080 --verbose" the index goes from 0 to 1 here and to 2 in the loop.
  auto value = [&](const std::string& name) -> std::string {
    if (i + 1 >= args.size()) throw std::invalid_argument(name + " needs a value");
    return args[++i];
  };
  // The maximum is the limit given to ParseNumber. Each one used below fits the type its result is
  // cast to, so a new option must keep its limit within its field's range.
  auto number = [&](const std::string& name, uint64_t max) {
    return ParseNumber(value(name), name, max);
  };
  for (; i < args.size(); ++i) {
    // This refers to the element in args and not to the index, so it still names the option after
    // the index has moved to the value.
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      // Returns at once, so later arguments are not looked at and no script file is loaded.
      options.command = Options::Command::Help;
      return options;
    } else if (a == "--host") {
      options.server.host = options.load.host = value(a);
    } else if (a == "--port") {
      options.server.port = options.load.port = static_cast<int>(number(a, 65535));
    } else if (a == "--token") {
      wire.token = static_cast<uint16_t>(number(a, 0xFFFF));
    } else if (a == "--recv-keys") {
      wire.inKeys = ParseKeys(value(a), a);
    } else if (a == "--send-keys") {
      wire.outKeys = ParseKeys(value(a), a);
    } else if (a == "--checksum-start") {
      wire.checksumStart = static_cast<uint16_t>(number(a, 0xFFFF));
    } else if (a == "--checksum-mask") {
      wire.checksumMask = static_cast<uint16_t>(number(a, 0xFFFF));
    } else if (a == "--max-packet") {
      wire.maxPacket = static_cast<uint32_t>(number(a, 0x7FFFFFFF));
    } else if (a == "--script") {
      // Only the path is kept here; when the option is repeated, the last one is loaded.
      script = value(a);
    } else if (a == "--shared-keys") {
      options.server.sharedKeys = true;
    } else if (a == "--verbose") {
      options.server.verbose = true;
    } else if (a == "--connections") {
      options.load.connections = static_cast<int>(number(a, 10000));
    } else if (a == "--packets") {
      options.load.packets = static_cast<int>(number(a, 1u << 30));
    } else if (a == "--size") {
      options.load.size = static_cast<int>(number(a, 1u << 24));
    } else if (a == "--window") {
      options.load.window = static_cast<int>(number(a, 1u << 20));
    } else if (a == "--code") {
      options.load.code = static_cast<uint16_t>(number(a, 0xFFFF));
    } else {
      throw std::invalid_argument("unknown option '" + a + "' (see --help)");
    }
  }
  if (!script.empty()) options.server.script = ReplyScript::Load(script);
  // The load mode is the client: it enciphers with what the server deciphers with.
  options.load.wire = wire;
  // Both sides are read from the server's settings, which stay unchanged, so the swap needs no
  // temporary. The keys given with --send-keys become the ones the load client decodes with.
  options.load.wire.inKeys = wire.outKeys;
  options.load.wire.outKeys = wire.inKeys;
  // Port 0 means any free port to a server but gives a client nothing to connect to. With a window
  // of 0 the test for sending, 0 - 0 < 0, is false from the start, so RunLoad would send nothing
  // and wait for its timeout.
  if (options.command == Options::Command::Load) {
    if (options.load.port == 0) throw std::invalid_argument("load needs --port");
    if (options.load.window < 1) throw std::invalid_argument("--window must be at least 1");
  }
  return options;
}

}  // namespace orvo::devserver
