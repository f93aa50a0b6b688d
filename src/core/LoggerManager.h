#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/GUIMessageBox.h"
#include "core/MonoSingleton.h"
#include "engine/object/Ref.h"

namespace Orvo {

// Turns logging on at boot (level 2) and writes the run's log file: the logger's hooks queue
// every message under a re-entrant lock, and after all per-frame updates, at most once a
// second, the queued lines are appended to <writable root>/log/ovlog-<start time>.txt. Queued
// lines are also written when the application quits and when the manager goes, so the last
// lines before an exit are kept. The file is written on the main thread only; the hooks may be
// called from any thread.
class LoggerManager : public MonoSingleton<LoggerManager> {
 public:
  // Sets Logger.LogLevel.
  static void SetLogLevel(int level);
  // The message-box switch (off at start).
  static void SetMessageBox(bool isMsgBox);
  static bool IsMessageBox() { return mIsMsgBox; }

  // Does nothing.
  void Dispose() override {}

  // The hooks: queue an ordinary line, or "ERR:" + the message.
  void Log(const std::string& str);
  void LogErr(const std::string& str);

  // With the switch on, shows the text in the message box titled "LuaException". Script
  // exceptions caught at the calls into scripts come here (Logger.LogException).
  void ShowMessageBox(const std::string& str);

  // The full path of this run's log file (forward slashes).
  const std::string& LogFile() const { return logFile; }
  // A copy of the lines waiting to be written.
  std::vector<std::string> PendingLines() const;

 protected:
  void Init() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  // The queue outlives the manager while hooks that another thread already holds finish.
  struct Queue {
    std::recursive_mutex logLock;
    std::vector<std::string> logs;
    void Push(std::string line) {
      std::lock_guard lock(logLock);
      logs.push_back(std::move(line));
    }
  };

  // Appends every queued line to the log file and empties the queue, whatever the append did.
  void Flush();
  GUIMessageBox* MessageBox();

  static inline bool mIsMsgBox = false;
  std::shared_ptr<Queue> queue_ = std::make_shared<Queue>();
  std::string logFile;
  double _time = 0;
  engine::Ref<GUIMessageBox> messageBox;
};

}  // namespace Orvo
