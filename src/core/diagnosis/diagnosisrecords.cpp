#include "diagnosis/diagnosisrecords.h"
#include "base/korvexerror.h"
#include "db/connection.h"
#include "db/dataset.h"
#include "db/statements.h"

#include <QSqlError>
#include <QSqlQuery>

DiagnosisRecords::DiagnosisRecords(Connection* connection, DataSet* list, DataSet* points)
    : m_connection(connection), m_list(list), m_points(points) {}

void DiagnosisRecords::OpenList(qint64 card) {
    m_list->Close();
    m_list->setCommandText(statements::DiagnosesOfCard(card));
    m_list->Open();
}

int DiagnosisRecords::Count() const {
    return m_list->Active() ? m_list->RecordCount() : 0;
}

int DiagnosisRecords::PointRowCount() const {
    return m_points->Active() ? m_points->RecordCount() : 0;
}

int DiagnosisRecords::PointNumberAt(int row) const {
    if (!m_points->Active() || row < 0 || row >= m_points->RecordCount()) return 0;
    const int f = m_points->FieldIndex(QStringLiteral("Nomer_Toch"));
    return f < 0 ? 0 : m_points->valueAt(row, f).toInt();
}

int DiagnosisRecords::CurrentNumber() const {
    if (!m_list->Active() || m_list->IsEmpty()) return 0;
    return m_list->asInteger(QStringLiteral("Nomer_Izm"));
}

void DiagnosisRecords::ShowCurrent(qint64 card) {
    ShowPoints(statements::PointSetOfDiagnosis(card, CurrentNumber()));
}

void DiagnosisRecords::ShowPoints(const QString& statement) {
    m_points->Close();
    m_points->setCommandText(statement);
    m_points->Open();
    if (!m_points->IsEmpty()) m_points->First();
}

int DiagnosisRecords::LastNumber(qint64 card) const {
    QSqlQuery q(m_connection->database());
    q.prepare(statements::LastDiagnosisNumber());
    q.addBindValue(card);
    if (!q.exec()) throw KorvexError(q.lastError().text());
    return q.next() ? q.value(0).toInt() : 0;
}

int DiagnosisRecords::Create(qint64 card, const QDate& today) {
    // The number is read inside the transaction, which holds the write lock: nothing can take
    // it between the look and the insert.
    m_connection->BeginTrans();
    int number = 0;
    try {
        number = LastNumber(card) + 1;
        m_connection->ExecutePrepared(statements::InsertDiagnosis(),
                                      {card, number, toStoredDate(today)});
        for (int point = 1; point <= PointCount; ++point)
            m_connection->ExecutePrepared(statements::InsertMeasurement(), {card, number, point});
        m_connection->CommitTrans();
    } catch (...) {
        m_connection->RollbackTrans();
        throw;
    }
    // Another copy of the program may have added a diagnosis of this card since: the new
    // one is found by its number, not as the last row.
    OpenList(card);
    if (!SelectNumber(number)) m_list->Last();
    ShowCurrent(card);
    return number;
}

void DiagnosisRecords::Store() {
    for (DataSet* ds : {m_list, m_points}) {
        if (!ds->Active() || ds->IsEmpty()) continue;
        ds->Edit();
        ds->Post();
    }
}

void DiagnosisRecords::RemoveCurrent(qint64 card) {
    if (!m_list->Active() || m_list->IsEmpty()) return;
    const int number = CurrentNumber();
    m_connection->BeginTrans();
    try {
        m_connection->Execute(statements::DeleteDiagnosisMeasurements(number, card));
        m_list->Delete();
        m_connection->CommitTrans();
    } catch (...) {
        // All or nothing: the diagnosis is back with all its rows, and so is the list.
        m_connection->RollbackTrans();
        m_list->Requery();
        throw;
    }
}

bool DiagnosisRecords::SelectNumber(int number) {
    if (!m_list->Active() || m_list->IsEmpty()) return false;
    if (CurrentNumber() == number) return true;
    return m_list->LocateValue(QStringLiteral("Nomer_Izm"), number);
}

void DiagnosisRecords::StoreUtest(qint64 card, int number, double utest) {
    m_connection->ExecutePrepared(statements::StoreDiagnosisUtest(), {utest, card, number});
    // The list shows what the file holds, with the diagnosis still current.
    m_list->Requery();
    SelectNumber(number);
}

bool DiagnosisRecords::StoreScore(qint64 card, int number, int row, const QString& field,
                                  int score) {
    if (!m_points->Active() || row < 0 || row >= m_points->RecordCount()) return false;
    if (m_points->RecNo() != row) m_points->MoveTo(row);
    if (m_points->value(QStringLiteral("Ind_kl")).toLongLong() != card ||
        m_points->asInteger(QStringLiteral("Ind_izmer")) != number)
        return false;
    m_points->Edit();
    m_points->setValue(field, score);
    try {
        m_points->Post();
    } catch (...) {
        // The table shows only what the file holds.
        m_points->Cancel();
        throw;
    }
    return true;
}

void DiagnosisRecords::Remove(qint64 card, int number) {
    if (SelectNumber(number)) {
        RemoveCurrent(card);
        return;
    }
    // Not in the list (another card is shown): removed by its key all the same.
    m_connection->BeginTrans();
    try {
        m_connection->Execute(statements::DeleteDiagnosisMeasurements(number, card));
        m_connection->ExecutePrepared(statements::DeleteDiagnosisRow(), {card, number});
        m_connection->CommitTrans();
    } catch (...) {
        m_connection->RollbackTrans();
        throw;
    }
}
