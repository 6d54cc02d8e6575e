// The capture-replay tool on the edge cases of capture: each row is a script and the lines the
// tool must print for its frames.
#include <QFile>
#include <QProcess>
#include <QTest>

namespace {

// `times` copies of a line.
QStringList repeat(const QString& line, int times) {
    QStringList out;
    for (int i = 0; i < times; ++i)
        out << line;
    return out;
}

// Result of one run of the tool. The exit code stays at -1 unless the process ended normally, so a
// crash can't pass for the 0 or 1 that the tests expect.
struct Run {
    int exitCode = -1;
    QStringList lines;
    QString error;
};

// Feeds the script to a new process through standard input, one entry per line, and collects both
// output streams after it ends. A start failure or a run beyond 60 s calls qFatal, which ends the
// whole test program and not just the current row.
Run runTool(const QStringList& script) {
    QProcess tool;
    tool.start(QStringLiteral(KORVEX_APP_DIR "/capture-replay"), QStringList());
    if (!tool.waitForStarted()) qFatal("capture-replay does not start");
    tool.write((script.join('\n') + '\n').toUtf8());
    // Signals end of input. Without it a tool that reads to the end would wait for more lines
    // until the timeout.
    tool.closeWriteChannel();
    if (!tool.waitForFinished(60000)) qFatal("capture-replay does not end");
    Run r;
    r.exitCode = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    const QString out = QString::fromUtf8(tool.readAllStandardOutput());
    // Dropping empty parts removes the one after the final newline, but it also hides blank lines
    // in the output; recordedSession keeps them in its comparison.
    r.lines = out.split('\n', Qt::SkipEmptyParts);
    r.error = QString::fromUtf8(tool.readAllStandardError());
    return r;
}

} // namespace

// Every row starts its own process, so contact, reference and point phase never carry over from
// one row to the next.
class TestCaptureReplay : public QObject {
    Q_OBJECT
private slots:
    void edgeCases_data();
    void edgeCases();
    void rejectsBadLines_data();
    void rejectsBadLines();
    void recordedSession();
};

// Only frame lines print: "-" when nothing results, otherwise the action. Settings such as
// "active" or "column" print nothing, so the expected list has one entry per frame and not per
// script line.
void TestCaptureReplay::edgeCases_data() {
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QStringList>("expected");

    // The last field is the marker: B makes the reading the determined Utest, F is an ordinary
    // reading of the sweep, and C ends the sweep without one.
    const QString determined = "frame EA 6 2.10 B";
    QTest::newRow("Utest determined") << QStringList{"active 1", "frame EA 5 2.05 F", determined}
                                      << QStringList{"-", "utest 2.10"};
    QTest::newRow("Utest with current 0 is 0.1")
        << QStringList{"active 1", "frame EA 0 2.50 B"} << QStringList{"utest 0.10"};
    QTest::newRow("no diagnosis: selection ignored")
        << QStringList{determined, "frame EA 12 3.97 C"} << QStringList{"-", "-"};
    QTest::newRow("end at 3.97 alarms, 3.96 does not")
        << QStringList{"active 1", "frame EA 12 3.97 C", "frame EA 12 3.96 C"}
        << QStringList{"alarm", "-"};
    // The determined Utest leaves one restart pending. The first standby frame uses it up, so the
    // second prints "-".
    QTest::newRow("standby after Utest restarts the device once")
        << QStringList{"active 1", determined, "frame E8 0", "frame E8 0"}
        << QStringList{"utest 2.10", "resume", "-"};
    // The sweep's own currents are no touch: no contact is carried into the points.
    QTest::newRow("sweep currents start no contact")
        << (QStringList{"active 1"} << repeat("frame EA 7 2.05 F", 90) << determined
                                    << "frame EB 0.20")
        << (repeat("-", 90) << "utest 2.10" << "-");
    // A sweep whose last frame was lost: the device is back in standby, so it sweeps again.
    QTest::newRow("standby after an unfinished sweep sweeps again")
        << QStringList{"active 1", "frame EA 5 2.05 F", "frame E8 0", "frame E8 0"}
        << QStringList{"-", "resume", "-"};
    // Differs from the unfinished sweep by the C frame: the sweep has ended properly, so standby
    // is expected and must not start another.
    QTest::newRow("standby after a sweep that found no Utest does nothing")
        << QStringList{"active 1", "frame EA 5 2.05 F", "frame EA 12 3.97 C", "frame E8 0"}
        << QStringList{"-", "alarm", "-"};
    QTest::newRow("standby without Utest does nothing")
        << QStringList{"active 1", "frame E8 0", "frame E4 999"} << QStringList{"-", "-"};

    // From a fresh engine a steady current takes the point on the 81st frame.
    QTest::newRow("7.3 stores 7 on the 81st frame")
        << (QStringList{"active 1"} << repeat("frame EB 7.30", 81))
        << (repeat("-", 80) << "store 7 L; pause 2400");
    // The reference starts at 0, so frames 1 to 11 don't count and the 11th renews it; 70 more
    // reach the threshold, 11 + 70 = 81. An exact half rounds down, hence 7 here and 8 for 7.6.
    QTest::newRow("7.5 stores 7") << (QStringList{"active 1"} << repeat("frame EB 7.50", 81))
                                  << (repeat("-", 80) << "store 7 L; pause 2400");
    // Column 5 is the right side; rows without a column line store to the left. The pause printed
    // with the point is the one set by "pausems", 2400 by default.
    QTest::newRow("7.6 stores 8, right side, pause 100")
        << (QStringList{"active 1", "column 5", "pausems 100"} << repeat("frame EB 7.60", 81))
        << (repeat("-", 80) << "store 8 R; pause 100");
    QTest::newRow("point end frames count as samples")
        << (QStringList{"active 1"} << repeat("frame EC 3.20", 81))
        << (repeat("-", 80) << "store 3 L; pause 2400");
    QTest::newRow("no automatic capture outside a diagnosis")
        << repeat("frame EB 7.30", 81) << repeat("-", 81);

    // Ten samples are too few for a point, so the drop to 0.10 records 50. That also ends the
    // contact, which is why the second 0.10 prints "-".
    QTest::newRow("interrupted contact holds 50")
        << (QStringList{"active 1"} << repeat("frame EB 5.00", 10) << "frame EB 0.10"
                                    << "frame EB 0.10")
        << (repeat("-", 10) << "hold 50 L"
                            << "-");
    QTest::newRow("hold without a side column")
        << (QStringList{"active 1", "column 3", "frame EB 5.00", "frame EB 0.00"})
        << QStringList{"-", "hold 50 -"};
    // Both bounds are strict: contact starts above 0.4 and ends below it. After 0.39 has ended the
    // contact, 0.40 starts no new one, so the final 0.10 has nothing to hold.
    QTest::newRow("0.4 neither ends nor starts a contact")
        << QStringList{"active 1",      "frame EB 5.00", "frame EB 0.40",
                       "frame EB 0.39", "frame EB 0.40", "frame EB 0.10"}
        << QStringList{"-", "-", "hold 50 L", "-", "-"};

    // One frame from 15.2 up to but not including 16 is enough, with no stable run. The score is
    // 15 even for 15.90, and the pause is a fixed 1500 instead of the "pausems" value.
    QTest::newRow("overload in the point phase: 15.2 stores 15, 16.0 nothing")
        << QStringList{"active 1",       determined,       "settled",
                       "frame EB 15.20", "frame EB 16.00", "frame EB 15.90"}
        << QStringList{"utest 2.10", "store 15 L; pause 1500", "-", "store 15 L; pause 1500"};
    // The steady-current rows above store without a determined Utest; the overload does need the
    // point phase that it brings.
    QTest::newRow("no overload store before the point phase")
        << QStringList{"active 1", "frame EB 15.20"} << QStringList{"-"};
    // 90 frames are more than the 81 that would otherwise take a point, so the dashes can only
    // come from settling.
    QTest::newRow("settling takes no point")
        << (QStringList{"active 1", determined} << repeat("frame EB 7.30", 90))
        << (QStringList{"utest 2.10"} << repeat("-", 90));
    QTest::newRow("settled: the overload stores")
        << QStringList{"active 1", determined, "frame EB 15.20", "settled", "frame EB 15.20"}
        << QStringList{"utest 2.10", "-", "store 15 L; pause 1500"};
    // "settled" comes before the new diagnosis, so the last dash is due to the cleared point phase
    // and not to settling.
    QTest::newRow("active 1 clears the point phase")
        << QStringList{"active 1", determined, "settled", "active 0", "active 1", "frame EB 15.20"}
        << QStringList{"utest 2.10", "-"};

    // "Porog" counts only until the first contact sample, which forces 70; no sample, no point.
    QTest::newRow("porog 0 takes nothing without a touch")
        << QStringList{"active 1", "porog 0", "frame EB 0.10", "frame EB 5.00", "frame EB 0.10"}
        << QStringList{"-", "-", "hold 50 L"};

    // In manual mode an EB frame arms the capture and the next EC frame stores once, which is why
    // the second EC prints "-". 7.90 is truncated to 7, whereas automatic mode would round it to
    // 8; 0.50 gives the special score 51.
    QTest::newRow("manual: end frame after currents stores truncated")
        << QStringList{"auto 0",        "active 1",      "frame EB 7.90", "frame EB 7.90",
                       "frame EC 7.90", "frame EC 7.90", "frame EB 0.50", "frame EC 0.50"}
        << QStringList{"-", "-", "store 7 L", "-", "-", "store 51 L"};
    QTest::newRow("manual: end frame alone stores nothing")
        << QStringList{"auto 0", "active 1", "frame EC 7.90"} << QStringList{"-"};
    QTest::newRow("manual: nothing outside a diagnosis")
        << QStringList{"auto 0", "frame EB 7.90", "frame EC 7.90"} << QStringList{"-", "-"};
    QTest::newRow("manual: 16 and more are off the scale, nothing stored")
        << QStringList{"auto 0", "active 1", "column 5", "frame EB 18.00", "frame EC 18.00"}
        << QStringList{"-", "-"};

    // Comments, blank lines, "mode" lines and a lone "-" are skipped without output, so only the
    // determined frame prints.
    QTest::newRow("frame-replay output is taken as it is")
        << QStringList{"# a session", "", "active 1", "mode 32 2", "-", determined}
        << QStringList{"utest 2.10"};
}

// The error text is compared first because a failed QCOMPARE leaves the function: a rejected
// script then shows the tool's own message instead of a list mismatch.
void TestCaptureReplay::edgeCases() {
    QFETCH(QStringList, script);
    QFETCH(QStringList, expected);
    const Run r = runTool(script);
    QCOMPARE(r.error, QString());
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.lines, expected);
}

void TestCaptureReplay::rejectsBadLines_data() {
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<int>("printed"); // lines printed before the bad one stops the run
    QTest::addColumn<QString>("error");
    QTest::newRow("unknown word") << QStringList{"frame EB 1.00", "touch 5"} << 1
                                  << "capture-replay: line 2: unknown line: touch 5\n";
    QTest::newRow("current beyond two digits")
        << QStringList{"frame EB 100.00"} << 0
        << "capture-replay: line 1: expected: frame EB V (current 0..99.99)\n";
    QTest::newRow("three decimals") << QStringList{"frame EB 1.005"} << 0
                                    << "capture-replay: line 1: expected: frame EB V (current "
                                       "0..99.99)\n";
    QTest::newRow("marker digit that is no thousands digit")
        << QStringList{"active 1", "frame EA 12 2.10 5"} << 0
        << "capture-replay: line 2: no frame of the device carries these values\n";
    QTest::newRow("negative beyond -99")
        << QStringList{"frame E8 -150"} << 0
        << "capture-replay: line 1: no frame of the device carries these values\n";
    QTest::newRow("not a frame header") << QStringList{"frame E9 1"} << 0
                                        << "capture-replay: line 1: E9 is not the header of a "
                                           "4- or 8-byte frame\n";
    QTest::newRow("flag not 0 or 1")
        << QStringList{"auto 2"} << 0 << "capture-replay: line 1: unknown line: auto 2\n";
    // 13 characters, 300 spaces and the "x" make 314, over the limit of 256. The "x" keeps the
    // padding from being mere trailing space.
    QTest::newRow("line too long") << QStringList{"frame EB 1.00" + QString(300, ' ') + "x"} << 0
                                   << "capture-replay: line 1: line longer than 256 characters\n";
}

void TestCaptureReplay::rejectsBadLines() {
    QFETCH(QStringList, script);
    QFETCH(int, printed);
    QFETCH(QString, error);
    const Run r = runTool(script);
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.lines.size(), printed);
    QCOMPARE(r.error, error);
}

// A whole session from a file (the sweep, settling, automatic points with a broken contact and
// an overload, a manual point, a restart, a sweep ending without Utest, frames after Save):
// one output line per frame, as in the expected file.
void TestCaptureReplay::recordedSession() {
    const QString dir = QStringLiteral(KORVEX_SOURCE_DIR "/tests/measure/");
    QProcess tool;
    tool.start(QStringLiteral(KORVEX_APP_DIR "/capture-replay"),
               QStringList{dir + "capture_session.txt"});
    // Also returns false when the process could not start, so no separate start check is needed.
    QVERIFY(tool.waitForFinished(30000));
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tool.exitCode(), 0);
    QFile expected(dir + "capture_session.expected");
    QVERIFY(expected.open(QIODevice::ReadOnly | QIODevice::Text));
    // Empty parts are kept here, so blank lines and the final newline must match too. Comparing
    // lists lets a failure name the first differing line.
    QCOMPARE(QString::fromLatin1(tool.readAllStandardOutput()).split('\n'),
             QString::fromLatin1(expected.readAll()).split('\n'));
}

QTEST_GUILESS_MAIN(TestCaptureReplay)
#include "tst_capturereplay.moc"
