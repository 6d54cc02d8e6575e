#pragma once
// Every statement the program gives its data sets and commands, in one place. The texts are
// the product's own, spaces and spellings included (the dialect adapter runs them as written):
// windows, tests and benchmarks name them from here instead of spelling them again.
#include <QString>

namespace statements {

// ---- ADODataSet1, the card list ----
// At load, before the start-up opens the list in the remembered order.
inline QString CardListAtLoad() {
    return QStringLiteral("select index, Number, Famili, Name, Otches, God, Adres, Tel, Prof, "
                          "Date, Pol, Anam,Recom, Zakl from Card_Index ORDER BY -Date");
}
// Alphabetical (F6, the tool button and menu item).
inline QString CardsAlphabetical() {
    return QStringLiteral("select *from Card_Index ORDER BY Famili");
}
// By number (F7, the tool button and menu item; also read by a new card's Ok).
inline QString CardsByNumber() {
    return QStringLiteral("select * from Card_Index ORDER BY Number ");
}
// By number, as Esc in the grid orders it.
inline QString CardsByNumberFromGrid() {
    return QStringLiteral("select *from Card_Index ORDER BY Number");
}
// By date, newest first (F8, after a new card, Save as and Compress).
inline QString CardsByDate() {
    return QStringLiteral("select * from Card_Index ORDER BY -date");
}
// In a remembered order ("-date" or "Famili"): the start-up and F9.
inline QString CardsInOrder(const QString& key) {
    return QStringLiteral("select * from Card_Index ORDER BY ") + key + QStringLiteral("  ");
}

// The current card, every field of it (parameter Card, the card's index).
inline QString CurrentCard() {
    return QStringLiteral("select * from Card_Index WHERE index = Card");
}

// ---- the diagnoses of the current card: DiagnosesOfCard below ----
// ---- ADODataSet3, all points (route editor) ----
inline QString PointsAtLoad() {
    return QStringLiteral("select * from Table_Toch_Krv");
}
// ---- ADODataSet4, the point set of the current diagnosis ----
inline QString PointSetAtLoad() {
    return QStringLiteral(
        "select TI.*, TT.Name_Toch,Nomer_Toch,Place, Sys_Nomer, Mar1,Mar2,Mar3,Mar4,Mar5,X1,Y1, "
        "Sys_Nomer_Grup from Tabl_Izmer_Krv TI, Table_Toch_Krv TT WHERE (TI.Ind_kl =  1 ) AND "
        "(TT.Nomer_Toch=TI.Ind_Toch)  ");
}
// ---- ADODataSet5, measurements of other diagnoses (statistics) ----
inline QString OtherMeasurementsAtLoad() {
    return QStringLiteral("select TI.*, TT.Name_Toch,Nomer_Toch,Place, Sys_Nomer, Sys_Nomer_Grup "
                          "from Tabl_Izmer_Krv TI, Table_Toch_Krv TT WHERE (TI.Ind_kl =  1 ) AND "
                          "(TT.Nomer_Toch=TI.Ind_Toch)  ");
}

// ---- commands of the card index ----
// Deleting a card: its measurement rows, then its diagnoses (parameter :Card, the card's index).
inline QString DeleteCardMeasurements() {
    return QStringLiteral("delete from Tabl_Izmer_Krv WHERE Ind_kl = :Card");
}
inline QString DeleteCardDiagnoses() {
    return QStringLiteral("delete from Table_Date_Krv WHERE Ind_Kl = :Card");
}
// The number of diagnoses of a card (one bound value: the card's index).
inline QString DiagnosisCountOfCard() {
    return QStringLiteral("SELECT count(*) FROM Table_Date_Krv WHERE Ind_Kl = ?");
}
// The highest card number in the file (a new card's numbering).
inline QString LastCardNumber() {
    return QStringLiteral("SELECT max(Number) FROM Card_Index");
}

// ---- the diagnosis page ----
// The diagnoses of a card, lowest number first (page entry).
inline QString DiagnosesOfCard(qint64 card) {
    return QStringLiteral("select *from Table_Date_Krv WHERE (Table_Date_Krv.Ind_Kl= ") +
           QString::number(card) + QStringLiteral(") ORDER BY Table_Date_Krv.Nomer_Izm");
}
// The full point set of one diagnosis in point order (showing a diagnosis).
inline QString PointSetOfDiagnosis(qint64 card, int number) {
    return QStringLiteral("select TI.*, TT.Name_Toch,Nomer_Toch,X1,Y1 from Tabl_Izmer_Krv TI, "
                          "Table_Toch_Krv TT WHERE (TI.Ind_kl = ") +
           QString::number(card) +
           QStringLiteral(")AND (TT.Nomer_Toch=TI.Ind_Toch) AND (TI.Ind_Izmer = ") +
           QString::number(number) + QStringLiteral(") ORDER BY Nomer_Toch ");
}
// The measurement rows of one diagnosis (Cancel, Delete).
inline QString DeleteDiagnosisMeasurements(int number, qint64 card) {
    return QStringLiteral("delete from Tabl_Izmer_Krv WHERE (Ind_Izmer = ") +
           QString::number(number) + QStringLiteral(") AND(Ind_kl = ") + QString::number(card) +
           QStringLiteral(")");
}
// A new diagnosis: its row, then one measurement row per point (engine's own text, bound
// values: card, number, date; card, number, point). Both sides start at 0, "no value": the
// columns have no default, and a side left empty would make every sum of the two sides empty,
// so a point measured on one side only would count as unmeasured.
inline QString InsertDiagnosis() {
    return QStringLiteral(
        "INSERT INTO Table_Date_Krv (Ind_Kl, Nomer_Izm, Data_Izmer) VALUES (?, ?, ?)");
}
inline QString InsertMeasurement() {
    return QStringLiteral(
        "INSERT INTO Tabl_Izmer_Krv (Ind_kl, Ind_izmer, Ind_Toch, Base_Left, Base_Right) "
        "VALUES (?, ?, ?, 0, 0)");
}
// The rows of points 1..`points` in one statement (bound values: card, number for each row):
// one round trip to a server instead of one per point.
inline QString InsertMeasurements(int points) {
    QString text = QStringLiteral(
        "INSERT INTO Tabl_Izmer_Krv (Ind_kl, Ind_izmer, Ind_Toch, Base_Left, Base_Right) VALUES ");
    for (int point = 1; point <= points; ++point)
        text += QStringLiteral("%1(?, ?, %2, 0, 0)")
                    .arg(point > 1 ? QStringLiteral(", ") : QString())
                    .arg(point);
    return text;
}
// The running diagnosis's Utest and its points' scores, written by the diagnosis's key
// (bound values: the value, then card and number; for a score also the point).
inline QString StoreDiagnosisUtest() {
    return QStringLiteral("UPDATE Table_Date_Krv SET Utest = ? WHERE Ind_Kl = ? AND Nomer_Izm = ?");
}
// The notes of a diagnosis (bound values: the text, the diagnosis row's "index").
inline QString StoreDiagnosisMemo() {
    return QStringLiteral("UPDATE Table_Date_Krv SET Memo = ? WHERE \"index\" = ?");
}
// A score of one measurement row (bound values: the score, the row's "Index", its card and
// diagnosis number, so that a row of another diagnosis is never written).
inline QString StoreLeftScore() {
    return QStringLiteral("UPDATE Tabl_Izmer_Krv SET Base_Left = ? WHERE \"Index\" = ? AND "
                          "Ind_kl = ? AND Ind_izmer = ?");
}
inline QString StoreRightScore() {
    return QStringLiteral("UPDATE Tabl_Izmer_Krv SET Base_Right = ? WHERE \"Index\" = ? AND "
                          "Ind_kl = ? AND Ind_izmer = ?");
}
// The diagnosis row itself (bound values: card, number).
inline QString DeleteDiagnosisRow() {
    return QStringLiteral("DELETE FROM Table_Date_Krv WHERE Ind_Kl = ? AND Nomer_Izm = ?");
}
// The highest diagnosis number of a card (one bound value: the card's index).
inline QString LastDiagnosisNumber() {
    return QStringLiteral("SELECT max(Nomer_Izm) FROM Table_Date_Krv WHERE Ind_Kl = ?");
}

} // namespace statements
