// The static methods of the app's Java class for ads, as the game reaches them.
#pragma once

#include <optional>
#include <span>
#include <string>

namespace lumora {

/// A method that is missing or throws does nothing and returns nothing.
class JavaSide {
public:
    virtual ~JavaSide() = default;

    /// Calls a method that takes these ints and has no result.
    virtual void call(const char* method, std::span<const int> arguments) = 0;

    /// Calls a method that takes nothing and returns a string.
    virtual std::optional<std::string> callForText(const char* method) = 0;
};

} // namespace lumora
