/*
 * Calls static methods of the ad class through JNI, looking up class and method afresh each time
 * in a short-lived AdMethod. If a lookup fails, id_ stays null and the call is skipped.
 */
#include "platform/java/jni_java_side.h"

#include <vector>

namespace lumora {
namespace {

constexpr const char* adClass = "com/sdk/vendaro/VendaroBrelin";

/// One use of a static method of the ad class. Whatever Java threw or handed out for it is dropped when it ends.
class AdMethod {
public:
    AdMethod(JavaVM& machine, const char* name, const std::string& signature) {
        // GetEnv attaches no thread, so the caller's must already be attached to the virtual
        // machine.
        machine.GetEnv(reinterpret_cast<void**>(&env_), jniVersion);
        class_ = env_->FindClass(adClass);
        if (class_)
            id_ = env_->GetStaticMethodID(class_, name, signature.c_str());
    }

    AdMethod(const AdMethod&) = delete;
    AdMethod& operator=(const AdMethod&) = delete;

    ~AdMethod() {
        // A Java exception left pending would upset the next JNI calls on this thread.
        env_->ExceptionClear();
        env_->DeleteLocalRef(result_);
        env_->DeleteLocalRef(class_);
    }

    void call(std::span<const int> arguments) {
        std::vector<jvalue> values;
        for (const int argument : arguments)
            values.push_back({.i = argument});
        if (id_)
            env_->CallStaticVoidMethodA(class_, id_, values.data());
    }

    std::optional<std::string> callForText() {
        if (id_)
            result_ = static_cast<jstring>(env_->CallStaticObjectMethod(class_, id_));
        // A failed lookup leaves an exception as well, so it also ends in nullopt.
        return env_->ExceptionCheck() ? std::nullopt : textOf(*env_, result_);
    }

private:
    JNIEnv* env_ = nullptr;
    jclass class_ = nullptr;
    jmethodID id_ = nullptr;
    jstring result_ = nullptr;
};

} // namespace

void JniJavaSide::call(const char* method, std::span<const int> arguments) {
    AdMethod(machine_, method, '(' + std::string(arguments.size(), 'I') + ")V").call(arguments);
}

std::optional<std::string> JniJavaSide::callForText(const char* method) {
    return AdMethod(machine_, method, "()Ljava/lang/String;").callForText();
}

std::optional<std::string> textOf(JNIEnv& env, jstring string) {
    if (!string)
        return std::nullopt;
    std::string text(env.GetStringUTFLength(string), '\0');
    // The buffer is sized in bytes, but the region is counted in UTF-16 units: é is one unit and
    // two bytes.
    env.GetStringUTFRegion(string, 0, env.GetStringLength(string), text.data());
    return text;
}

} // namespace lumora
