#pragma once
// The measurement engine's point store for one running diagnosis: every score and the Utest go
// into that diagnosis by its key (card, number), never into whatever row a list shows, and
// the target (row of the shown point set, side) is explicit: the doctor's selection sets it,
// each stored point moves it on. No score is stored before the diagnosis's Utest is known.
#include "measure/measureports.h"

#include <QtGlobal>
#include <functional>

class DiagnosisRecords;

class DiagnosisPointStore : public PointStore {
public:
    explicit DiagnosisPointStore(DiagnosisRecords& records) : m_records(records) {}

    // The diagnosis the stores go to, its target at the first row, left side.
    void Begin(qint64 card, int number, bool utestKnown = false);
    // No diagnosis: nothing is stored.
    void End();
    bool Running() const { return m_number != 0; }
    qint64 Card() const { return m_card; }
    int Number() const { return m_number; }
    bool UtestKnown() const { return m_utestKnown; }

    // The doctor selected a cell of the measurement table (a completed route's last point can
    // then be measured again).
    void Select(int row, PointSide side) {
        m_target = PointTarget{row, side};
        m_complete = false;
    }
    // While held (the point set is being chosen), touches store nothing and the target stays.
    void SetHeld(bool held) { m_held = held; }
    // The last row of the shown points has its score: further touches store nothing.
    bool Complete() const { return m_complete; }

    PointTarget Target() const override { return m_target; }
    void StorePoint(const PointTarget& target, int score) override;
    void HoldPoint(const PointTarget& target, int score) override;
    void StoreUtest(float utest) override;
    // Typed by the doctor; false when nothing was stored.
    bool StoreTypedUtest(double utest);
    bool StoreTypedPoint(int score);

    // After a stored point moved the target to `row`.
    std::function<void(int row)> onMoved;
    // After a Utest was stored.
    std::function<void()> onUtest;
    // A score could not be written (a full disk, say): point number, side and the reason.
    // The table keeps showing only what the file holds; the diagnosis goes on.
    std::function<void(int point, PointSide side, const QString& reason)> onStoreFailed;
    // The first score stored after failures.
    std::function<void()> onStoredAgain;
    // The last row got its score, or a touch came after that (and was not stored).
    std::function<void()> onComplete;

private:
    bool store(const PointTarget& target, int score, bool moveOn);
    void storeUtest(double utest);

    DiagnosisRecords& m_records;
    qint64 m_card = 0;
    int m_number = 0;
    bool m_utestKnown = false;
    bool m_failing = false;
    bool m_complete = false;
    bool m_held = false;
    PointTarget m_target;
};
