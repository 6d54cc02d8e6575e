/*
 * Exercises SettingsStore on INI files in temporary folders that the tests make for themselves, so
 * no test depends on what another left behind. The usual path is to open a key, write or read
 * strings by name under it, and compare; some results are also read from the raw file through
 * QSettings. The conversions from text to integer and boolean are static and need no store. They
 * and a refused write report failure by throwing KorvexError, whose message has to contain the
 * name of the setting concerned.
 */
#include "base/korvexerror.h"
#include "base/settingsstore.h"

#include <QFile>
#include <QLockFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

// QTest runs the private slots in the order declared and feeds a slot from the one with the same
// name plus _data, so such a pair has to be renamed together.
class TestSettingsStore : public QObject {
    Q_OBJECT
private slots:
    void firstStartWritesEveryDefault();
    void handleRemembersLastOpenedKey();
    void missingValueReadsEmpty();
    void integerConversion_data();
    void integerConversion();
    void booleanConversion_data();
    void booleanConversion();
    void refusedWriteNamesTheValue();
    void lockLeftByKilledWriter_data();
    void lockLeftByKilledWriter();
};

void TestSettingsStore::firstStartWritesEveryDefault() {
    QTemporaryDir dir;
    const QString ini = dir.filePath("korvex.ini");
    {
        // The block destroys this handle before the second is made, so the reads below cannot lean
        // on a key it still had open.
        SettingsStore store(ini);
        QVERIFY(!store.KeyExists(SettingsStore::MainKey));
        store.WriteFirstStartDefaults();
        QVERIFY(store.KeyExists(SettingsStore::MainKey));
        QVERIFY(store.KeyExists(SettingsStore::DoctorKey));
        QVERIFY(store.KeyExists(SettingsStore::KrvKey));
    }
    // Read back through a second handle, as the next start does.
    SettingsStore store(ini);
    const QList<QPair<QString, QString>> mainValues = {
        {"Path", "data.vlm"}, {"Com_Port", "1"}, {"Auto", "1"},        {"AutoF", "1"},
        {"Porog", "70"},      {"Pause", "2400"}, {"SortMet", "-date"}, {"Sound", "1"}};
    store.OpenKey(SettingsStore::MainKey, false);
    for (const auto& [name, value] : mainValues)
        QCOMPARE(store.ReadString(name), value);
    QCOMPARE(store.ReadString("WorkDir"), QString()); // set only by the first start itself

    store.OpenKey(SettingsStore::DoctorKey, false);
    // QString() compares equal to any empty string, so these checks pass for a name stored empty
    // as well as for one not stored.
    for (int i = 1; i <= 5; ++i)
        QCOMPARE(store.ReadString(QString("Doc%1").arg(i)), QString());
    QCOMPARE(store.ReadString("ActiveDoc"), QString("1"));
    QCOMPARE(store.ReadString("Org"), QString());

    store.OpenKey(SettingsStore::KrvKey, false);
    for (int i = 1; i <= 5; ++i)
        QCOMPARE(store.ReadString(QString("Mar%1").arg(i)), QString("Маршрут%1").arg(i));

    // The raw file keeps the product's key layout.
    QSettings raw(ini, QSettings::IniFormat);
    QCOMPARE(raw.value("Software/Velmora-PK/Doctor/ActiveDoc").toString(), QString("1"));
    QCOMPARE(raw.value("Software/Velmora-PK/Krv/Mar3").toString(), QString("Маршрут3"));
}

void TestSettingsStore::handleRemembersLastOpenedKey() {
    QTemporaryDir dir;
    SettingsStore store(dir.filePath("s.ini"));
    store.OpenKey(SettingsStore::KrvKey, true);
    store.WriteString("Mar1", "Route one");
    store.OpenKey(SettingsStore::MainKey, true);
    // The same name is used under both keys on purpose: if OpenKey did not switch, this write
    // would replace "Route one" and the last two reads would show it.
    store.WriteString("Mar1", "main");
    QCOMPARE(store.ReadString("Mar1"), QString("main"));
    store.OpenKey(SettingsStore::KrvKey, false);
    QCOMPARE(store.ReadString("Mar1"), QString("Route one"));
    // Opening a key that does not exist without create fails and keeps the current key.
    QVERIFY(!store.OpenKey("\\Software\\Nobody\\", false));
    QCOMPARE(store.ReadString("Mar1"), QString("Route one"));
}

void TestSettingsStore::missingValueReadsEmpty() {
    QTemporaryDir dir;
    SettingsStore store(dir.filePath("s.ini"));
    store.OpenKey(SettingsStore::MainKey, true);
    QCOMPARE(store.ReadString("Porog"), QString());
    // An empty Porog is not a number: the reader's conversion fails and names it.
    try {
        SettingsStore::ToInteger("Porog", store.ReadString("Porog"));
        // QFAIL records the failure and returns; it is reached only if ToInteger came back without
        // throwing.
        QFAIL("empty text converted");
    } catch (const KorvexError& e) {
        QVERIFY(e.message().contains("Porog"));
    }
}

void TestSettingsStore::integerConversion_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("value");
    QTest::newRow("plain") << "2400" << true << 2400;
    QTest::newRow("negative") << "-5" << true << -5;
    QTest::newRow("plus sign") << "+7" << true << 7;
    // In the refused rows the 0 is filler: the conversion has to throw, so it is never compared.
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("letters") << "abc" << false << 0;
    // A leading number is not enough: the 70 must not be taken from "70x".
    QTest::newRow("trailing garbage") << "70x" << false << 0;
    // The blank comes first here, so this row shows that the text is not trimmed before it is
    // converted.
    QTest::newRow("blank inside") << " 70" << false << 0;
    QTest::newRow("decimal point") << "7.5" << false << 0;
    QTest::newRow("hex") << "0x10" << false << 0;
    // Above 2147483647, the largest 32-bit int, so it has to be refused and not wrapped or cut to
    // fit.
    QTest::newRow("too large") << "99999999999" << false << 0;
}

void TestSettingsStore::integerConversion() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, value);
    try {
        const int v = SettingsStore::ToInteger("Pause", text);
        // Returning is right for valid rows only: "2400" passes here and is compared, while "70x"
        // has to land in the catch, where valid must be false.
        QVERIFY2(valid, qPrintable("accepted: " + text));
        QCOMPARE(v, value);
    } catch (const KorvexError& e) {
        QVERIFY2(!valid, qPrintable("refused: " + text));
        QVERIFY(e.message().contains("Pause"));
        QVERIFY(e.message().contains("not a valid integer"));
    }
}

void TestSettingsStore::booleanConversion_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("value");
    QTest::newRow("0") << "0" << true << false;
    QTest::newRow("1") << "1" << true << true;
    // A number other than 0 and 1 is still accepted, and counts as true.
    QTest::newRow("other number") << "-1" << true << true;
    QTest::newRow("True") << "True" << true << true;
    QTest::newRow("False") << "False" << true << false;
    // Empty text is an error, not a silent false.
    QTest::newRow("empty") << "" << false << false;
    QTest::newRow("word") << "yes" << false << false;
}

void TestSettingsStore::booleanConversion() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(bool, value);
    try {
        const bool v = SettingsStore::ToBoolean("Sound", text);
        QVERIFY(valid);
        QCOMPARE(v, value);
    } catch (const KorvexError& e) {
        QVERIFY(!valid);
        QVERIFY(e.message().contains("Sound"));
    }
}

void TestSettingsStore::refusedWriteNamesTheValue() {
    QTemporaryDir dir;
    // The settings file sits below a regular file, so no one can create it (not even root,
    // who writes through read-only permissions).
    QFile blocker(dir.filePath("blocker"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SettingsStore store(dir.filePath("blocker/korvex.ini"));
    // Outside the try, because making the store and opening the key must not throw even though the
    // file cannot be created; the refusal is expected from WriteString.
    store.OpenKey(SettingsStore::MainKey, true);
    try {
        store.WriteString("SortMet", "Famili");
        QFAIL("write was not refused");
    } catch (const KorvexError& e) {
        QVERIFY2(e.message().contains("SortMet"), qPrintable(e.message()));
    }
}

// QSettings' lock file beside the INI file: one that a killed program left empty is no hold-up
// for a store made afterwards (QSettings alone would wait until it is 30 s old), one that a
// living writer holds stays its own.
void TestSettingsStore::lockLeftByKilledWriter_data() {
    QTest::addColumn<bool>("ownerLives");
    QTest::newRow("empty, its writer killed") << false;
    QTest::newRow("held by a living writer") << true;
}

void TestSettingsStore::lockLeftByKilledWriter() {
    QFETCH(bool, ownerLives);
    QTemporaryDir dir;
    const QString ini = dir.filePath("korvex.ini");
    const QString lockPath = ini + ".lock";
    // Declared at function level so that a lock taken below lasts until the test returns;
    // constructing it takes no lock yet.
    QLockFile living(lockPath);
    if (ownerLives) {
        QVERIFY(living.tryLock(0));
    } else {
        QFile left(lockPath);
        // Opening for writing creates the file with nothing in it, and it stays after the handle
        // closes: a lock file that names no owner.
        QVERIFY(left.open(QIODevice::WriteOnly));
    }

    // The store has to be made after the lock file is in place, since its construction is what
    // should clear an abandoned one.
    SettingsStore store(ini);
    QLockFile writer(lockPath);
    writer.setStaleLockTime(30000); // QSettings' own
    // With no waiting, the empty file, far younger than 30 s, would still block this lock had the
    // store not dealt with it, so success is expected there and failure where the owner lives.
    QCOMPARE(writer.tryLock(0), !ownerLives);
    if (ownerLives) return;
    // QSettings needs this same lock file to write, so it has to be released before WriteString.
    writer.unlock();
    store.OpenKey(SettingsStore::MainKey, true);
    store.WriteString("SortMet", "Famili");
    QCOMPARE(QSettings(ini, QSettings::IniFormat).value("Software/Velmora-PK/SortMet").toString(),
             QString("Famili"));
}

// Supplies a main without a GUI, so no display is needed; the .moc include after it is required
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
