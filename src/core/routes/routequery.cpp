/*
 * Turns a route choice into SQL text and a translated caption without touching the database. The
 * kinds share one select that joins a diagnosis's measurement rows to their points; build() then
 * appends the filter and order of the chosen kind.
 */
#include "routes/routequery.h"
#include <QCoreApplication>

namespace routequery {

namespace {
// Ends inside the still open "(TI.Ind_Izmer = " condition, so whatever a caller appends must begin
// with ")".
QString head(const char* columns, qint64 card, int number) {
    return QStringLiteral("select TI.*, TT.Name_Toch,Nomer_Toch,") + QLatin1String(columns) +
           QStringLiteral(" from Tabl_Izmer_Krv TI, Table_Toch_Krv TT WHERE (TI.Ind_kl = ") +
           QString::number(card) +
           QStringLiteral(")AND (TT.Nomer_Toch=TI.Ind_Toch) AND (TI.Ind_Izmer = ") +
           QString::number(number);
}
} // namespace

PointSet build(const Choice& choice, qint64 card, int number) {
    switch (choice.kind) {
    case Kind::BySystems: {
        // Each ticked system adds a piece ending in ") OR", whose four characters the chop below
        // removes. Ticks 1 and 12 leave "(Sys_Nomer = 1) OR (Sys_Nomer = 0", and the "))" added
        // afterwards closes that condition and the AND group.
        QString s = head("Sys_Nomer,Sys_Nomer_Grup,X1,Y1", card, number) + QStringLiteral(")AND(");
        bool any = false;
        for (int i = 0; i < 12; ++i) {
            if (!choice.systems[i]) continue;
            any = true;
            s += QStringLiteral(" (Sys_Nomer = ") + QString::number(SystemOrder[i]) +
                 QStringLiteral(") OR");
        }
        // Without a tick this takes away the "AND(" itself: the whole diagnosis, no order.
        s.chop(4);
        // Within a system by point number: a server gives rows of one system in no order of
        // their own (the file happened to give them so).
        if (any) s += QStringLiteral(")) ORDER BY Sys_Nomer, Nomer_Toch");
        return {s, QCoreApplication::translate("Routes", "KORVEX diagnosis (by system)")};
    }
    case Kind::Express:
        return {head("X1,Y1", card, number) +
                    QStringLiteral(")  AND (TT.Express = true) ORDER BY Nomer_Toch "),
                QCoreApplication::translate("Routes", "KORVEX diagnosis (express)")};
    case Kind::Full:
        return {head("X1,Y1", card, number) + QStringLiteral(") ORDER BY Nomer_Toch"),
                QCoreApplication::translate("Routes", "KORVEX diagnosis (Full examination)")};
    case Kind::Individual: {
        const QString caption =
            QCoreApplication::translate("Routes", "KORVEX diagnosis (individual route)");
        // The number becomes part of a column name, so only 1 to 5 may pass; the caption is still
        // returned.
        if (choice.route < 1 || choice.route > 5) return {QString(), caption};
        const QString mar = QStringLiteral("Mar") + QString::number(choice.route);
        // One column both selects and orders: route 3 gives "Mar3<255) ORDER BY Mar3". A null
        // there fails the comparison, so that row drops out.
        return {head("Mar1,Mar2,Mar3,Mar4,Mar5,X1,Y1", card, number) + QStringLiteral(") AND (") +
                    mar + QStringLiteral("<255) ORDER BY ") + mar,
                caption};
    }
    }
    // Reached only by a Kind value outside the enumerators; statement and caption are then both
    // empty.
    return {};
}

} // namespace routequery
