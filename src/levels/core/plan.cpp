/*
 * Lists consecutive goods as wishes, both ends included: anyOf(2, 4) gives 2, 3, 4.
 */
#include "levels/core/plan.h"

#include <numeric>

namespace lumora {

std::vector<int> anyOf(int first, int last) {
    std::vector<int> wishes(last - first + 1);
    std::iota(wishes.begin(), wishes.end(), first);
    return wishes;
}

} // namespace lumora
