#include "core/LoggerManager.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "core/ConfigManager.h"
#include "core/Logger.h"
#include "core/Paths.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/player/Player.h"
#include "engine/player/Time.h"
#include "platform/FileUtil.h"

namespace Orvo {
namespace {

// "yyyy-MM-dd_HH_mm_ss_fff" in local time.
std::string StartTimeText() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm local{};
  localtime_r(&seconds, &local);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d_%02d_%02d_%02d_%03d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                static_cast<int>(millis));
  return buf;
}

}  // namespace

void LoggerManager::SetLogLevel(int level) {
  Logger::LogLevel = level;
}

void LoggerManager::SetMessageBox(bool isMsgBox) {
  mIsMsgBox = isMsgBox;
}

void LoggerManager::Init() {
  Logger::LogLevel = 2;
  // The hooks hold the queue, not the manager: a thread that is inside a hook when the manager
  // goes still appends to live memory.
  Logger::log = [queue = queue_](const std::string& line) { queue->Push(line); };
  Logger::logErr = [queue = queue_](const std::string& line) { queue->Push("ERR:" + line); };
  // Script exceptions show the message box while the switch is on.
  Logger::logException = [self = engine::Ref<LoggerManager>(this)](const std::string& text) {
    if (LoggerManager* manager = self.Get()) manager->ShowMessageBox(text);
  };
  logFile = Paths::ForwardSlashes(Paths::Combine(ConfigManager::WriteablePathRoot(), "log",
                                                 "ovlog-" + StartTimeText() + ".txt"));
  // Lines of the last second before an exit, a headless boot failure included, would be lost
  // without this.
  engine::Player::Current()->AddQuitHook([self = engine::Ref<LoggerManager>(this)] {
    if (LoggerManager* manager = self.Get()) manager->Flush();
  });
}

void LoggerManager::Log(const std::string& str) {
  queue_->Push(str);
}

void LoggerManager::LogErr(const std::string& str) {
  queue_->Push("ERR:" + str);
}

std::vector<std::string> LoggerManager::PendingLines() const {
  std::lock_guard lock(queue_->logLock);
  return queue_->logs;
}

void LoggerManager::LateUpdate() {
  if (Logger::LogLevel < 2) return;
  // Real time, not game time: a paused game (time scale 0) still writes its log.
  _time += engine::Time::UnscaledDeltaTime();
  if (_time < 1.0) return;
  _time = 0;
  Flush();
}

void LoggerManager::Flush() {
  std::lock_guard lock(queue_->logLock);
  if (queue_->logs.empty()) return;
  // A failing append logs through the hooks on this thread: the lock is re-entrant, and that
  // report is dropped with the batch.
  FileUtil::SafeAppendAllLines2(logFile, queue_->logs);
  queue_->logs.clear();
}

void LoggerManager::OnDestroy() {
  Flush();
  if (mInstance.Get() == this || mInstance.IsNull()) {
    Logger::log = nullptr;
    Logger::logErr = nullptr;
    Logger::logException = nullptr;
  }
}

void LoggerManager::ShowMessageBox(const std::string& str) {
  if (!mIsMsgBox) return;
  MessageBox()->Show("LuaException", str);
}

GUIMessageBox* LoggerManager::MessageBox() {
  if (GUIMessageBox* box = messageBox.Get()) return box;
  GUIMessageBox* box = GetGameObject()->GetComponentInChildren<GUIMessageBox>(true);
  if (box == nullptr) {
    engine::GameObject* child = engine::GameObject::Create("MsgBox");
    child->GetTransform()->SetParent(GetGameObject()->GetTransform());
    box = child->AddComponent<GUIMessageBox>();
  }
  messageBox = box;
  return box;
}

}  // namespace Orvo
