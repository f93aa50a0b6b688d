#pragma once
#include <memory>

namespace Orvo {

// Base of plain (non-scene) singletons. T needs a public parameterless constructor.
template <class T>
class Singleton {
 public:
  virtual ~Singleton() = default;

  // Creates the instance on first use and calls its Init.
  static T* instance() {
    if (!m_instance) {
      m_instance = std::make_unique<T>();
      m_instance->Init();
    }
    return m_instance.get();
  }

  // Forgets the instance without calling Dispose.
  static void Release() { m_instance.reset(); }

  virtual void Init() {}
  virtual void Dispose() = 0;

 protected:
  static inline std::unique_ptr<T> m_instance;
};

}  // namespace Orvo
