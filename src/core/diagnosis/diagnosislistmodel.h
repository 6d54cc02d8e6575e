#pragma once
// The diagnoses of one card, lowest number first, as an item model for the diagnosis list and
// the statistics legend, and the current diagnosis.
//
// A card holds at most ten diagnoses: the list is read whole. The current diagnosis is a row
// of the model, moved by the views or by number; the notes of the current diagnosis are edited
// as a pending text that the model stores, by the diagnosis's key, before the current diagnosis
// changes, before the list is read again and before it closes.
#include <QDateTime>
#include <QPointer>
#include <QVariant>
#include <QVector>

#include "db/currentrowmodel.h"

#include <algorithm>

class Connection;

class DiagnosisListModel : public CurrentRowModel {
    Q_OBJECT
public:
    enum Column { Number, Date, Utest, ColumnCount };
    struct Diagnosis {
        qint64 key = 0; // "index"
        int number = 0; // Nomer_Izm
        QDateTime date; // Data_Izmer; invalid when empty
        QVariant utest; // Utest in volts; null when empty
        QString memo;   // Memo, as stored
        // Being measured on another workstation now (the card's newest diagnosis while
        // another workstation holds the card).
        bool inProgress = false;
    };

    explicit DiagnosisListModel(Connection* connection, QObject* parent = nullptr);

    // Reads the diagnoses of `card` (none for 0); the first becomes current. The pending
    // notes are stored first. Throws KorvexError with the engine's message, leaving the list
    // as it was when storing fails and empty when the read fails.
    void read(qint64 card);
    // The same card again: the current diagnosis stays current while it exists, otherwise the
    // one that took its row (the last, when it was the last).
    void requery();
    // Takes diagnosis `number`, deleted from the file, out of the list (its pending notes go
    // with it). When it was current, the diagnosis after it becomes current (the one before,
    // when it was the last).
    void removeNumber(int number);
    // Empties the list, storing the pending notes first when the connection is still open.
    void close();
    bool isOpen() const { return m_open; }
    qint64 card() const { return m_card; }

    int count() const { return int(m_rows.size()); }
    const Diagnosis& at(int row) const { return m_rows[row]; }
    int currentRow() const override { return m_current; }
    // Stores the pending notes first (a failure throws and keeps the current diagnosis).
    void setCurrentRow(int row) override;
    // The current diagnosis's number; 0 with an empty list.
    int currentNumber() const;
    // A diagnosis of the list is being measured on another workstation.
    bool anyInProgress() const {
        return std::any_of(m_rows.cbegin(), m_rows.cend(),
                           [](const Diagnosis& d) { return d.inProgress; });
    }
    // Makes diagnosis `number` current; false (nothing changed) when the list lacks it.
    bool setCurrentNumber(int number);

    // The notes of the current diagnosis: the pending text while there is one.
    QString currentMemo() const;
    // The notes as typed for the current diagnosis (ignored with an empty list).
    void setPendingMemo(const QString& text);
    bool hasPendingMemo() const { return m_memoPending; }
    // Writes the pending notes into the current diagnosis's row. Throws KorvexError with the
    // engine's message and keeps them pending when the write fails.
    void storePending();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;

private:
    void load(qint64 card, int currentNumber, int fallbackRow);

    QPointer<Connection> m_conn;
    bool m_open = false;
    qint64 m_card = 0;
    QVector<Diagnosis> m_rows;
    int m_current = -1;
    QString m_memo;
    bool m_memoPending = false;
};
