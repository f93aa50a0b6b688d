/*
 * Finds a template's widgets by key with a linear scan, or copies the whole list into Lua tables
 * at once.
 */
#include "ui/UIBind.h"

namespace Orvo {

void UIBindWidget::DescribeFields(engine::Fields<UIBindWidget>& fields) {
  fields.Add("key", &UIBindWidget::key)
      .Add("info", &UIBindWidget::info)
      .Add("widget", &UIBindWidget::widget);
}

void UIBind::DescribeFields(engine::Fields<UIBind>& fields) {
  fields.Add("widgets", &UIBind::widgets)
      .Add("prefabPath", &UIBind::prefabPath)
      .Add("bindPath", &UIBind::bindPath);
}

// The result points into `widgets`, so it must not be kept across a change to that vector.
const UIBindWidget* UIBind::Find(std::string_view key) const {
  for (const UIBindWidget& w : widgets) {
    if (w.key == key) return &w;
  }
  return nullptr;
}

engine::Object* UIBind::GetWidget(std::string_view key) const {
  const UIBindWidget* w = Find(key);
  return w != nullptr ? w->widget.Get() : nullptr;
}

std::optional<std::string> UIBind::GetInfo(std::string_view key) const {
  const UIBindWidget* w = Find(key);
  if (w == nullptr) return std::nullopt;
  return w->info;
}

// Duplicates resolve the other way round than in Find: with "ok" listed for A and then B,
// GetWidget("ok") gives A, but target.ok ends up as B.
void UIBind::BindTo(const orvo::lua::LuaTable& target, const orvo::lua::LuaTable* infos) const {
  for (const UIBindWidget& w : widgets) {
    target.Set(w.key, w.widget.Get());
    if (infos != nullptr) infos->Set(w.key, w.info);
  }
}

}  // namespace Orvo
