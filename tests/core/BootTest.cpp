#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/ConfigManager.h"
#include "core/Logger.h"
#include "core/LoggerManager.h"
#include "core/Main.h"
#include "engine/console/Console.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "platform/SavaManager.h"
#include "support/TestPlayer.h"

namespace {

using Orvo::Logger;

class BootLogTest : public ::testing::Test {
 protected:
  void TearDown() override {
    Logger::LogLevel = 0;
    Logger::log = nullptr;
    Logger::logErr = nullptr;
  }
};

TEST_F(BootLogTest, TheBootStartsLoggingFirstAndTheSettingsManagerAfterTheConfiguration) {
  engine::ConsoleCapture console;
  orvo::test::TestPlayer player;
  // This game has no scripts: the boot's last step (running "main") fails after every manager
  // exists, which is all this test looks at.
  EXPECT_THROW(Orvo::Main::Boot(Orvo::Main::BootKind::Main), std::exception);
  Orvo::LoggerManager* logger = Orvo::LoggerManager::mInstance.Get();
  ASSERT_NE(logger, nullptr);
  ASSERT_NE(Orvo::SavaManager::mInstance.Get(), nullptr);
  EXPECT_EQ(Orvo::SavaManager::mInstance->GetGameObject()
                ->GetTransform()
                ->Parent()
                ->GetGameObject()
                ->Name(),
            "Orvo");
  // The configuration's first line was already written to the log queue: logging came first.
  player->Quit(0);
  player->Run();
  std::ifstream in(logger->LogFile());
  std::string first;
  std::getline(in, first);
  EXPECT_TRUE(first.ends_with(" -- 是否使用AssetBundle True")) << first;
}

}  // namespace
