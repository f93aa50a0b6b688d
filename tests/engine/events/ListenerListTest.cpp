// Widget event listeners changed from inside a call: the running call keeps its list, the
// next one sees the change, and nothing runs after it was freed.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/ui/ListenerList.h"
#include "support/TestPlayer.h"

namespace {

TEST(ListenerList, ChangesDuringACallApplyFromTheNextCall) {
  orvo::test::TestPlayer player;
  engine::ListenerList<int> list("test listener");
  std::vector<std::string> trace;
  int self = 0, added = 0;
  // A listener that removes itself, holding state that must outlive its own call.
  auto state = std::make_shared<std::string>("first");
  self = list.Add([&, state](int v) {
    list.Remove(self);
    trace.push_back(*state + " " + std::to_string(v));
  });
  list.Add([&](int v) {
    if (added == 0) added = list.Add([&](int w) { trace.push_back("added " + std::to_string(w)); });
    trace.push_back("second " + std::to_string(v));
  });
  list.Add([](int) { throw std::runtime_error("boom"); });
  state.reset();
  list.Invoke(1);
  EXPECT_EQ(trace, (std::vector<std::string>{"first 1", "second 1"}));
  EXPECT_EQ(list.Count(), 3);  // second, the thrower and the added one
  trace.clear();
  list.Invoke(2);
  EXPECT_EQ(trace, (std::vector<std::string>{"second 2", "added 2"}));
  EXPECT_TRUE(list.Remove(added));
  EXPECT_FALSE(list.Remove(added));

  // Clear from inside a call: that call still runs every listener, the next runs none.
  trace.clear();
  engine::ListenerList<> cleared("test listener");
  cleared.Add([&] {
    cleared.Clear();
    trace.push_back("a");
  });
  cleared.Add([&] { trace.push_back("b"); });
  cleared.Invoke();
  cleared.Invoke();
  EXPECT_EQ(trace, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(cleared.Count(), 0);
}

}  // namespace
