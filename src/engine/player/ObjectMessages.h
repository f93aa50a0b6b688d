#pragma once
#include <string>
#include <string_view>

namespace engine {

// A component that takes messages addressed to its object by operation name.
class MessageReceiver {
 public:
  virtual ~MessageReceiver() = default;
  // Returns whether this component has the operation `method` (and ran it with `text`).
  virtual bool ReceiveMessage(std::string_view method, const std::string& text) = 0;
};

// The message-to-scene-object mechanism through which the platform side calls the game: a text
// addressed to an active scene object by name and to an operation of its components. Messages
// may be posted from any thread; the running Player delivers them on the main thread in the
// input phase of its next frame, in the order posted, to every MessageReceiver on the object
// that has the operation. A message for an object or operation that is not there is reported
// on the console's error stream and dropped; an exception from a receiver is reported through
// the Player (as a hook's is) and the remaining messages are delivered.
class ObjectMessages {
 public:
  static void Post(std::string object, std::string method, std::string text);
  // Main thread (the Player calls it each frame).
  static void DeliverPending();
  // Drops whatever is queued (a Player going away).
  static void Clear();
};

}  // namespace engine
