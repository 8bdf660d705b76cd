// The Java side of an app that has loaded the game as a library, reached through JNI.
#pragma once

#include "platform/java_side.h"

#include <jni.h>

namespace lumora {

inline constexpr jint jniVersion = JNI_VERSION_1_6;

/// Must be called on a Java thread. It leaves neither an exception pending nor a local reference behind.
class JniJavaSide final : public JavaSide {
public:
    explicit JniJavaSide(JavaVM& machine) : machine_(machine) {}

    void call(const char* method, std::span<const int> arguments) override;
    std::optional<std::string> callForText(const char* method) override;

private:
    JavaVM& machine_;
};

/// Nothing for a null string.
std::optional<std::string> textOf(JNIEnv& env, jstring string);

} // namespace lumora
