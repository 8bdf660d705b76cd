// lumora-drive: plays the game by commands on standard input and answers each with a line of JSON (docs/driver.md).
#include "engine/regular_file.h"
#include "platform/ad_bridge.h"
#include "support/headless_game.h"

#include <fcntl.h>
#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>

namespace lumora {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* usage = "usage: lumora-drive --data DIR [--seed N] [--banner PIXELS] [--surface WxH]";

// Reads the whole text as one number or throws std::invalid_argument, so that "12x", an empty text
// and "+5" are refused alike. The default bounds are the finite limits of the type.
template <class Number>
Number parsed(std::string_view text, Number lowest = std::numeric_limits<Number>::lowest(),
              Number highest = std::numeric_limits<Number>::max()) {
    Number number{};
    const auto [end, error] = std::from_chars(text.begin(), text.end(), number);
    // Written as a negated range so that NaN, which std::from_chars accepts and which compares
    // false with everything, is refused too. An infinity lies beyond the default highest value.
    if (error != std::errc() || end != text.end() || !(number >= lowest && number <= highest))
        throw std::invalid_argument("not a usable number: " + std::string(text));
    return number;
}

template <class Value>
Value chosen(const std::string& word, const std::map<std::string, Value>& choices) {
    // Checked before the lookup because at() would throw std::out_of_range, which Driver::answer
    // does not catch, and a mistyped word would end the program.
    if (!choices.contains(word))
        throw std::invalid_argument("unknown word: " + word);
    return choices.at(word);
}

Size parsedSurface(std::string_view text) {
    const std::size_t cross = text.find('x');
    if (cross == text.npos)
        throw std::invalid_argument(usage);
    // The whole literals make the parsed type int, so "1280x720" gives 1280 by 720, while
    // "1280.5x720" and "1280x720x2" are refused, the latter because "720x2" does not end after its
    // digits.
    const auto side = [](std::string_view digits) { return static_cast<float>(parsed(digits, 1, 16384)); };
    return {side(text.substr(0, cross)), side(text.substr(cross + 1))};
}

HeadlessGame::Options parsedOptions(const std::vector<std::string>& arguments) {
    HeadlessGame::Options options{.quality = sdl::Quality::Best};
    // Options come in pairs of name and value, and a later pair overrides an earlier one of the
    // same name. A name left over without its value is not reached here; the odd count refuses it
    // below.
    for (std::size_t i = 0; i + 1 < arguments.size(); i += 2) {
        const std::string& value = arguments[i + 1];
        if (arguments[i] == "--data")
            options.dataDirectory = value;
        else if (arguments[i] == "--seed")
            options.seed = static_cast<std::uint32_t>(parsed<long long>(value));
        else if (arguments[i] == "--banner")
            options.bannerHeight = value;
        else if (arguments[i] == "--surface")
            options.surface = parsedSurface(value);
        else
            throw std::invalid_argument(usage);
    }
    if (arguments.size() % 2 != 0 || options.dataDirectory.empty())
        throw std::invalid_argument(usage);
    return options;
}

/// To a thousandth of a point, and without a fraction where there is none.
Json tidy(float number) {
    const double rounded = std::round(number * 1000.0) / 1000;
    // The bound keeps std::llround within range. For example, 12.0004 becomes 12, 0.1f becomes
    // 0.1, and -0.0001 becomes 0 rather than -0.0.
    return rounded == std::trunc(rounded) && std::abs(rounded) < 1e15 ? Json(std::llround(rounded)) : Json(rounded);
}

Json describe(const Seen& seen) {
    // The JSON library makes an object of a list whose elements are all pairs that begin with a
    // string. The lists of numbers under "at" and "box" therefore stay arrays.
    Json entry{{"kind", seen.kind},
               {seen.kind == "label" ? "text" : "file", seen.content},
               {"at", {tidy(seen.at.x), tidy(seen.at.y)}},
               {"box", {tidy(seen.box.left), tidy(seen.box.bottom), tidy(seen.box.right), tidy(seen.box.top)}},
               {"opacity", seen.opacity}};
    if (seen.kind == "skeleton")
        entry.update({{"animation", seen.animation}, {"mirrored", seen.isMirrored}});
    return entry;
}

// Each event type that the game can report needs its entry in this table: at() throws
// std::out_of_range for another, which ends the program instead of giving an error answer.
Json describe(const Event& event) {
    static const std::map<EventType, const char*> types{
        {EventType::Sound, "sound"},     {EventType::Loop, "loop"},     {EventType::Music, "music"},
        {EventType::Stop, "stop"},       {EventType::Ad, "ad"},         {EventType::Log, "log"},
        {EventType::Missing, "missing"}, {EventType::Notice, "notice"},
    };
    return {{"frame", event.frame}, {"type", types.at(event.type)}, {"name", event.name}};
}

template <class Items>
Json describeAll(const Items& items) {
    Json list = Json::array();
    for (const auto& item : items)
        list.push_back(describe(item));
    return list;
}

// Holds one game for the whole run, so each command acts on the state that those before it left. A
// refused command gives an error object in place of the report, and the game goes on.
class Driver {
public:
    explicit Driver(const HeadlessGame::Options& options) : game_(options) {}

    Json answer(const std::string& line) {
        try {
            std::istringstream text(line);
            const Words words{std::istream_iterator<std::string>(text), {}};
            // Has to come before the report, both for the command to show in its answer and
            // because it refuses a blank line, for which words.front() would have nothing to read.
            obey(words, line);
            return report(words.front() == "look");
        } catch (const std::invalid_argument& error) {
            return {{"error", error.what()}};
        }
    }

private:
    using Words = std::vector<std::string>;

    void obey(const Words& words, const std::string& line) {
        // Counts the arguments exactly, so a branch may index its words without a check, and a
        // command with too many or too few falls through to the error at the end.
        const auto is = [&](const char* command, std::size_t arguments) {
            return words.size() == arguments + 1 && words.front() == command;
        };
        // A lambda, so that the words are read only in branches that have made sure of two
        // arguments.
        const auto point = [&] { return Point{parsed<float>(words[1]), parsed<float>(words[2])}; };
        Engine& engine = game_.engine();

        if (is("step", 1))
            game_.step(parsed(words[1], 0));
        else if (is("draw", 1))
            game_.drawFrames(parsed(words[1], 0));
        else if (is("down", 2))
            engine.touchDown(point());
        else if (is("move", 2))
            engine.touchMove(point());
        else if (is("up", 2))
            engine.touchUp(point());
        else if (is("tap", 2))
            game_.tap(point());
        else if (is("key", 1))
            engine.keyReleased(chosen<int>(words[1], {{"back", backKey}, {"other", otherKey}}));
        else if (is("background", 0))
            game_.application().onBackground();
        else if (is("foreground", 0))
            game_.application().onForeground();
        else if (is("reward", 1))
            reward(words[1]);
        else if (words.size() > 1 && words.front() == "shot")
            shoot(line);
        else if (!is("look", 0))
            throw std::invalid_argument("cannot understand: " + line);
    }

    static void reward(const std::string& result) {
        Vendaro::deliver(
            chosen<Vendaro::RewardResult>(result, {
                                                      {"loaded", &VendaroRewardListener::onRewardAdLoaded},
                                                      {"failed", &VendaroRewardListener::onRewardAdFailedToLoad},
                                                      {"earned", &VendaroRewardListener::onUserEarnedReward},
                                                  }));
    }

    /// The file's name is the rest of the line, blanks and all.
    void shoot(const std::string& line) {
        constexpr const char* blanks = " \t\r";
        // The search starts behind the command itself. In "shot my pic.png" the name begins at 5
        // and its last character is at 14, which gives the 10 characters of "my pic.png". A
        // carriage return at the end is cut off as a blank.
        const std::size_t first = line.find_first_not_of(blanks, line.find("shot") + 4);
        const std::string file = line.substr(first, line.find_last_not_of(blanks) + 1 - first);
        // Tried first, because the engine would log its failure, and an error leaves no event behind.
        try {
            // Opens or creates the file without O_TRUNC, so the trial does not ask for an existing
            // picture to be emptied.
            RegularFile(file, O_WRONLY | O_CREAT);
        } catch (const std::exception& error) {
            // Turned into the one type that answer catches, so a bad path costs an error answer
            // and not the session.
            throw std::invalid_argument("cannot write " + file + ": " + error.what());
        }
        if (!game_.engine().saveScreenshot(file, game_.engine().surfaceSize(), Packing::Small))
            throw std::invalid_argument("cannot write " + file);
    }

    /// What the store's writes log belongs to the command that made them, so each answer waits for them: the same
    /// commands give the same answers, however quick the disk.
    Json report(bool withScreen) {
        game_.engine().settings().waitUntilWritten();
        Json answer{{"frame", game_.frame()},
                    {"scene", game_.scene()},
                    {"paused", game_.engine().isPaused()},
                    {"events", describeAll(game_.takeEvents())}};
        if (withScreen)
            answer.update({{"nodes", Node::liveCount()}, {"shown", describeAll(game_.look())}});
        return answer;
    }

    HeadlessGame game_;
};

} // namespace
} // namespace lumora

int main(int count, char** arguments) {
    try {
        lumora::Driver driver(lumora::parsedOptions({arguments + 1, arguments + count}));
        // Each answer stays on one line, since dump escapes line breaks within strings. Bytes that
        // are not UTF-8, which an error may echo from the input, are replaced where dump would
        // otherwise throw. std::endl flushes, so a program that waits for the answer before its
        // next command gets it.
        for (std::string line; std::getline(std::cin, line);)
            std::cout << driver.answer(line).dump(-1, ' ', false, lumora::Json::error_handler_t::replace) << std::endl;
        return EXIT_SUCCESS;
    } catch (const std::exception& error) {
        // Reached by bad options and by any exception from a command other than
        // std::invalid_argument. The end of the input is the normal way out.
        std::cerr << error.what() << '\n';
        return EXIT_FAILURE;
    }
}
