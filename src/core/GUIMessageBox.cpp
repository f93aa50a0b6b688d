#include "core/GUIMessageBox.h"

void GUIMessageBox::Show(std::string title, std::string content) {
  title_ = std::move(title);
  content_ = std::move(content);
  shown_ = true;
}

engine::Rect GUIMessageBox::WindowRect(float screenWidth, float screenHeight) {
  return {screenWidth * 0.1f, screenHeight * 0.1f, screenWidth * 0.8f, screenHeight * 0.8f};
}

engine::Rect GUIMessageBox::ButtonRect(float screenWidth, float screenHeight) {
  return {screenWidth * 0.4f - 50, screenHeight * 0.8f - 80, 100, 60};
}
