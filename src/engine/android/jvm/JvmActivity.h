#pragma once
#include <memory>
#include <set>
#include <string>

#include "engine/android/JavaActivity.h"

namespace engine {

// The activity of an emulated Android run as a Java object in an in-process JVM: an instance
// of `className` (made with its public no-argument constructor) from the jar `jarPath`.
//
// Calls find the public instance method by name with one String argument and the result type
// of the call (void, String, boolean, int); a missing method or an exception it throws becomes
// JavaCallError with the exception's message (its class name when it has none). Permission
// queries and requests go to the class's hasPermission(String) and requestPermission(String)
// when it has them, otherwise to a store kept here (a request grants).
//
// If the class declares `static native void sendToGame(String object, String method,
// String text)`, it is bound to the engine's object messages: any Java thread may call it, and
// the message reaches the scene object on the main thread.
//
// The JVM starts with the first activity, once per process (a JVM cannot be started twice),
// with the first jar as its class path: a later activity from another jar throws
// std::runtime_error, as does a jar that is not there. Construction throws JavaCallError when
// the class cannot be loaded or made. Main thread.
class JvmActivity : public JavaActivity {
 public:
  JvmActivity(const std::string& jarPath, const std::string& className);
  ~JvmActivity() override;
  JvmActivity(const JvmActivity&) = delete;
  JvmActivity& operator=(const JvmActivity&) = delete;

  void Call(const std::string& method, const std::string& arg) override;
  std::optional<std::string> CallString(const std::string& method, const std::string& arg) override;
  bool CallBool(const std::string& method, const std::string& arg) override;
  int CallInt(const std::string& method, const std::string& arg) override;
  bool HasPermission(const std::string& permission) override;
  void RequestPermission(const std::string& permission) override;

 private:
  struct Java;
  std::unique_ptr<Java> java_;
  std::set<std::string> granted_;
};

}  // namespace engine
