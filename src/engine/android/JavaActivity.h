#pragma once
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace engine {

// A Java call that raised an exception; what() is the exception's message.
class JavaCallError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The Android activity as the Java bridge reaches it: methods called by name with exactly one
// string argument, and the runtime-permission query and request. Calls throw JavaCallError when
// the Java side raises (a missing method included). Main thread.
class JavaActivity {
 public:
  virtual ~JavaActivity() = default;
  virtual void Call(const std::string& method, const std::string& arg) = 0;
  // Nothing when the method returns a null string.
  virtual std::optional<std::string> CallString(const std::string& method,
                                                const std::string& arg) = 0;
  virtual bool CallBool(const std::string& method, const std::string& arg) = 0;
  virtual int CallInt(const std::string& method, const std::string& arg) = 0;
  virtual bool HasPermission(const std::string& permission) = 0;
  virtual void RequestPermission(const std::string& permission) = 0;
};

// The player class's static field "currentActivity": the activity the host installed for the
// emulated Android platform, or null (on every other platform, and before one is installed).
// The host owns the choice; the bridge only hands the activity out. Main thread.
class AndroidPlayer {
 public:
  static std::shared_ptr<JavaActivity> CurrentActivity();
  static void SetCurrentActivity(std::shared_ptr<JavaActivity> activity);
};

}  // namespace engine
