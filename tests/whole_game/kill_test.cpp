// The game is killed while coins land and upgrades are bought, and must have lost nothing that it had stored.
#include "support/game_fixture.h"
#include "whole_game/spending.h"

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <thread>

namespace lumora {
namespace {

/// What the doomed game last knew to be stored, in memory that it shares with its killer.
struct Witness {
    std::atomic<int> received;
    std::atomic<int> spent;
    std::atomic<bool> isHandlingCoins;
};

class Killed : public GameTest, public testing::WithParamInterface<int> {
protected:
    ~Killed() override { munmap(&witness, sizeof witness); }

    [[noreturn]] void playUntilKilled(bool goesShopping) {
        launch({{"OnceCoinboolset", 1}, {"TotalGameCoin", 3000}});
        startLevel(poolArea, 10);
        AutomaticPlayer player(*play);
        while (timesHeard("coin1.mp3") == 0) {
            player.takeTurn();
            play->step();
        }
        if (goesShopping) {
            tapOn("shop-button.png");
            waitFor("upgrade_popup.png");
        }
        for (Random chance(options.seed);; play->step()) {
            settings().waitUntilWritten(); // so that what it knows is what the file holds
            witness.received = coinsReceived(settings());
            witness.spent = spentOnUpgrades(settings());
            witness.isHandlingCoins = true;
            if (goesShopping)
                play->tap({chance.bit() ? 377.0f : 600.0f, 440});
        }
    }

    Witness& witness = *static_cast<Witness*>(
        mmap(nullptr, sizeof(Witness), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
};

TEST_P(Killed, LosesNothingThatWasFlushed) {
    Random chance(GetParam());
    for (int round = 0; round < 25; ++round) {
        options.dataDirectory = data.path() / std::to_string(round);
        options.seed = chance.between(1, 1000);
        witness.isHandlingCoins = false;
        const pid_t doomed = fork();
        ASSERT_GE(doomed, 0);
        if (doomed == 0)
            playUntilKilled(round % 2 == 1);

        while (!witness.isHandlingCoins) {
            ASSERT_EQ(waitpid(doomed, nullptr, WNOHANG), 0) << "the game ended by itself";
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        std::this_thread::sleep_for(std::chrono::microseconds(chance.between(0, 2000)));
        kill(doomed, SIGKILL);
        waitpid(doomed, nullptr, 0);

        // Within its last frame a coin of each slot may have landed, and one upgrade been bought and paid for.
        ConsoleJournal journal;
        const Settings store(options.dataDirectory, journal);
        EXPECT_THAT(coinsReceived(store) - witness.received, testing::AllOf(testing::Ge(0), testing::Le(60)));
        EXPECT_THAT(spentOnUpgrades(store) - witness.spent, testing::AnyOf(0, 500, 1000));
    }
}

INSTANTIATE_TEST_SUITE_P(, Killed, testing::Range(0, 8));

} // namespace
} // namespace lumora
