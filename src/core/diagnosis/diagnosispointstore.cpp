/*
 * Writes the scores and the Utest of one running diagnosis and walks a target down the rows of the
 * shown points. Begin has to come first, then a Utest unless it is already known; until then store
 * refuses every score. Measured and typed scores share store, which moves the target, completes
 * the route and reports failed writes. End releases the card and forgets the diagnosis.
 */
#include "diagnosis/diagnosispointstore.h"

#include "base/korvexerror.h"
#include "diagnosis/diagnosisrecords.h"
#include "diagnosis/pointtablemodel.h"

#include <QString>
#include <charconv>

namespace {
// Utest as the decimal the device sent (2.1, not the 2.0999999 of its single value).
double asSent(float utest) {
    char text[32];
    // Without a precision, to_chars writes the shortest text that reads back as the same float, so
    // 2.1f becomes "2.1", which is then parsed as a double.
    const auto end = std::to_chars(text, text + sizeof text, utest).ptr;
    double value = utest;
    std::from_chars(text, end, value);
    return value;
}
} // namespace

void DiagnosisPointStore::Begin(qint64 card, int number, bool utestKnown) {
    m_card = card;
    m_number = number;
    m_utestKnown = utestKnown;
    m_complete = false;
    m_target = PointTarget{0, PointSide::Left};
}

void DiagnosisPointStore::End() {
    if (m_card != 0) m_records.Release(m_card);
    m_failing = false;
    m_complete = false;
    m_card = 0;
    m_number = 0;
    m_utestKnown = false;
    m_target = PointTarget{};
}

bool DiagnosisPointStore::store(const PointTarget& given, int score, bool moveOn) {
    const PointTarget target = given; // `given` may be m_target itself, which moves below
    if (!Running() || !m_utestKnown || m_held || target.side == PointSide::None) return false;
    // Rows count from 0: of ten rows, row 9 is the last.
    const bool lastRow = target.row + 1 >= m_records.PointRowCount();
    if (m_complete && lastRow) {
        // A taken last point keeps its score: the route is complete.
        if (onComplete) onComplete();
        return false;
    }
    const int column = target.side == PointSide::Left ? PointTableModel::Left : PointTableModel::Right;
    try {
        if (!m_records.StoreScore(m_card, m_number, target.row, column, score)) return false;
    } catch (const std::exception& e) {
        // The target stays where it is, so the same point can be measured again.
        m_failing = true;
        const auto* k = dynamic_cast<const KorvexError*>(&e);
        if (onStoreFailed)
            onStoreFailed(m_records.PointNumberAt(target.row), target.side,
                          k ? k->message() : QString::fromLocal8Bit(e.what()));
        return false;
    }
    if (m_failing) {
        m_failing = false;
        if (onStoredAgain) onStoredAgain();
    }
    if (moveOn && lastRow) {
        m_complete = true;
        if (onComplete) onComplete();
    } else if (moveOn) {
        // Counted from the row just stored, on the same side: a score for row 4 left leads to row
        // 5 left. It is set before onMoved, so the handler already sees the new target.
        m_target = PointTarget{target.row + 1, target.side};
        if (onMoved) onMoved(target.row + 1);
    }
    return true;
}

void DiagnosisPointStore::StorePoint(const PointTarget& target, int score) {
    store(target, score, true);
}

void DiagnosisPointStore::HoldPoint(const PointTarget& target, int score) {
    store(target, score, false);
}

void DiagnosisPointStore::storeUtest(double utest) {
    m_records.StoreUtest(m_card, m_number, utest);
    // Reached only when the write succeeded; a throw leaves scores blocked if no Utest was known
    // before.
    m_utestKnown = true;
    if (onUtest) onUtest();
}

void DiagnosisPointStore::StoreUtest(float utest) {
    if (Running()) storeUtest(asSent(utest));
}

bool DiagnosisPointStore::StoreTypedUtest(double utest) {
    if (!Running()) return false;
    storeUtest(utest);
    return true;
}

bool DiagnosisPointStore::StoreTypedPoint(int score) {
    return store(m_target, score, true);
}
