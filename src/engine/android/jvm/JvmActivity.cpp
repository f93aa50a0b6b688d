/*
 * Runs an Android-style activity class from a jar inside a JVM hosted by this process and calls
 * its methods through JNI. The constructor checks the jar, starts or reuses the JVM, creates the
 * instance and connects the optional sendToGame callback. Each call then goes through CallWith,
 * which finds the method by name and signature, converts the text and turns a pending Java
 * exception into a JavaCallError. In the other direction, Java's sendToGame posts to
 * ObjectMessages. JNI references made during a call end with its LocalFrame, so what must last is
 * held as global references in Java.
 */
#include "engine/android/jvm/JvmActivity.h"

#include <dlfcn.h>
#include <jni.h>

#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "engine/player/ObjectMessages.h"

namespace engine {

namespace {

// ---- text: scripts speak UTF-8, Java UTF-16 (JNI's "UTF" is a modified form, not used) ----

// The length of the UTF-8 sequence a lead byte starts; 0 for a byte that starts none.
size_t SequenceLength(unsigned char lead) {
  // The count of leading one bits gives the length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3
  // and 11110xxx is 4. A continuation byte, 10xxxxxx, gives 0.
  if (lead < 0x80) return 1;
  if ((lead >> 5) == 0x6) return 2;
  if ((lead >> 4) == 0xE) return 3;
  if ((lead >> 3) == 0x1E) return 4;
  return 0;
}

// The code point at `i`, advancing `i` past it; a malformed sequence is U+FFFD for one byte.
char32_t DecodeUtf8(const std::string& text, size_t& i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  const size_t length = SequenceLength(lead);
  if (length == 1) {
    ++i;
    return lead;
  }
  // The length check keeps the loop below from reading past the end when the text stops in
  // mid-sequence.
  if (length == 0 || i + length > text.size()) {
    ++i;
    return 0xFFFD;
  }
  // The mask keeps the lead byte's payload bits, 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. For E2
  // 82 AC the point grows from 0x2 to 0x82 to 0x20AC.
  char32_t point = lead & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if ((next >> 6) != 2) {
      // Only the lead byte is skipped, so decoding resumes at the next byte and valid text after a
      // broken sequence survives.
      ++i;
      return 0xFFFD;
    }
    point = (point << 6) | (next & 0x3F);
  }
  i += length;
  // Four bytes can encode more than Unicode holds: F5 80 80 80 gives 0x140000, which is replaced,
  // with all four bytes consumed.
  return point > 0x10FFFF ? 0xFFFD : point;
}

jstring ToJava(JNIEnv* env, const std::string& text) {
  static_assert(sizeof(jchar) == sizeof(char16_t));
  std::vector<jchar> chars;
  // The byte count is enough, since no sequence yields more UTF-16 units than it has bytes.
  chars.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    char32_t point = DecodeUtf8(text, i);
    if (point >= 0x10000) {
      // Points beyond 16 bits become a surrogate pair: 0x1F600 less 0x10000 is 0xF600, whose upper
      // bits give 0xD83D and lower ten bits 0xDE00.
      point -= 0x10000;
      chars.push_back(static_cast<jchar>(0xD800 + (point >> 10)));
      chars.push_back(static_cast<jchar>(0xDC00 + (point & 0x3FF)));
    } else {
      chars.push_back(static_cast<jchar>(point));
    }
  }
  // The length is passed explicitly, so a zero character inside the text does not end it.
  return env->NewString(chars.data(), static_cast<jsize>(chars.size()));
}

// Writes the shortest form, 1 to 4 bytes, with six bits in each byte after the first: 0x20AC
// becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t point) {
  if (point < 0x80) {
    out.push_back(static_cast<char>(point));
  } else if (point < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (point >> 6)));
    out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
  } else if (point < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (point >> 12)));
    out.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (point >> 18)));
    out.push_back(static_cast<char>(0x80 | ((point >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
  }
}

// A null string gives empty text; callers that must tell the two apart check for null first, as
// CallString does.
std::string FromJava(JNIEnv* env, jstring text) {
  if (text == nullptr) return {};
  std::vector<jchar> chars(static_cast<size_t>(env->GetStringLength(text)));
  env->GetStringRegion(text, 0, static_cast<jsize>(chars.size()), chars.data());
  std::string out;
  out.reserve(chars.size());
  for (size_t i = 0; i < chars.size(); ++i) {
    char32_t point = chars[i];
    // A high surrogate counts only with a low one right after it. D83D DE00 combines to 0x1F600,
    // and ++i consumes the second unit; a surrogate standing alone becomes U+FFFD.
    if (point >= 0xD800 && point < 0xDC00 && i + 1 < chars.size() && chars[i + 1] >= 0xDC00 &&
        chars[i + 1] < 0xE000) {
      point = 0x10000 + ((point - 0xD800) << 10) + (chars[++i] - 0xDC00);
    } else if (point >= 0xD800 && point < 0xE000) {
      point = 0xFFFD;
    }
    AppendUtf8(out, point);
  }
  return out;
}

// ---- the one JVM of the process ----

struct Vm {
  JavaVM* vm = nullptr;
  std::string classPath;
};

Vm& TheVm() {
  static Vm vm;
  return vm;
}

// A JNIEnv belongs to one thread, so it is asked for on each use instead of being stored, and a
// thread the JVM does not know yet is attached. StartVm must have succeeded before, as vm.vm is
// used unchecked.
JNIEnv* Env() {
  Vm& vm = TheVm();
  void* env = nullptr;
  if (vm.vm->GetEnv(&env, JNI_VERSION_10) == JNI_EDETACHED) {
    vm.vm->AttachCurrentThread(&env, nullptr);
  }
  return static_cast<JNIEnv*>(env);
}

// The JVM library is opened when the first activity is made, so programs that never run one
// (every other test and tool) neither load nor start it.
JNIEnv* StartVm(const std::string& classPath) {
  Vm& vm = TheVm();
  // The class path is fixed when the JVM starts, so a further activity can share the JVM only if
  // it comes from the same jar path.
  if (vm.vm != nullptr) {
    if (vm.classPath != classPath) {
      throw std::runtime_error("the JVM of this process already runs with the class path " +
                               vm.classPath + "; it cannot load " + classPath);
    }
    return Env();
  }
  void* library = dlopen(ORVO_JVM_LIBRARY, RTLD_NOW | RTLD_GLOBAL);
  if (library == nullptr) {
    throw std::runtime_error(std::string("cannot load the JVM: ") + dlerror());
  }
  using Create = jint (*)(JavaVM**, void**, void*);
  Create create = nullptr;
  void* symbol = dlsym(library, "JNI_CreateJavaVM");
  // Copies the address bytes, because converting an object pointer to a function pointer by a cast
  // is only conditionally supported in C++.
  std::memcpy(&create, &symbol, sizeof create);
  if (create == nullptr) throw std::runtime_error("the JVM library has no JNI_CreateJavaVM");
  std::string path = "-Djava.class.path=" + classPath;
  // A small, quick-starting JVM that leaves the process's signals to the host (-Xrs).
  std::string flags[] = {path,
                         "-Xrs",
                         "-Xmx64m",
                         "-XX:+UseSerialGC",
                         "-XX:TieredStopAtLevel=1",
                         "-Djava.awt.headless=true"};
  // The options point into the strings of flags, which must therefore stay alive and unchanged
  // until create returns.
  std::vector<JavaVMOption> options;
  for (std::string& flag : flags)
    options.push_back({flag.data(), nullptr});
  // JNI_FALSE makes the JVM refuse to start on an option it does not recognize, instead of
  // ignoring it.
  JavaVMInitArgs args{JNI_VERSION_10, static_cast<jint>(options.size()), options.data(), JNI_FALSE};
  void* env = nullptr;
  if (create(&vm.vm, &env, &args) != JNI_OK) throw std::runtime_error("cannot start the JVM");
  vm.classPath = classPath;
  return static_cast<JNIEnv*>(env);
}

// Local references made during one call are dropped with it.
class LocalFrame {
 public:
  // Native code that does not return to Java gets no automatic cleanup of local references, so
  // they would pile up call after call. The 16 is the capacity asked for.
  explicit LocalFrame(JNIEnv* env) : env_(env) { env_->PushLocalFrame(16); }
  // Passing null means no reference outlives the frame, so results must be converted to C++ values
  // or made global before it closes.
  ~LocalFrame() { env_->PopLocalFrame(nullptr); }
  LocalFrame(const LocalFrame&) = delete;
  LocalFrame& operator=(const LocalFrame&) = delete;

 private:
  JNIEnv* env_;
};

// Clears the pending exception and throws it as a JavaCallError with its text.
[[noreturn]] void ThrowPending(JNIEnv* env) {
  jthrowable error = env->ExceptionOccurred();
  // Must come before the lookups below, since JNI allows few calls while an exception is pending.
  env->ExceptionClear();
  std::string text = "Java exception";
  if (error != nullptr) {
    jclass type = env->FindClass("java/lang/Throwable");
    jmethodID toString = env->GetMethodID(type, "toString", "()Ljava/lang/String;");
    // The call is virtual, so an exception class that overrides toString supplies its own text. If
    // toString itself throws, that exception is dropped and the default text stays.
    auto described = static_cast<jstring>(env->CallObjectMethod(error, toString));
    if (env->ExceptionCheck()) {
      env->ExceptionClear();
    } else if (described != nullptr) {
      text = FromJava(env, described);
    }
  }
  throw JavaCallError(text);
}

// Entered from Java as the body of the static sendToGame. The three strings are converted to UTF-8
// before posting, so no Java reference is passed on.
void JNICALL SendToGame(JNIEnv* env, jclass, jstring object, jstring method, jstring text) {
  ObjectMessages::Post(FromJava(env, object), FromJava(env, method), FromJava(env, text));
}

}  // namespace

// Owns the global references to the class and its instance. They remain valid across calls and
// threads, unlike the local ones the constructor starts with.
struct JvmActivity::Java {
  jclass type = nullptr;
  jobject instance = nullptr;
  bool hasPermissionMethods = false;
  ~Java() {
    // When the constructor throws early, this still runs, possibly with no JVM started; Env would
    // then use a null pointer.
    if (instance == nullptr && type == nullptr) return;
    JNIEnv* env = Env();
    if (instance) env->DeleteGlobalRef(instance);
    if (type) env->DeleteGlobalRef(type);
  }
  // Calls the instance method `name` with the signature `(String)<result>`.
  template <class Invoke>
  auto CallWith(const std::string& name, const char* signature, const std::string& arg,
                Invoke invoke) {
    JNIEnv* env = Env();
    const LocalFrame frame(env);
    jmethodID method = env->GetMethodID(type, name.c_str(), signature);
    // A missing method, or one with another parameter or return type, leaves a NoSuchMethodError
    // pending, which reaches the caller as a JavaCallError.
    if (method == nullptr) ThrowPending(env);
    jstring text = ToJava(env, arg);
    // The result must be a plain C++ value, because the frame drops the Java references on return.
    auto result = invoke(env, method, text);
    if (env->ExceptionCheck()) ThrowPending(env);
    return result;
  }
};

JvmActivity::JvmActivity(const std::string& jarPath, const std::string& className)
    : java_(std::make_unique<Java>()) {
  // Checked first: a JVM started with a wrong class path could never be given the right one.
  std::error_code error;
  if (!std::filesystem::is_regular_file(jarPath, error)) {
    throw std::runtime_error("no activity jar at " + jarPath);
  }
  JNIEnv* env = StartVm(jarPath);
  const LocalFrame frame(env);
  // FindClass wants slashes between packages: "a.b.Main" becomes "a/b/Main".
  std::string binaryName = className;
  for (char& c : binaryName)
    c = c == '.' ? '/' : c;
  jclass type = env->FindClass(binaryName.c_str());
  if (type == nullptr) ThrowPending(env);
  jmethodID make = env->GetMethodID(type, "<init>", "()V");
  if (make == nullptr) ThrowPending(env);
  jobject instance = env->NewObject(type, make);
  if (instance == nullptr || env->ExceptionCheck()) ThrowPending(env);
  // The local references end with the frame when the constructor returns, so global ones are
  // stored.
  java_->type = static_cast<jclass>(env->NewGlobalRef(type));
  java_->instance = env->NewGlobalRef(instance);
  if (env->GetStaticMethodID(type, "sendToGame",
                             "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V")) {
    const JNINativeMethod native{
        const_cast<char*>("sendToGame"),
        const_cast<char*>("(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"),
        reinterpret_cast<void*>(&SendToGame)};
    // Fails when the class declares sendToGame without native, and the constructor then throws.
    if (env->RegisterNatives(type, &native, 1) != 0) ThrowPending(env);
  } else {
    // The failed lookup left an exception pending, which must go before further JNI calls. An
    // activity without the callback is accepted.
    env->ExceptionClear();
  }
  // Both methods must exist for the Java side to decide on permissions. If the first lookup fails,
  // && skips the second, which must not run with the exception pending; ExceptionClear then
  // removes whatever was left.
  java_->hasPermissionMethods =
      env->GetMethodID(type, "hasPermission", "(Ljava/lang/String;)Z") != nullptr &&
      env->GetMethodID(type, "requestPermission", "(Ljava/lang/String;)V") != nullptr;
  env->ExceptionClear();
}

JvmActivity::~JvmActivity() = default;

void JvmActivity::Call(const std::string& method, const std::string& arg) {
  java_->CallWith(method, "(Ljava/lang/String;)V", arg,
                  [this](JNIEnv* env, jmethodID m, jstring a) {
                    env->CallVoidMethod(java_->instance, m, a);
                    // CallWith stores the result in a variable, which cannot be void, so a dummy
                    // value is returned.
                    return 0;
                  });
}

std::optional<std::string> JvmActivity::CallString(const std::string& method,
                                                   const std::string& arg) {
  return java_->CallWith(method, "(Ljava/lang/String;)Ljava/lang/String;", arg,
                         [this](JNIEnv* env, jmethodID m, jstring a) -> std::optional<std::string> {
                           auto result =
                               static_cast<jstring>(env->CallObjectMethod(java_->instance, m, a));
                           // With an exception pending, this empty result never reaches the
                           // caller, as CallWith throws right afterwards. Only a null string from
                           // Java comes out as nullopt.
                           if (env->ExceptionCheck() || result == nullptr) return std::nullopt;
                           return FromJava(env, result);
                         });
}

bool JvmActivity::CallBool(const std::string& method, const std::string& arg) {
  return java_->CallWith(method, "(Ljava/lang/String;)Z", arg,
                         [this](JNIEnv* env, jmethodID m, jstring a) {
                           return env->CallBooleanMethod(java_->instance, m, a) == JNI_TRUE;
                         });
}

int JvmActivity::CallInt(const std::string& method, const std::string& arg) {
  return java_->CallWith(method, "(Ljava/lang/String;)I", arg,
                         [this](JNIEnv* env, jmethodID m, jstring a) {
                           return static_cast<int>(env->CallIntMethod(java_->instance, m, a));
                         });
}

bool JvmActivity::HasPermission(const std::string& permission) {
  // Without the Java methods, permissions are emulated: one counts as granted once
  // RequestPermission has put it in granted_.
  if (!java_->hasPermissionMethods) return granted_.count(permission) > 0;
  try {
    return CallBool("hasPermission", permission);
  } catch (const JavaCallError&) {
    // A query that raises in Java counts as not granted, so callers of this method see no
    // JavaCallError.
    return false;
  }
}

void JvmActivity::RequestPermission(const std::string& permission) {
  if (!java_->hasPermissionMethods) {
    granted_.insert(permission);
    return;
  }
  try {
    Call("requestPermission", permission);
  } catch (const JavaCallError&) {
    // A request that fails on the Java side leaves the permission as it was.
  }
}

}  // namespace engine
