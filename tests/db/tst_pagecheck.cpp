// The check of every page of the database: not at start (its cost grows with the file) but on
// a worker thread once the window is up, and before an Open of a file not checked before.
// Damage found there is said once and nothing more is written to the file.
#include "cards/newcard.h"
#include "db/connection.h"
#include "db/databasefiles.h"
#include "db/dataset.h"
#include "support/fixtures.h"
#include "support/modal.h"
#include "support/windowfixture.h"
#include "support/windowparts.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>
#include <QtTest>

using namespace fixtures;

namespace {
constexpr int kCards = 1500;

// Cards with one diagnosis each and a score for every point: the measurements fill most of
// the file, in the order of the cards.
QStringList manyCards() {
    const QString n = QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ")
                          .arg(kCards);
    return {n + QStringLiteral("INSERT INTO Card_Index (Number, Famili, Name, Date, Pol) "
                               "SELECT i, 'Card' || i, 'Anna', 40000 + i, 0 FROM n"),
            n + QStringLiteral("INSERT INTO Table_Date_Krv (Nomer_Izm, Ind_Kl, Data_Izmer, Utest) "
                               "SELECT 1, i, 40000 + i, 3.5 FROM n"),
            QStringLiteral("WITH RECURSIVE p(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM p "
                           "WHERE k < 87) INSERT INTO Tabl_Izmer_Krv (Ind_kl, Ind_izmer, "
                           "Base_Left, Base_Right, Ind_Toch) SELECT d.Ind_Kl, 1, 50, 60, p.k "
                           "FROM Table_Date_Krv d, p ORDER BY d.Ind_Kl, p.k")};
}

// Overwrites with 0xFF a leaf page of the measurements from the middle of the file: the rows
// of the cards in the middle, which the start does not read.
void damagePageInTheMiddle(const QString& path) {
    const QString name = QUuid::createUuid().toString();
    qint64 page = 0, pageSize = 0, pages = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec("PRAGMA page_size") && q.next());
        pageSize = q.value(0).toLongLong();
        QVERIFY(q.exec("PRAGMA page_count") && q.next());
        pages = q.value(0).toLongLong();
        QVERIFY(q.exec("SELECT pageno FROM dbstat WHERE name = 'Tabl_Izmer_Krv' AND "
                       "pagetype = 'leaf' ORDER BY path"));
        QList<qint64> leaves;
        while (q.next())
            leaves << q.value(0).toLongLong();
        QVERIFY2(leaves.size() > 100, qPrintable(QString::number(leaves.size()) + " leaves of " + QString::number(pages)));
        page = leaves[leaves.size() / 2];
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    QVERIFY(page > pages / 4 && page < pages * 3 / 4); // deep in the file
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite) && f.seek((page - 1) * pageSize));
    QCOMPARE(f.write(QByteArray(int(pageSize), char(0xFF))), pageSize);
}

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Fills the new card window and presses Ok.
void tryNewCard(QWidget* w, const QString& surname) {
    withModal([w] { invoke(w, "ToolButton6Click"); },
              [&](QDialog* d) {
                  auto* f = static_cast<TForm2*>(d);
                  f->Edit1->setText(surname);
                  f->Edit2->setText(QStringLiteral("Anna"));
                  f->Edit4->setText(QStringLiteral("1985"));
                  f->RadioButton2->setChecked(true);
                  f->Button1->click();
              });
}

QStringList damageNotices(const ScriptedPrompts& prompts) {
    QStringList out;
    for (const auto& m : prompts.messages)
        if (m.text.contains(QLatin1String("is damaged:"))) out << m.text;
    return out;
}
} // namespace

class TestPageCheck : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // The window comes up on the file either way; damage is said once, after the start, and
    // from then on the file is not written to (a new card is refused, the bytes stay).
    void backgroundCheckAfterTheStart_data() {
        QTest::addColumn<bool>("damaged");
        QTest::newRow("intact file") << false;
        QTest::newRow("damaged page deep in the file") << true;
    }
    void backgroundCheckAfterTheStart() {
        QFETCH(bool, damaged);
        WindowFixture f(manyCards(), [&](WindowFixture& fx) {
            if (damaged) damagePageInTheMiddle(fx.file("data.vlm"));
        });
        const QString file = f.file("data.vlm");
        DatabaseFiles* db = files(f.w);
        QVERIFY(db->ADOConnection1->Connected());
        QVERIFY(QFileInfo(db->ADOConnection1->filePath()) == QFileInfo(file));
        QCOMPARE(db->CardList->cardCount(), kCards);
        QVERIFY(damageNotices(f.prompts).isEmpty()); // nothing said during the start

        QTRY_COMPARE_WITH_TIMEOUT(db->PageChecksDone(), 1, 60000);
        const QStringList notices = damageNotices(f.prompts);
        QCOMPARE(notices.size(), damaged ? 1 : 0);
        QCOMPARE(db->Damaged(), damaged);
        if (damaged) {
            QVERIFY2(notices.first().contains(QDir::toNativeSeparators(db->ADOConnection1->filePath())),
                     qPrintable(notices.first()));
            QVERIFY2(notices.first().contains("Restore from backup") &&
                         notices.first().contains("Save as"),
                     qPrintable(notices.first()));
        }

        const QByteArray before = bytesOf(file);
        f.prompts.messages.clear();
        tryNewCard(f.w, QStringLiteral("Zorina"));
        if (damaged) {
            QCOMPARE(bytesOf(file), before);
            QVERIFY2(f.messageTexts().join('|').contains("nothing is written"),
                     qPrintable(f.messageTexts().join('|')));
            // The close makes no backup of it and checks nothing again: said once.
            db->BackupAtClose();
            QCOMPARE(bytesOf(file), before);
            QVERIFY(damageNotices(f.prompts).isEmpty());
        } else {
            QVERIFY(bytesOf(file) != before); // the card was stored: writes work
            QCOMPARE(queryValue(file, "SELECT count(*) FROM Card_Index").toInt(), kCards + 1);
        }
    }

    // Open of a file the program has not checked before reads every page first, and keeps
    // the all-or-nothing rule: damaged, it is refused and the program stays on its file.
    void openOfANewFileRunsTheCheck() {
        WindowFixture f;
        const QString current = files(f.w)->ADOConnection1->filePath();
        const QString candidate = f.file("other.vlm");
        makeDatabase(candidate, manyCards());
        damagePageInTheMiddle(candidate);
        const QByteArray before = bytesOf(candidate);
        f.prompts.files << candidate;
        action(f.w, "N4")->trigger();
        const QString shown = f.messageTexts().join('|');
        QVERIFY2(shown.contains("malformed") && shown.contains(candidate), qPrintable(shown));
        QCOMPARE(files(f.w)->ADOConnection1->filePath(), current);
        QCOMPARE(bytesOf(candidate), before);
    }
};

QTEST_MAIN(TestPageCheck)
#include "tst_pagecheck.moc"
