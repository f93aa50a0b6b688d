#pragma once
#include <set>
#include <string>

#include "engine/android/JavaActivity.h"

namespace engine {

// The activity of an emulated Android run whose game brings no Java activity of its own. Each
// call is written to the console as "Activity.<method>(<arg>)" and answers "", false or 0. A few
// methods do what a test needs from a phone: "grantPermission" and "revokePermission" change the
// permission store, and "sendMessage" posts its argument back to the bridge object
// "OrvoBridge" as a platform message. A requested permission is granted (the user says yes)
// unless it was revoked. Main thread.
class StandInActivity : public JavaActivity {
 public:
  void Call(const std::string& method, const std::string& arg) override;
  std::optional<std::string> CallString(const std::string& method, const std::string& arg) override;
  bool CallBool(const std::string& method, const std::string& arg) override;
  int CallInt(const std::string& method, const std::string& arg) override;
  bool HasPermission(const std::string& permission) override;
  void RequestPermission(const std::string& permission) override;

 private:
  std::set<std::string> granted_;
  std::set<std::string> refused_;
};

}  // namespace engine
