// The tray at the side of the screen: up to three goods, lying from the bottom up in the order they were picked.
#pragma once

#include "engine/sprite.h"

#include <vector>

namespace lumora {

class Tray final : public Node {
public:
    static constexpr Point bucketPlace{55, 168};

    /// How long a good takes to fly to the tray, or from it to a customer.
    static constexpr Seconds flightTime = 0.5;

    Tray();

    /// Flies a good from `from` to the lowest free place. A full tray gives its warning instead and returns false.
    bool take(int good, std::string_view icon, Point from);

    bool holds(int good) const;

    /// Flies the newest good of this kind, which the tray must hold, to a customer.
    void handOver(int good, Point to);

    /// Throws away the good under the point. Returns false if there is none.
    bool discardAt(Point point);

private:
    struct Item {
        int good;
        Sprite* sprite;
        Sprite* flyingCopy;
    };

    using Items = std::vector<Item>;

    /// Takes a good off the tray, whatever it was in the middle of, and returns its sprite.
    Sprite& release(Items::iterator item);

    /// Slides the goods above a freed place down, to close the gap.
    void Check(std::size_t freedPlace);

    Items items_;
    Sprite* warning_;
    Sprite* discardMark_;
};

} // namespace lumora
