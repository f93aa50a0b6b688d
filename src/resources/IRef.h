#pragma once

namespace Orvo {

// A reference-counted holder. The names are kept as scripts know them; what each does is the
// holder's contract (RefObject lowers the count in IncreaseRefCount).
class IRef {
 public:
  virtual ~IRef() = default;
  virtual void IncreaseRefCount() = 0;
  virtual void DecreaseRefCount() = 0;
};

}  // namespace Orvo
