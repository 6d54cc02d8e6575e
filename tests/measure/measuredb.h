#pragma once
// A database file made from the built template with one card, its diagnoses and the 87
// measurement rows of its last diagnosis, opened with the two models the point store works on
// (the point set and the diagnosis list, with the statements of the diagnosis page). Run as
// <name>_server, the models work on a server database made from that file.
#include "db/connection.h"
#include "db/statements.h"
#include "diagnosis/diagnosislistmodel.h"
#include "diagnosis/diagnosispointstore.h"
#include "diagnosis/diagnosisrecords.h"
#include "diagnosis/pointtablemodel.h"
#include "support/fixtures.h"
#include "support/serverdb.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QVariant>
#include <memory>
#include <optional>

struct MeasureDb {
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<TestDatabase> database; // the file, or a server database with its rows
    Connection conn;
    PointTableModel points{&conn};
    DiagnosisListModel diagnoses{&conn};
    DiagnosisRecords records{&conn, &diagnoses, &points};
    // The store of the last diagnosis, its Utest taken as known (the engine's point phase).
    DiagnosisPointStore store{records};

    // `diagnosisCount` diagnoses numbered 1.. of card 1; the last one has its 87 rows.
    explicit MeasureDb(int diagnosisCount = 1) {
        path = dir.filePath(QStringLiteral("data.vlm"));
        if (!QFile::copy(QStringLiteral(KORVEX_APP_DIR "/etalon.ett"), path))
            qFatal("no template: build the etalon target");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        QStringList sql{
            QStringLiteral("BEGIN"),
            QStringLiteral("INSERT INTO Card_Index (Number, Famili) VALUES (1, 'Test')")};
        for (int n = 1; n <= diagnosisCount; ++n)
            sql << QStringLiteral("INSERT INTO Table_Date_Krv (Nomer_Izm, Ind_Kl) VALUES (%1, 1)")
                       .arg(n);
        for (int k = 1; k <= 87; ++k)
            sql << QStringLiteral("INSERT INTO Tabl_Izmer_Krv (Ind_kl, Ind_izmer, Ind_Toch) VALUES "
                                  "(1, %1, %2)")
                       .arg(diagnosisCount)
                       .arg(k);
        sql << QStringLiteral("COMMIT");
        fixtures::execSql(path, sql);

        database = std::make_unique<TestDatabase>(path);
        conn.setConnectionString(database->connectionString());
        conn.Open();
        diagnoses.read(1);
        points.show(statements::PointSetOfDiagnosis(1, diagnosisCount));
        store.Begin(1, diagnosisCount, true);
    }

    // What the database holds, read on a connection of its own.
    QVariant storedValue(const QString& sql) const { return database->value(sql); }
    // Base_Left or Base_Right of point `k` of the last diagnosis; nullopt for NULL.
    std::optional<int> score(int k, bool left) const {
        const QVariant v =
            storedValue(QStringLiteral("SELECT %1 FROM Tabl_Izmer_Krv WHERE Ind_Toch "
                                       "= %2 AND Ind_izmer = (SELECT max(Ind_izmer) "
                                       "FROM Tabl_Izmer_Krv)")
                            .arg(left ? "Base_Left" : "Base_Right")
                            .arg(k));
        if (v.isNull()) return std::nullopt;
        return v.toInt();
    }
};
