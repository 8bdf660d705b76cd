// Fills in printf-style patterns, which is how numbered files, keys and log lines are named.
#pragma once

#include <cstdio>
#include <string>
#include <type_traits>

namespace lumora {

template <class... Values>
std::string formatted(const char* pattern, Values... values) {
    static_assert(sizeof...(Values) > 0 && (std::is_scalar_v<Values> && ...));
    std::string text(std::snprintf(nullptr, 0, pattern, values...), '\0');
    std::snprintf(text.data(), text.size() + 1, pattern, values...);
    return text;
}

} // namespace lumora
