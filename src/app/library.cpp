// What liblumora.so exports: the load hook, the rewarded-video results and the natives of NativeGame.java.
#include "app/make_application.h"
#include "engine/engine.h"
#include "engine/sdl/embedded.h"
#include "platform/ad_bridge.h"
#include "platform/java/jni_java_side.h"

#include <atomic>
#include <stdexcept>

using namespace lumora;

namespace {

// The members are filled in stages: JNI_OnLoad makes javaSide and application, start adds running
// and surface, and stop gives those two up again. Whether running holds a value is what tells the
// natives that there is a game.
struct Library {
    std::unique_ptr<JavaSide> javaSide;
    std::unique_ptr<Application> application;
    std::optional<sdl::Embedded> running;
    jobject surface = nullptr; ///< keeps the pixels that the game draws into from being collected
    std::atomic_flag isBusy;
};

/// Never destroyed: Java may end the process from any thread, in the middle of a frame.
Library& library = *std::make_unique<Library>().release();

// ThrowNew only leaves the exception pending and C++ runs on; Java sees it when the native
// returns. A caller must therefore go back to Java without further JNI work.
void raise(JNIEnv* env, const char* message) {
    env->ThrowNew(env->FindClass("java/lang/IllegalStateException"), message);
}

/// No C++ exception may reach Java, and an ad method may not call back into the game that is waiting for it.
template <class Work>
void enter(JNIEnv* env, Work work) {
    // A nested or simultaneous call is turned away, not made to wait. It leaves without clearing
    // the flag, which belongs to the call still at work.
    if (library.isBusy.test_and_set())
        return raise(env, "the game is in the middle of another call");
    try {
        work();
    } catch (const std::exception& error) {
        raise(env, error.what());
    }
    // Reached after a caught exception too, so that a failed frame does not lock out the next
    // call.
    library.isBusy.clear();
}

/// An app's life cycle and input can run ahead of its surface, and outlast it.
template <class Work>
void whileRunning(JNIEnv* env, Work work) {
    // The game is looked for inside enter, once the flag is held, so start or stop cannot change
    // running in between. Without a game the call does nothing and raises nothing.
    enter(env, [&] {
        if (library.running)
            work(*library.running);
    });
}

// A null buffer, or one that is not direct, gives an empty span: its address is null, and the
// capacity is then not asked for.
std::span<std::byte> bytesOf(JNIEnv* env, jobject buffer) {
    auto* bytes = static_cast<std::byte*>(buffer ? env->GetDirectBufferAddress(buffer) : nullptr);
    return {bytes, bytes ? static_cast<std::size_t>(env->GetDirectBufferCapacity(buffer)) : 0};
}

} // namespace

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* machine, void*) {
    library.javaSide = std::make_unique<JniJavaSide>(*machine);
    library.application = makeApplication();
    // Only a raw pointer is handed over. It stays valid because library owns the object and is
    // itself not destroyed.
    Vendaro::connect(library.javaSide.get());
    return jniVersion;
}

// The ad results do not go through enter, so they are neither turned away while a game call is at
// work nor dependent on a running game.
JNIEXPORT void JNICALL Java_com_sdk_vendaro_VendaroRewardedAdmob_VendaroOnRewardADLoaded(JNIEnv*, jclass) {
    Vendaro::deliver(&VendaroRewardListener::onRewardAdLoaded);
}

JNIEXPORT void JNICALL Java_com_sdk_vendaro_VendaroRewardedAdmob_VendaroOnRewardAdFailedToLoad(JNIEnv*, jclass) {
    Vendaro::deliver(&VendaroRewardListener::onRewardAdFailedToLoad);
}

JNIEXPORT void JNICALL Java_com_sdk_vendaro_VendaroRewardedAdmob_VendaroOnUserEarnedReward(JNIEnv*, jclass) {
    Vendaro::deliver(&VendaroRewardListener::onUserEarnedReward);
}

JNIEXPORT void JNICALL Java_lumora_NativeGame_start(JNIEnv* env, jclass, jobject surface, jint width, jint height,
                                                    jstring assets, jstring data) {
    enter(env, [&] {
        if (library.running)
            throw std::runtime_error("the game is already running");
        library.running.emplace(*library.application, sdl::Embedded::Surface{bytesOf(env, surface), width, height},
                                textOf(*env, assets).value_or(""), textOf(*env, data).value_or(""));
        // Pinned only after the game has been built: if its constructor throws, running stays
        // empty, no global reference is left behind and start can be called again.
        library.surface = env->NewGlobalRef(surface);
    });
}

JNIEXPORT void JNICALL Java_lumora_NativeGame_frame(JNIEnv* env, jclass, jdouble elapsed) {
    whileRunning(env, [&](sdl::Embedded& game) { game.runFrame(elapsed); });
}

JNIEXPORT void JNICALL Java_lumora_NativeGame_touchDown(JNIEnv* env, jclass, jfloat x, jfloat y) {
    whileRunning(env, [&](sdl::Embedded& game) { engine().touchDown(game.onCanvas(x, y)); });
}

JNIEXPORT void JNICALL Java_lumora_NativeGame_touchMove(JNIEnv* env, jclass, jfloat x, jfloat y) {
    whileRunning(env, [&](sdl::Embedded& game) { engine().touchMove(game.onCanvas(x, y)); });
}

JNIEXPORT void JNICALL Java_lumora_NativeGame_touchUp(JNIEnv* env, jclass, jfloat x, jfloat y) {
    whileRunning(env, [&](sdl::Embedded& game) { engine().touchUp(game.onCanvas(x, y)); });
}

JNIEXPORT void JNICALL Java_lumora_NativeGame_keyReleased(JNIEnv* env, jclass, jboolean isBack) {
    whileRunning(env, [&](sdl::Embedded&) { engine().keyReleased(isBack ? backKey : otherKey); });
}

JNIEXPORT void JNICALL Java_lumora_NativeGame_background(JNIEnv* env, jclass) {
    whileRunning(env, [](sdl::Embedded&) { library.application->onBackground(); });
}

JNIEXPORT void JNICALL Java_lumora_NativeGame_foreground(JNIEnv* env, jclass) {
    whileRunning(env, [](sdl::Embedded&) { library.application->onForeground(); });
}

JNIEXPORT void JNICALL Java_lumora_NativeGame_stop(JNIEnv* env, jclass) {
    whileRunning(env, [&](sdl::Embedded&) {
        // The game goes first, because it draws into the pixels that the global reference keeps
        // alive. With running empty, a second stop does nothing and a new start is accepted.
        library.running.reset();
        env->DeleteGlobalRef(library.surface);
    });
}

} // extern "C"
