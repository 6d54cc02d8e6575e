// The card list model on a file of many cards: rows read a batch at a time and the rest in
// later turns of the event loop, one consistent picture while cards are added, and the
// current card as a key whose data set holds that card alone.
#include "base/korvexerror.h"
#include "cards/cardlistmodel.h"
#include "db/connection.h"
#include "db/dataset.h"
#include "db/statements.h"
#include "support/fixtures.h"

#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "support/serverdb.h"
#include <QTest>
#include <QUuid>

namespace {
constexpr int kCards = 2000;

// `kCards` cards numbered 1..kCards with keys 1..kCards, surnames "Card<n>", each with a
// history text.
QString makeManyCards(const QString& path) {
    return fixtures::makeDatabase(
        path, {QStringLiteral(
                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                  "INSERT INTO Card_Index (\"index\", Number, Famili, Name, God, Date, Pol, Anam) "
                  "SELECT i, i, 'Card' || i, 'Name', 1950 + i % 50, 40000 + i, i % 2, "
                  "'history of card ' || i FROM n")
                  .arg(kCards)});
}

QList<qint64> keys(CardListModel& list) {
    QList<qint64> k;
    for (int r = 0; r < list.rowCount(); ++r)
        k << list.keyAt(r);
    return k;
}

// A write from another program on the same file, which does not wait for locks.
QString writeElsewhere(const QString& file, const QString& sql) {
    const QString name = QUuid::createUuid().toString();
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        db.open();
        QSqlQuery q(db);
        if (!q.exec(sql)) error = q.lastError().text();
    }
    QSqlDatabase::removeDatabase(name);
    return error;
}
} // namespace

class TestCardList : public QObject {
    Q_OBJECT
    QTemporaryDir* m_dir = nullptr;
    QString m_path;
    TestDatabase* m_db = nullptr;
    Connection* m_conn = nullptr;
    DataSet* m_current = nullptr;
    CardListModel* m_list = nullptr;

private slots:
    void init() {
        m_dir = new QTemporaryDir;
        m_path = makeManyCards(m_dir->filePath(QStringLiteral("many.vlm")));
        m_db = new TestDatabase(m_path);
        m_conn = new Connection;
        m_conn->setConnectionString(m_db->connectionString());
        m_conn->Open();
        m_current = new DataSet(m_conn, QStringLiteral("ADODataSet1"), m_conn);
        m_list = new CardListModel(m_conn, m_current, m_conn);
        m_list->setFirstReadMs(0); // the first batch only, whatever this machine's speed
    }
    void cleanup() {
        delete m_conn; // the list and the data set with it
        delete m_db;
        delete m_dir;
    }

    void readsABatchThenTheRestAndGivesTheFileBack() {
        m_list->setStatement(statements::CardsByNumber());
        m_list->open();
        QCOMPARE(m_list->rowCount(), CardListModel::kBatch);
        QVERIFY(m_list->canFetchMore());
        QCOMPARE(m_list->index(0, CardListModel::Number).data().toInt(), 1);
        QCOMPARE(m_list->index(0, CardListModel::Surname).data().toString(), "Card1");
        // While the statement is being read it holds the file's read lock: another program
        // cannot store a card. (The server hands its rows over whole, holding no lock.)
        const bool file = !OnServerBackend();
        if (file)
            QVERIFY(!writeElsewhere(m_path, "UPDATE Card_Index SET Tel = '1' WHERE Number = 1")
                         .isEmpty());
        m_list->fetchMore({});
        QCOMPARE(m_list->rowCount(), 2 * CardListModel::kBatch);
        // The rest comes without anybody scrolling, and the lock goes with the statement.
        QTRY_VERIFY(!m_list->canFetchMore());
        QCOMPARE(m_list->rowCount(), kCards);
        if (file)
            QCOMPARE(writeElsewhere(m_path, "UPDATE Card_Index SET Tel = '1' WHERE Number = 1"),
                     QString());
        QList<qint64> expected;
        for (int k = 1; k <= kCards; ++k)
            expected << k;
        QCOMPARE(keys(*m_list), expected);
        // The shown columns only: the history text is no column of the list.
        QCOMPARE(m_list->columnCount(), int(CardListModel::ColumnCount));
        for (int c = 0; c < m_list->columnCount(); ++c)
            QVERIFY(!m_list->index(5, c).data().toString().contains("history"));
    }

    void aHeldRestWaitsForItsReleaseButNotWhatIsAskedFor() {
        m_list->setFirstReadMs(60000); // time enough for every card: held, the first batch only
        m_list->holdRest(true);
        m_list->setStatement(statements::CardsByNumber());
        m_list->open();
        QCOMPARE(m_list->rowCount(), CardListModel::kBatch);
        // Turns of the event loop read nothing more, a sort reads its first batch only ...
        QTest::qWait(50);
        QCOMPARE(m_list->rowCount(), CardListModel::kBatch);
        m_list->requery();
        QTest::qWait(20);
        QCOMPARE(m_list->rowCount(), CardListModel::kBatch);
        // ... what a view asks for is read ...
        m_list->fetchMore({});
        QCOMPARE(m_list->rowCount(), 2 * CardListModel::kBatch);
        QTest::qWait(20);
        QCOMPARE(m_list->rowCount(), 2 * CardListModel::kBatch);
        // ... and the release goes on with the rest.
        m_list->holdRest(false);
        QTRY_COMPARE(m_list->rowCount(), kCards);
        QVERIFY(!m_list->canFetchMore());
    }

    void cardsAddedWhileTheListIsReadNeitherRepeatNorLoseRows_data() {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<bool>("throughTheCurrentCard");
        QTest::newRow("newest first, stored by the program")
            << statements::CardsByDate() << false;
        QTest::newRow("alphabetical, a new card typed in")
            << statements::CardsAlphabetical() << true;
        QTest::newRow("by number, a new card typed in") << statements::CardsByNumber() << true;
    }
    void cardsAddedWhileTheListIsReadNeitherRepeatNorLoseRows() {
        QFETCH(QString, statement);
        QFETCH(bool, throughTheCurrentCard);
        m_list->setStatement(statement);
        m_list->open();
        const int before = m_list->rowCount();
        QVERIFY(before < kCards);
        // Scrolling on, a batch at a time, with a card added between the batches.
        for (int i = 0; i < 3; ++i) {
            if (throughTheCurrentCard) {
                m_current->Append();
                m_current->setValue("Famili", QStringLiteral("AAnew%1").arg(i));
                m_current->setValue("Number", kCards + 1 + i);
                m_current->setValue("Date", QDate(2030, 1, 1 + i));
                m_current->Post();
            } else {
                m_conn->ExecutePrepared(
                    "INSERT INTO Card_Index (Number, Famili, Date) VALUES (?, ?, ?)",
                    {kCards + 1 + i, QStringLiteral("AAnew%1").arg(i), 50000 + i});
            }
            m_list->fetchMore({});
        }
        m_list->fetchAll();
        const QList<qint64> shown = keys(*m_list);
        const QSet<qint64> unique(shown.cbegin(), shown.cend());
        QCOMPARE(unique.size(), shown.size());
        for (qint64 k = 1; k <= kCards; ++k)
            QVERIFY2(unique.contains(k), qPrintable(QString::number(k)));
        // Stored through the current card, the list is read again with the card in it and
        // the card current; a write of its own is seen at the next reading.
        QCOMPARE(m_list->rowCount(), throughTheCurrentCard ? kCards + 3 : kCards);
        m_list->requery();
        m_list->fetchAll();
        QCOMPARE(m_list->rowCount(), kCards + 3);
        const QList<qint64> again = keys(*m_list);
        QCOMPARE(QSet<qint64>(again.cbegin(), again.cend()).size(), kCards + 3);
        if (throughTheCurrentCard)
            QCOMPARE(m_current->asString("Famili"), QStringLiteral("AAnew2"));
    }

    void theCurrentCardIsAKey() {
        m_list->setStatement(statements::CardsByNumber());
        m_list->open();
        QCOMPARE(m_list->currentRow(), 0);
        QCOMPARE(m_current->RecordCount(), 1);
        QCOMPARE(m_current->asString("Anam"), QStringLiteral("history of card 1"));

        // A card far down the list: it is read up to it.
        QVERIFY(m_list->setCurrentKey(1500));
        QCOMPARE(m_list->currentRow(), 1499);
        QCOMPARE(m_current->asInteger("Number"), 1500);
        QCOMPARE(m_list->headerData(1499, Qt::Vertical).toString(), QStringLiteral("\u25B6"));
        QCOMPARE(m_list->headerData(0, Qt::Vertical).toString(), QString());
        QVERIFY(!m_list->setCurrentKey(kCards + 50));
        QCOMPARE(m_list->currentRow(), 1499);

        // A text typed into the current card is stored when another card becomes current.
        m_current->Edit();
        m_current->setValue("Zakl", QStringLiteral("typed"));
        m_list->setCurrentRow(3);
        QCOMPARE(m_current->asInteger("Number"), 4);
        QVERIFY(m_current->state() == DataSet::State::Browse);
        QVERIFY(m_list->setCurrentKey(1500));
        QCOMPARE(m_current->asString("Zakl"), QStringLiteral("typed"));

        // A card before it deleted elsewhere: read again, the same card is current a row up.
        m_conn->Execute("DELETE FROM Card_Index WHERE Number = 10");
        m_list->requery();
        QCOMPARE(m_list->currentRow(), 1498);
        QCOMPARE(m_current->asInteger("Number"), 1500);

        // The current card deleted: the card that takes its place becomes current.
        m_current->Delete();
        QCOMPARE(m_list->currentRow(), 1498);
        QCOMPARE(m_current->asInteger("Number"), 1501);
        QCOMPARE(m_list->cardCount(), kCards - 2);

        // Search: the first card of the list's order whose surname begins with the text.
        QVERIFY(m_list->locate(CardListModel::Surname, QStringLiteral("Card19")));
        QCOMPARE(m_current->asInteger("Number"), 19);
        QVERIFY(!m_list->locate(CardListModel::Surname, QStringLiteral("card19")));
        QCOMPARE(m_current->asInteger("Number"), 19);

        // An empty list has no current card, and its data set no row.
        m_list->setStatement("select * from Card_Index WHERE Number < 0");
        m_list->open();
        QCOMPARE(m_list->currentRow(), -1);
        QVERIFY(m_current->Active());
        QVERIFY(m_current->IsEmpty());

        // Closing the connection empties the list.
        m_list->setStatement(statements::CardsByNumber());
        m_list->open();
        m_conn->Close();
        QCOMPARE(m_list->rowCount(), 0);
        QVERIFY(!m_list->isOpen());
        QVERIFY(!m_current->Active());
    }

    void aStatementTheEngineRefusesLeavesTheListClosed() {
        m_list->setStatement("select * from No_Such_Table");
        QVERIFY_THROWS_EXCEPTION(KorvexError, m_list->open());
        QVERIFY(!m_list->isOpen());
        QCOMPARE(m_list->rowCount(), 0);
        QCOMPARE(m_list->currentRow(), -1);
    }
};

QTEST_MAIN(TestCardList)
#include "tst_cardlist.moc"
