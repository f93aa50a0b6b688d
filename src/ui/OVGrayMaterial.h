#pragma once

namespace engine {
class Material;
}

namespace Orvo {

// The one grey material that every greyed image shares, made from the shader "UI/DefaultGray"
// on the first request that finds the shader. Main thread only.
class OVGrayMaterial {
 public:
  // The shared material, or null while the shader is not available (each request looks again).
  static engine::Material* GetGrayMat();
};

}  // namespace Orvo
