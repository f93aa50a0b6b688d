/*
 * Turns script text into rules and finds the actions for an event. Parse strips comments, splits a
 * line into words, reads the trigger and hands the words between semicolons to ParseAction, which
 * leaves the body to ParseBody and the rest to ParseOption. Mistakes in the text are thrown as
 * std::invalid_argument, and Parse puts the line number in front. The lookups return pointers into
 * the script's own rules, so they are valid only while the script lives unchanged.
 */
#include "ReplyScript.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace orvo::devserver {
namespace {

// Splitting is on whitespace alone, so a ';' needs a space on both sides to separate actions, and
// a text: body cannot hold a space.
std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;)
    words.push_back(word);
  return words;
}

std::vector<uint8_t> ParseHex(const std::string& digits, const std::string& what) {
  if (digits.size() % 2 != 0) throw std::invalid_argument(what + ": odd number of hex digits");
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < digits.size(); i += 2) {
    // Each pair goes through ParseNumber with a prefix added: "4f0a" gives 0x4f and 0x0a. No
    // digits at all give an empty vector.
    bytes.push_back(static_cast<uint8_t>(ParseNumber("0x" + digits.substr(i, 2), what, 255)));
  }
  return bytes;
}

void ParseBody(const std::string& word, ReplyAction& action) {
  if (word == "same") {
    // The received body is not known while parsing, so only the kind is recorded here.
    action.bodyKind = ReplyAction::BodyKind::Same;
  } else if (word == "empty") {
    action.body.clear();
  } else if (word.rfind("text:", 0) == 0) {
    action.body.assign(word.begin() + 5, word.end());
  } else if (word.rfind("hex:", 0) == 0) {
    action.body = ParseHex(word.substr(4), "hex body");
  } else if (word.rfind("fill:", 0) == 0) {
    // The search starts after "fill:". In fill:4:41 the second colon is at 6, so the count is "4",
    // the digits are "41" and the body is four bytes of 0x41.
    const size_t colon = word.find(':', 5);
    if (colon == std::string::npos) {
      throw std::invalid_argument("fill needs fill:<count>:<hex byte>");
    }
    const uint64_t count = ParseNumber(word.substr(5, colon - 5), "fill count", 1u << 30);
    const std::string digits = word.substr(colon + 1);
    // Checked before std::stoul, which would read "4g" as 4 and stop there. Two digits at most
    // also keep the value within a byte.
    const bool hex = !digits.empty() && digits.size() <= 2 &&
                     std::all_of(digits.begin(), digits.end(),
                                 [](unsigned char c) { return std::isxdigit(c) != 0; });
    if (!hex) {
      throw std::invalid_argument("fill byte '" + digits +
                                  "' is not a hex byte (one or two digits, such as 41)");
    }
    action.body.assign(count, static_cast<uint8_t>(std::stoul(digits, nullptr, 16)));
  } else {
    throw std::invalid_argument("unknown body '" + word + "' (text:, hex:, fill:, same, empty)");
  }
}

void ParseOption(const std::string& option, ReplyAction& action) {
  // The split is at the first '='. An option given twice keeps its later value.
  const size_t eq = option.find('=');
  if (eq == std::string::npos) throw std::invalid_argument("unknown option '" + option + "'");
  const std::string key = option.substr(0, eq);
  const std::string value = option.substr(eq + 1);
  if (key == "split") {
    // The limit of 2^30 keeps the value within an int after the cast.
    action.split = static_cast<int>(ParseNumber(value, "split", 1u << 30));
  } else if (key == "gap") {
    action.gapMs = static_cast<int>(ParseNumber(value, "gap", 60000));
  } else if (key == "token") {
    action.token = static_cast<uint16_t>(ParseNumber(value, "token", 0xFFFF));
  } else if (key == "length") {
    action.length = static_cast<uint32_t>(ParseNumber(value, "length", 0xFFFFFFFFu));
  } else if (key == "cut") {
    // cut=0 is accepted and stays distinct from the default of -1, which means no cut.
    action.cut = static_cast<int>(ParseNumber(value, "cut", 1u << 30));
  } else {
    throw std::invalid_argument("unknown option '" + key + "' (split, gap, token, length, cut)");
  }
}

ReplyAction ParseAction(const std::vector<std::string>& words) {
  // Reached for two semicolons in a row, a semicolon at the end of a rule, or a trigger with
  // nothing after it.
  if (words.empty()) throw std::invalid_argument("empty action");
  ReplyAction action;
  const std::string& verb = words[0];
  if (verb == "echo" || verb == "close") {
    if (words.size() != 1) throw std::invalid_argument(verb + " takes no arguments");
    action.kind = verb == "echo" ? ReplyAction::Kind::Echo : ReplyAction::Kind::Close;
  } else if (verb == "raw") {
    if (words.size() != 2) throw std::invalid_argument("raw needs one hex argument");
    action.kind = ReplyAction::Kind::Raw;
    action.body = ParseHex(words[1], "raw bytes");
  } else if (verb == "reply") {
    if (words.size() < 3) throw std::invalid_argument("reply needs <code> <body>");
    action.kind = ReplyAction::Kind::Reply;
    action.code = static_cast<uint16_t>(ParseNumber(words[1], "reply code", 0xFFFF));
    ParseBody(words[2], action);
    for (size_t i = 3; i < words.size(); ++i)
      ParseOption(words[i], action);
  } else {
    throw std::invalid_argument("unknown action '" + verb + "' (echo, reply, raw, close)");
  }
  return action;
}

}  // namespace

// Accepts text only if the conversion used all of it. "0x1F" is converted as "1F", which uses 2
// characters, and the prefix brings that to 4, the full size; "12ab" uses 2 of 4 and is refused.
uint64_t ParseNumber(const std::string& text, const std::string& what, uint64_t max) {
  size_t used = 0;
  uint64_t value = 0;
  try {
    const bool hex = text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0;
    value = std::stoull(hex ? text.substr(2) : text, &used, hex ? 16 : 10);
    if (hex) used += 2;
  } catch (const std::exception&) {
    // Empty text, a bare "0x" and a value too large for 64 bits end up here; the zero then fails
    // the size test or the empty test below.
    used = 0;
  }
  // The sign is tested separately because std::stoull takes "-1" and wraps it to a huge value.
  if (text.empty() || text[0] == '-' || used != text.size()) {
    throw std::invalid_argument(what + ": '" + text + "' is not a number");
  }
  if (value > max) {
    throw std::invalid_argument(what + ": " + text + " is above " + std::to_string(max));
  }
  return value;
}

ReplyScript ReplyScript::Parse(const std::string& text) {
  ReplyScript script;
  std::istringstream in(text);
  int lineNumber = 0;
  for (std::string line; std::getline(in, line);) {
    // Blank and comment lines are counted too, so the number in an error matches the file.
    ++lineNumber;
    // A '#' starts a comment anywhere in the line, even inside a text: body.
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    const std::vector<std::string> head = Words(line);
    if (head.empty()) continue;
    try {
      ReplyRule rule;
      size_t skip = 0;
      if (head[0] == "connect") {
        rule.trigger = ReplyRule::Trigger::Connect;
        skip = 1;
      } else if (head[0] == "on" && head.size() >= 2) {
        if (head[1] == "*") {
          rule.trigger = ReplyRule::Trigger::Any;
        } else {
          rule.trigger = ReplyRule::Trigger::Code;
          rule.code = static_cast<uint16_t>(ParseNumber(head[1], "code", 0xFFFF));
        }
        skip = 2;
      } else {
        throw std::invalid_argument("a rule starts with 'connect' or 'on <code|*>'");
      }
      // For "on 0x10 echo ; close" the skip of 2 leaves "echo ; close", which becomes two actions.
      std::vector<std::string> words(head.begin() + static_cast<long>(skip), head.end());
      std::vector<std::string> current;
      for (const std::string& word : words) {
        if (word == ";") {
          rule.actions.push_back(ParseAction(current));
          current.clear();
        } else {
          current.push_back(word);
        }
      }
      // The last action has no semicolon after it, so it is added here.
      rule.actions.push_back(ParseAction(current));
      script.rules_.push_back(std::move(rule));
    } catch (const std::invalid_argument& e) {
      throw std::invalid_argument("reply script line " + std::to_string(lineNumber) + ": " +
                                  e.what());
    }
  }
  return script;
}

ReplyScript ReplyScript::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::invalid_argument("cannot read reply script '" + path + "'");
  std::ostringstream text;
  text << in.rdbuf();
  return Parse(text.str());
}

// The first connect rule wins; later ones have no effect.
const std::vector<ReplyAction>* ReplyScript::OnConnect() const {
  for (const ReplyRule& rule : rules_) {
    if (rule.trigger == ReplyRule::Trigger::Connect) return &rule.actions;
  }
  return nullptr;
}

// Two passes let a rule for the exact code win over '*' wherever each stands in the script. Within
// a pass the earliest rule wins.
const std::vector<ReplyAction>* ReplyScript::OnPacket(uint16_t code) const {
  for (const ReplyRule& rule : rules_) {
    if (rule.trigger == ReplyRule::Trigger::Code && rule.code == code) return &rule.actions;
  }
  for (const ReplyRule& rule : rules_) {
    if (rule.trigger == ReplyRule::Trigger::Any) return &rule.actions;
  }
  return nullptr;
}

}  // namespace orvo::devserver
