// A reward listener that has Host.java print each result it gets.
#include "platform/ad_bridge.h"
#include "platform/java/jni_java_side.h"

namespace {

struct PrintingListener final : lumora::VendaroRewardListener {
    void onRewardAdLoaded() override { print("loaded"); }
    void onRewardAdFailedToLoad() override { print("failed"); }
    void onUserEarnedReward() override { print("earned"); }

    void print(const char* result) const {
        JNIEnv* env = nullptr;
        // A JNIEnv belongs to one thread, so it is fetched anew for each result while only the
        // JavaVM is kept. The calling thread must already be attached to Java, or env stays null.
        machine->GetEnv(reinterpret_cast<void**>(&env), lumora::jniVersion);
        const jclass host = env->FindClass("Host");
        const jmethodID heard = env->GetStaticMethodID(host, "heard", "(Ljava/lang/String;)V");
        env->CallStaticVoidMethod(host, heard, env->NewStringUTF(result));
        env->ExceptionCheck();
    }

    JavaVM* machine = nullptr;
} listener;

} // namespace

extern "C" JNIEXPORT void JNICALL Java_Host_listen(JNIEnv* env, jclass) {
    // The machine is stored before the listener is registered, so that no result can arrive
    // without it.
    env->GetJavaVM(&listener.machine);
    lumora::Vendaro::setVendaroRewardListener(&listener);
}
