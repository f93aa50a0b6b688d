#include "engine/player/ObjectMessages.h"

#include <exception>
#include <mutex>
#include <vector>

#include "engine/console/Console.h"
#include "engine/object/GameObject.h"
#include "engine/player/Player.h"

namespace engine {

namespace {

struct Message {
  std::string object;
  std::string method;
  std::string text;
};

// The platform side holds no handle of ours, so the queue is the process's, as the platform's
// own message queue is.
struct Queue {
  std::mutex lock;
  std::vector<Message> pending;
};

Queue& TheQueue() {
  static Queue queue;
  return queue;
}

}  // namespace

void ObjectMessages::Post(std::string object, std::string method, std::string text) {
  Queue& queue = TheQueue();
  const std::lock_guard<std::mutex> guard(queue.lock);
  queue.pending.push_back({std::move(object), std::move(method), std::move(text)});
}

void ObjectMessages::Clear() {
  Queue& queue = TheQueue();
  const std::lock_guard<std::mutex> guard(queue.lock);
  queue.pending.clear();
}

void ObjectMessages::DeliverPending() {
  std::vector<Message> batch;
  {
    Queue& queue = TheQueue();
    const std::lock_guard<std::mutex> guard(queue.lock);
    batch.swap(queue.pending);
  }
  for (const Message& m : batch) {
    GameObject* target = GameObject::Find(m.object);
    if (target == nullptr) {
      Console::LogError("SendMessage: object " + m.object + " not found!");
      continue;
    }
    bool received = false;
    for (Component* c : std::vector<Component*>(target->Components())) {
      auto* receiver = dynamic_cast<MessageReceiver*>(c);
      if (receiver == nullptr) continue;
      // Like a hook's, a receiver's failure is reported and the other messages still go out.
      try {
        received = receiver->ReceiveMessage(m.method, m.text) || received;
      } catch (const std::exception& e) {
        received = true;
        if (Player* player = Player::Current()) player->ReportException("object message", e);
      }
    }
    if (!received) {
      Console::LogError("SendMessage: " + m.object + " has no receiver for " + m.method);
    }
  }
}

}  // namespace engine
