// The engine's view of a script engine: what engine objects ask of the
// script side (invalidate a destroyed object's script value, drop a handler
// id, run a schedule or touch handler). The Lua bridge implements it.
#pragma once

namespace engine {

class Object;
class Layer;
class Touch;

// Touch event numbers handed to script touch handlers.
enum ScriptTouchEvent {
  kScriptTouchBegan = 1,
  kScriptTouchMoved = 2,
  kScriptTouchEnded = 3,
  kScriptTouchCancelled = 4,
};

class ScriptEngineProtocol {
 public:
  virtual ~ScriptEngineProtocol() {}

  // The object is being destroyed: its script value must no longer reach it.
  virtual void removeScriptObjectByObject(Object* object) = 0;
  // Drops the reference behind a handler id.
  virtual void removeScriptHandler(int handler) = 0;
  // Calls a handler as a schedule callback with the frame delta.
  virtual int executeSchedule(int handler, float delta) = 0;
  // Calls a layer's script touch handler (event number, touch); for the
  // began event the result tells whether the layer claims the touch.
  virtual int executeLayerTouchEvent(Layer* layer, int eventType, Touch* touch) = 0;
};

// The one active script engine (none until the application installs one).
class ScriptEngineManager {
 public:
  static ScriptEngineProtocol* getScriptEngine();
  // Does not take ownership; the caller keeps the engine alive while active.
  // The calling thread becomes the scripts' thread.
  static void setScriptEngine(ScriptEngineProtocol* engine);
  static void removeScriptEngine();
  // Whether an engine is active and the caller is the thread that installed
  // it (the one thread that may run scripts).
  static bool isScriptThread();
};

}  // namespace engine
