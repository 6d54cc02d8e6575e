#pragma once
// The point set a route choice gives for one diagnosis: the statement and the page caption.
// The statements are fixed text and decimal numbers only; nothing typed enters them.
#include <QString>
#include <QVector>

namespace routequery {

enum class Kind { Express = 0, BySystems = 1, Full = 2, Individual = 3 };

// The organ systems in the order their conditions are written: the check boxes 1..12.
inline constexpr int SystemOrder[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0};

struct Choice {
    Kind kind = Kind::Express;
    bool systems[12] = {}; // ticks of the check boxes 1..12 (SystemOrder)
    int route = 0;         // individual route 1..5; 0 = none chosen
};

struct PointSet {
    QString statement;
    QString caption;
};

// `card` is the card's index, `number` the diagnosis number. An individual route without a
// chosen route has no valid statement: the result's statement is empty.
PointSet build(const Choice& choice, qint64 card, int number);

} // namespace routequery
