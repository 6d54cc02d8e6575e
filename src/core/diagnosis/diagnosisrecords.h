#pragma once
// The data work of the diagnosis page: the diagnosis list of a card, the point set of the
// shown diagnosis, and the changes a diagnosis goes through (created with one measurement row
// per point, stored, removed). Each change that writes several rows is one transaction, so a
// diagnosis is never left in the file with only some of its rows.
#include <QDate>
#include <QString>

class Connection;
class DiagnosisListModel;
class PointTableModel;

class DiagnosisRecords {
public:
    static constexpr int PointCount = 87;   // measurement rows of every diagnosis
    static constexpr int MaxDiagnoses = 10; // diagnoses a card can hold

    // `list` is the diagnosis list of the current card, `points` the point set of the shown
    // diagnosis; both belong to the window and stay open between calls.
    DiagnosisRecords(Connection* connection, DiagnosisListModel* list, PointTableModel* points);
    DiagnosisListModel& list() const { return *m_list; }
    PointTableModel& points() const { return *m_points; }

    // Reads the card's diagnoses, lowest number first; the first one is current.
    void OpenList(qint64 card);
    int Count() const;
    // Rows of the shown point set (a route shows fewer than PointCount).
    int PointRowCount() const;
    // The point number (Nomer_Toch) of row `row` of the point set; 0 when there is none.
    int PointNumberAt(int row) const;
    bool CanCreate() const { return Count() < MaxDiagnoses; }
    // Number of the list's current diagnosis; 0 with an empty list.
    int CurrentNumber() const;

    // Reads the full point set of the list's current diagnosis in point order (an empty set
    // for an empty list) and makes its first row current.
    void ShowCurrent(qint64 card);
    // Replaces the point set by `statement` (a route's choice of the current diagnosis).
    void ShowPoints(const QString& statement);

    // Creates the next diagnosis of `card` dated `today` with its measurement rows for points
    // 1..PointCount, as one change; the list is read again with the new diagnosis current (it
    // has the highest number, so it is the last row). Returns its number. The card is held
    // (Connection::HoldCard) until Release; throws KorvexError when another workstation is
    // measuring a diagnosis of it. After a throw the card is not held, also when the new
    // diagnosis was stored and only reading it back failed.
    int Create(qint64 card, const QDate& today);

    // Stores what is still being edited: the notes of the list's current diagnosis.
    void Store();

    // Removes the list's current diagnosis: its measurement rows and its row, as one change.
    // The list moves to the row after it (the one before, when it was the last).
    void RemoveCurrent(qint64 card);

    // ---- the running diagnosis, by its key (card, number) ----
    // Makes diagnosis `number` the list's current row; false when the list lacks it.
    bool SelectNumber(int number);
    // Stores Utest in the diagnosis's row; the list keeps that diagnosis current.
    void StoreUtest(qint64 card, int number, double utest);
    // Stores `score` into side `column` (PointTableModel::Left or Right) of row `row` of the
    // point set. False, with nothing written, when that row is not one of diagnosis
    // (card, number): the point set shows another diagnosis or has no such row.
    bool StoreScore(qint64 card, int number, int row, int column, int score);
    // Removes the diagnosis: its measurement rows and its row, as one change. The list moves
    // as RemoveCurrent's does.
    void Remove(qint64 card, int number);

    // The diagnosis of `card` measured here has ended (saved, cancelled or given up): other
    // workstations may start one on the card again.
    void Release(qint64 card);

    // The highest diagnosis number of `card` in the file; 0 when it has none.
    int LastNumber(qint64 card) const;

private:
    Connection* m_connection;
    DiagnosisListModel* m_list;
    PointTableModel* m_points;
};
