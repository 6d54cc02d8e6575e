// The alphabetical order of the card list as the engine sorts it: for every locale the order
// the user sees is the collator's own, case ignored, whatever the mix of scripts, case,
// blanks and empty names.
#include "db/connection.h"
#include "db/sqldialect.h"
#include "db/statements.h"
#include "support/fixtures.h"

#include <QCollator>
#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QString kTemplate = QStringLiteral(KORVEX_APP_DIR "/etalon.ett");

QString sqlText(const QString& s) {
    return QLatin1Char('\'') + QString(s).replace(QLatin1Char('\''), QLatin1String("''")) +
           QLatin1Char('\'');
}
} // namespace

class TstTextOrder : public QObject {
    Q_OBJECT
private slots:
    void alphabeticalOrder_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("expected"); // a fixed order where ties cannot occur
        const QStringList mixed{"Петров", "petrov", "Ёлкин", "елкин", "Ежов", "ivanov",
                                "Ivanova", "IVANOV", "Андреев", "", " Борисов", "Борисов ",
                                "Жуков", "zhukov", "O'Brien", "Ödegaard", "1 мая", "a b",
                                "ab"};
        const QList<std::pair<const char*, QLocale>> locales{
            {"ru_RU", QLocale(QLocale::Russian, QLocale::Russia)},
            {"en_US", QLocale(QLocale::English, QLocale::UnitedStates)},
            {"C", QLocale::c()}};
        for (const auto& [name, locale] : locales) {
            QTest::addRow("%s mixed", name) << locale << mixed << QStringList();
            QTest::addRow("%s Cyrillic", name)
                << locale << QStringList{"Жуков", "Ёлкин", "Андреев", "борисов", "Егоров"}
                << QStringList{"Андреев", "борисов", "Егоров", "Ёлкин", "Жуков"};
            QTest::addRow("%s Latin", name)
                << locale << QStringList{"Smith", "adams", "Brown", "", "baker"}
                << QStringList{"", "adams", "baker", "Brown", "Smith"};
        }
    }
    void alphabeticalOrder() {
        QFETCH(QLocale, locale);
        QFETCH(QStringList, names);
        QFETCH(QStringList, expected);
        const QLocale previous;
        QLocale::setDefault(locale);
        auto restore = qScopeGuard([&] { QLocale::setDefault(previous); });

        // Many rows, so that the engine's sorter compares each name with many others and the
        // same texts come back again and again.
        QStringList rows = names;
        QRandomGenerator random(17);
        for (int i = 0; i < 2000; ++i) {
            QString n = names.at(random.bounded(int(names.size())));
            if (i % 3 == 0) n += QString::number(random.bounded(50));
            rows << n;
        }
        QTemporaryDir dir;
        const QString file = dir.filePath("order.vlm");
        QVERIFY(QFile::copy(kTemplate, file));
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        QStringList sql{"BEGIN", "INSERT INTO Card_Index (Number, Famili) VALUES (0, NULL)"};
        for (int i = 0; i < rows.size(); ++i)
            sql << QStringLiteral("INSERT INTO Card_Index (Number, Famili) VALUES (%1, %2)")
                       .arg(i + 1)
                       .arg(sqlText(rows.at(i)));
        sql << "COMMIT";
        fixtures::execSql(file, sql);

        Connection c;
        c.setConnectionString(Connection::BuildConnectionString(file));
        c.Open();
        // The comparison the list has always used: the locale's collator (C sorts as en_US),
        // case ignored, on the whole texts.
        QCollator reference(locale.language() == QLocale::C
                                ? QLocale(QLocale::English, QLocale::UnitedStates)
                                : locale);
        reference.setCaseSensitivity(Qt::CaseInsensitive);
        for (int round = 0; round < 2; ++round) { // also once the first sort's keys are gone
            QSqlQuery q(c.database());
            QVERIFY(q.exec(translateSql(statements::CardsAlphabetical(), {}, c.textColumns()).text));
            QVariantList got;
            while (q.next())
                got << q.value(QStringLiteral("Famili"));
            QCOMPARE(got.size(), rows.size() + 1);
            QVERIFY(got.first().isNull()); // no surname at all comes first
            QStringList order;
            for (qsizetype i = 1; i < got.size(); ++i)
                order << got.at(i).toString();
            for (qsizetype i = 1; i < order.size(); ++i)
                if (reference.compare(order.at(i - 1), order.at(i)) > 0)
                    QFAIL(qPrintable(QStringLiteral("'%1' before '%2'")
                                         .arg(order.at(i - 1), order.at(i))));
            QStringList sortedRows = rows, sortedOrder = order;
            sortedRows.sort();
            sortedOrder.sort();
            QCOMPARE(sortedOrder, sortedRows);
            if (!expected.isEmpty()) {
                QStringList firstOfEach;
                for (const QString& n : std::as_const(order))
                    if (names.contains(n) && !firstOfEach.contains(n)) firstOfEach << n;
                QCOMPARE(firstOfEach, expected);
            }
        }
    }
};

QTEST_MAIN(TstTextOrder)
#include "tst_textorder.moc"
