#include "diagnosis/diagnosisrecords.h"
#include "base/korvexerror.h"

#include "db/connection.h"
#include "db/statements.h"
#include "diagnosis/diagnosislistmodel.h"
#include "diagnosis/pointtablemodel.h"
#include <QCoreApplication>

#include <QSqlError>
#include <QSqlQuery>

DiagnosisRecords::DiagnosisRecords(Connection* connection, DiagnosisListModel* list,
                                   PointTableModel* points)
    : m_connection(connection), m_list(list), m_points(points) {}

void DiagnosisRecords::OpenList(qint64 card) {
    m_list->read(card);
}

int DiagnosisRecords::Count() const {
    return m_list->count();
}

int DiagnosisRecords::PointRowCount() const {
    return m_points->count();
}

int DiagnosisRecords::PointNumberAt(int row) const {
    if (row < 0 || row >= m_points->count()) return 0;
    return m_points->at(row).point;
}

void DiagnosisRecords::Release(qint64 card) {
    m_connection->ReleaseCard(card);
    // The other workstations show the diagnosis in progress until they read the list again.
    m_connection->Notify(Connection::DiagnosesChangeOf(card));
}

int DiagnosisRecords::CurrentNumber() const {
    return m_list->currentNumber();
}

void DiagnosisRecords::ShowCurrent(qint64 card) {
    ShowPoints(statements::PointSetOfDiagnosis(card, CurrentNumber()));
}

void DiagnosisRecords::ShowPoints(const QString& statement) {
    m_points->show(statement);
}

int DiagnosisRecords::LastNumber(qint64 card) const {
    QSqlQuery q(m_connection->database());
    q.prepare(statements::LastDiagnosisNumber());
    q.addBindValue(card);
    if (!q.exec()) throw KorvexError(q.lastError().text());
    return q.next() ? q.value(0).toInt() : 0;
}

int DiagnosisRecords::Create(qint64 card, const QDate& today) {
    // What is pending on the list goes first, outside the new diagnosis's change.
    m_list->storePending();
    if (!m_connection->HoldCard(card))
        throw KorvexError(QCoreApplication::translate(
            "DiagnosisRecords", "A diagnosis of this patient is being measured on another "
                                "workstation. A new one can be started when that one has been "
                                "saved or cancelled."));
    // The number is read inside the transaction, which holds the write lock: nothing can take
    // it between the look and the insert.
    m_connection->BeginTrans();
    int number = 0;
    try {
        number = LastNumber(card) + 1;
        m_connection->ExecutePrepared(statements::InsertDiagnosis(),
                                      {card, number, toStoredDate(today)});
        static const QString measurements = statements::InsertMeasurements(PointCount);
        QVariantList keys;
        for (int point = 1; point <= PointCount; ++point)
            keys << card << number;
        m_connection->ExecutePrepared(measurements, keys);
        m_connection->Notify(Connection::DiagnosesChangeOf(card));
        m_connection->CommitTrans();
    } catch (...) {
        m_connection->RollbackTrans();
        m_connection->ReleaseCard(card);
        throw;
    }
    // Another copy of the program may have added a diagnosis of this card since: the new
    // one is found by its number, not as the last row.
    try {
        OpenList(card);
        if (!SelectNumber(number) && Count() > 0) m_list->setCurrentRow(Count() - 1);
        ShowCurrent(card);
    } catch (...) {
        // The diagnosis is stored, but none is started here: the card is not kept from the
        // other workstations (nor held again when the connection is made anew).
        Release(card);
        throw;
    }
    return number;
}

void DiagnosisRecords::Store() {
    m_list->storePending();
}

void DiagnosisRecords::RemoveCurrent(qint64 card) {
    if (m_list->count() == 0) return;
    Remove(card, CurrentNumber());
}

bool DiagnosisRecords::SelectNumber(int number) {
    return m_list->setCurrentNumber(number);
}

void DiagnosisRecords::StoreUtest(qint64 card, int number, double utest) {
    m_connection->ExecutePrepared(statements::StoreDiagnosisUtest(), {utest, card, number});
    m_connection->Notify(Connection::DiagnosesChangeOf(card));
    // The list shows what the file holds, with the diagnosis still current.
    if (m_list->isOpen() && m_list->card() == card) {
        m_list->requery();
        SelectNumber(number);
    }
}

bool DiagnosisRecords::StoreScore(qint64 card, int number, int row, int column, int score) {
    return m_points->storeScore(row, column, card, number, score);
}

void DiagnosisRecords::Remove(qint64 card, int number) {
    // The notes typed for it go with it; those of another diagnosis are stored first.
    if (m_list->card() == card && m_list->currentNumber() != number) m_list->storePending();
    if (!m_connection->CardsHeldElsewhere({card}).isEmpty())
        throw KorvexError(QCoreApplication::translate(
            "DiagnosisRecords", "A diagnosis of this patient is being measured on another "
                                "workstation: no diagnosis of the patient can be deleted until "
                                "it has been saved or cancelled."));
    m_connection->BeginTrans();
    try {
        m_connection->Execute(statements::DeleteDiagnosisMeasurements(number, card));
        m_connection->ExecutePrepared(statements::DeleteDiagnosisRow(), {card, number});
        m_connection->Notify(Connection::DiagnosesChangeOf(card));
        m_connection->CommitTrans();
    } catch (...) {
        // All or nothing: the diagnosis is back with all its rows.
        m_connection->RollbackTrans();
        throw;
    }
    if (m_list->isOpen() && m_list->card() == card) m_list->removeNumber(number);
}
