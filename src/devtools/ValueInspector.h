#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "devtools/SourceMap.h"

struct lua_State;

namespace orvo::devtools {

// What the debugger shows of a stopped game: frames, their scopes, values as text with the
// references that open them, evaluation in a frame and assignment. Frames, references and the
// values behind them (pinned in a registry table, so the collector keeps them) stay valid until
// Clear, when the game resumes. All pushing happens on a Lua thread of the inspector's own, so
// the stacks being inspected stay as they were. Main thread.
class ValueInspector {
 public:
  struct Frame {
    lua_State* thread;
    int level;
  };
  struct Variable {
    std::string name;
    std::string value;  // as the editor shows it: "\"text\"", "table (#3) 0x...", ...
    std::string type;   // the Lua type, or the bound class of an engine object
    int reference = 0;  // opens the value's children; 0 when it has none
  };
  struct Result {
    Variable value;
    std::string error;  // empty on success
  };

  // `L` is the state's main thread; `sources` names the files of functions.
  ValueInspector(lua_State* L, SourceMap& sources);

  lua_State* Work() const { return work_; }
  // Pins the value at `index` of the work thread until Clear; returns its slot.
  int Pin(int index);

  // Frames get ids from 1 in the order added.
  int AddFrame(Frame frame);
  const Frame* FindFrame(int id) const;
  // The frame's scopes ("Locals", "Upvalues", "Globals") with their references; none for an
  // unknown frame.
  std::vector<std::pair<std::string, int>> Scopes(int frameId);
  // What a reference opens to (a scope's variables, a table's fields, an engine object's name,
  // type and id); nullopt for an unknown reference.
  std::optional<std::vector<Variable>> Children(int reference);

  // Evaluates `expression` with the frame's locals and upvalues visible before the globals
  // (the globals alone when frame is null); assignments to the frame's variables are written
  // back to it.
  Result Evaluate(const Frame* frame, const std::string& expression);
  // The same, leaving the first result on the work thread; returns an error or empty.
  std::string EvaluateIn(const Frame* frame, const std::string& expression);
  // Sets the variable `name` of what `reference` opens to the value of `expression`.
  Result Assign(int reference, const std::string& name, const std::string& expression);

  // The value at `index` of the work thread as text: strings as they are, others as shown.
  std::string Text(int index);
  Variable Render(int index);

  void Clear();

 private:
  struct Container {
    enum class Kind { Locals, Upvalues, Value } kind;
    int frame = 0;  // Locals, Upvalues: index in frames_
    int slot = 0;   // Value: the pinned value's slot
  };

  SourceMap& sources_;
  lua_State* work_ = nullptr;
  std::vector<Frame> frames_;
  std::vector<Container> containers_;
  int pinned_ = 0;
};

}  // namespace orvo::devtools
