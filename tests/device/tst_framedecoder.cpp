// The receive decoder of the device stream: frames split and joined across notifications, the
// validation switches, the trailing-sum stop, the overflow and discard rules, the number
// encodings and the mode reports; and the frame-replay tool on a script of the same cases.
#include "device/bytequeue.h"
#include "device/framedecoder.h"
#include "framereplay.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

namespace {

// Turns one row's hex text into bytes through the replay tool's own line parser, so the rows
// follow the same syntax as its scripts.
QByteArray hexBytes(const QString& line) {
    QByteArray bytes;
    QString error;
    // Anything but an arrival, a comment line included, aborts the whole run, so a typo in a row
    // cannot pass as an empty arrival. An empty string does count as an arrival, of zero bytes,
    // and some rows depend on that.
    if (FrameReplay::parseLine(line, bytes, error) != FrameReplay::Line::Arrival)
        qFatal("bad hex in test data: %s", qPrintable(line));
    return bytes;
}

} // namespace

// The table tests feed a FrameReplay, the single-case tests drive a FrameDecoder on a ByteQueue
// directly to look at its state and buffer, and the replayTool tests run the built frame-replay
// program.
class TestFrameDecoder : public QObject {
    Q_OBJECT
private slots:
    // Qt Test finds the rows of a slot by the _data suffix, so both names of a pair have to change
    // together.
    void notifications_data();
    void notifications();
    void modeReports_data();
    void modeReports();
    void decodedFrameFields();
    void discardTakesAllWaitingAndKeepsTheFrame();
    void readsNoMoreThanAnnouncedOrAvailable();
    void handlersSeeTheFinishedStateAndMayStop_data();
    void handlersSeeTheFinishedStateAndMayStop();
    void replayTool_data();
    void replayTool();
    void replayToolRejectsBadInput_data();
    void replayToolRejectsBadInput();
    void replayToolStreamsALongLine();
};

// Each row: arrivals (one notification each, hex), whether the engine also takes validation off
// after Utest frames (a diagnosis is active), what each notification came to (frame-replay's
// line format), and the state and queue afterwards.
void TestFrameDecoder::notifications_data() {
    QTest::addColumn<QStringList>("arrivals");
    QTest::addColumn<bool>("diagnosisActive");
    QTest::addColumn<QStringList>("outcomes");
    // Counts the bytes stored since the header, so it may pass the frame's length: 5 after a
    // four-byte frame and one more byte, 8 after two joined frames.
    QTest::addColumn<int>("framePos");
    // True while validation is on: header bytes are then stored as data, and a byte right after
    // the frame that equals its sum stops the reading.
    QTest::addColumn<bool>("inFrame");
    QTest::addColumn<int>("leftWaiting");

    using L = QStringList;
    // 12 gives the whole part. In F5 the low nibble 5 is the tenths, and the high nibble F is no
    // digit and reads 0, hence 12.50.
    QTest::newRow("point current frame")
        << L{"EB 12 00 F5"} << false << L{"frame EB 12.50"} << 4 << false << 0;
    // A frame is also decoded when the notification ends one byte past its length, here at
    // position 5 with length 4.
    QTest::newRow("trailing byte not the sum")
        << L{"EB 12 00 F5 00"} << false << L{"frame EB 12.50"} << 5 << false << 0;
    // The sum is taken modulo 256 over the bytes as sent: EB + 12 + 00 + F5 = 1F2, so F2 matches.
    // The match ends the notification before decoding, and F2 itself is not stored, which keeps
    // the position at 4.
    QTest::newRow("trailing byte equal to the sum stops")
        << L{"EB 12 00 F5 F2"} << false << L{"-"} << 4 << true << 0;
    QTest::newRow("trailing sum leaves the rest queued")
        << L{"EB 12 00 F5 F2 52 32"} << false << L{"-"} << 4 << true << 2;
    // The empty second arrival adds no bytes; it only lets the decoder read the 00 still queued.
    // That byte lands at position 5, as F2 was consumed without being stored.
    QTest::newRow("queued rest completes the frame next time")
        << L{"EB 12 00 F5 F2 00", ""} << false << L{"-", "frame EB 12.50"} << 5 << false << 0;
    QTest::newRow("split frame") << L{"EB 12", "00 F5"} << false << L{"-", "frame EB 12.50"} << 4
                                 << false << 0;
    // The first decode took validation off, so F2 is no longer checked as a sum. It is stored as
    // byte 5, and the same frame is decoded a second time.
    QTest::newRow("second decode at position 5 once validation is off")
        << L{"EB 12 00 F5", "F2"} << false << L{"frame EB 12.50", "frame EB 12.50"} << 5 << false
        << 0;
    // E8 + 05 + 00 + F1 = 1DE, so DE matches. Unlike a point current frame, a decoded E8 frame
    // leaves validation on, and the sum still stops the reading.
    QTest::newRow("standby frame keeps validation: its sum stops")
        << L{"E8 05 00 F1", "DE"} << false << L{"frame E8 105", "-"} << 4 << true << 0;
    // With validation on, the second EB is data, not a header. The notification ends at position
    // 8, neither 4 nor 5, so nothing is decoded.
    QTest::newRow("two frames in one notification")
        << L{"EB 12 00 F5 EB 12 00 F5"} << false << L{"-"} << 8 << true << 0;
    // Eight bytes are already stored when EB 12 comes. The last arrival can end at position 4 with
    // a decoded frame only if its EB counts as a header again, so validation must be off by then.
    QTest::newRow("overrun until the overflow rule restarts scanning")
        << L{"EB 12 00 F5 EB 12 00 F5", "EB 12", "EB 12 00 F5"} << false
        << L{"-", "-", "frame EB 12.50"} << 4 << false << 0;
    // The low nibble of the last byte carries the sign or the hundreds: F makes 05 into -5, while
    // 1 in the next row makes it 105.
    QTest::newRow("negative integer")
        << L{"E8 05 00 FF"} << false << L{"frame E8 -5"} << 4 << true << 0;
    QTest::newRow("positive integer")
        << L{"E8 05 00 F1"} << false << L{"frame E8 105"} << 4 << true << 0;
    QTest::newRow("auxiliary frame")
        << L{"E4 99 00 F9"} << false << L{"frame E4 999"} << 4 << true << 0;
    // Shows the cost of validation staying on after E8: the complete EB frame is stored behind it
    // as bytes 5 to 8 and never decoded.
    QTest::newRow("standby frame absorbs the next point frame")
        << L{"E8 05 00 F1", "EB 12 00 F5"} << false << L{"frame E8 105", "-"} << 8 << true << 0;
    // The high nibble B of byte 3 is the marker. Byte 7 holds the volts and byte 5 the hundredths,
    // so 01 and 25 give 1.25.
    QTest::newRow("Utest determined, marker B")
        << L{"EA 07 00 BF 00 25 00 01"} << false << L{"frame EA 7 1.25 B"} << 8 << false << 0;
    QTest::newRow("Utest end at 3.97 V, marker C")
        << L{"EA 00 00 C0 00 97 00 03"} << true << L{"frame EA 0 3.97 C"} << 8 << false << 0;
    // EA + C0 + 97 + 03 = 244, so 44 is the right sum. It is still stored as byte 9 and the frame
    // decoded, because the marker has already turned validation off.
    QTest::newRow("marker C switches the sum check off")
        << L{"EA 00 00 C0 00 97 00 03 44"} << false << L{"frame EA 0 3.97 C"} << 9 << false << 0;
    // Marker B turns validation off in mid-frame, so 52 in byte 5 is taken as the header R.
    // Counting starts anew with 52 00 01, which gives position 3.
    QTest::newRow("marker B frame with 52 in byte 5 is lost")
        << L{"EA 07 00 BF 00 52 00 01"} << false << L{"-"} << 3 << true << 0;
    // EA + 07 + F0 + 25 + 01 = 207, so 07 matches. Marker F leaves validation on, and only an
    // active diagnosis, as in the next row, turns it off and lets 07 become byte 9.
    QTest::newRow("Utest frame and its sum, no diagnosis")
        << L{"EA 07 00 F0 00 25 00 01", "07"} << false << L{"frame EA 7 1.25 F", "-"} << 8 << true
        << 0;
    QTest::newRow("Utest frame and its sum, diagnosis active")
        << L{"EA 07 00 F0 00 25 00 01", "07"} << true << L{"frame EA 7 1.25 F", "frame EA 7 1.25 F"}
        << 9 << false << 0;
    // Ten waiting bytes are thrown away before any is stored, so the position stays 0 even though
    // the first four would make a frame.
    QTest::newRow("ten bytes discarded although a frame is complete")
        << L{"EB 12 00 F5 00 00 00 00 00 00"} << false << L{"-"} << 0 << false << 0;
    // The E8 frame leaves validation on, and alone that would absorb the next EB. Shedding the
    // twelve bytes turns it off, so the third arrival is read from its header.
    QTest::newRow("backlog after a pause is shed, then resync")
        << L{"E8 05 00 F1", "EB 12 00 F5 EB 12 00 F5 EB 12 00 F5", "EB 12 00 F5"} << false
        << L{"frame E8 105", "-", "frame EB 12.50"} << 4 << false << 0;
    QTest::newRow("R2") << L{"52 32"} << false << L{"mode 32 2"} << 2 << false << 0;
    QTest::newRow("R5") << L{"52 35"} << false << L{"mode 35 -"} << 2 << false << 0;
    // A mode report has to end the notification at position 2. With a third byte stored there is
    // no report, and validation stays on.
    QTest::newRow("R2 and one more byte") << L{"52 32 00"} << false << L{"-"} << 3 << true << 0;
    QTest::newRow("R and 2 split")
        << L{"52", "32"} << false << L{"-", "mode 32 2"} << 2 << false << 0;
    // In 3A the nibble A counts as 0, so the whole part is 30, not 40.
    QTest::newRow("nibble above 9 reads 0")
        << L{"EB 3A 00 F0"} << false << L{"frame EB 30.00"} << 4 << false << 0;
    QTest::newRow("tenths from the low nibble, hundredths from the high")
        << L{"EC 99 00 98"} << false << L{"frame EC 99.89"} << 4 << false << 0;
    // Right after a header, another header byte replaces it even with validation on. The position
    // is therefore 4, counted from E8, not 5.
    QTest::newRow("header byte right after a header restarts")
        << L{"EB E8 05 00 F1"} << false << L{"frame E8 105"} << 4 << true << 0;
    QTest::newRow("noise before a header is skipped")
        << L{"00 17 99 EB 12 00 F5"} << false << L{"frame EB 12.50"} << 4 << false << 0;
    QTest::newRow("nothing waiting, nothing happens")
        << L{""} << false << L{"-"} << 0 << false << 0;
}

void TestFrameDecoder::notifications() {
    QFETCH(QStringList, arrivals);
    QFETCH(bool, diagnosisActive);
    QFETCH(QStringList, outcomes);

    // One replay serves all arrivals of a row, so decoder state and unread bytes carry over from
    // each notification to the next.
    FrameReplay replay(diagnosisActive);
    QStringList seen;
    for (const QString& arrival : arrivals)
        seen << replay.arrive(hexBytes(arrival));

    QCOMPARE(seen, outcomes);
    // QTEST compares with the column of the given name, so these strings must match the names in
    // notifications_data().
    QTEST(replay.decoder().state().FramePos, "framePos");
    QTEST(replay.decoder().state().InFrame, "inFrame");
    QTEST(replay.port().BytesWaiting(), "leftWaiting");
}

void TestFrameDecoder::modeReports_data() {
    QTest::addColumn<char>("modeByte");
    QTest::addColumn<bool>("known");
    QTest::addColumn<QChar>("deviceMode");
    QTest::addColumn<QString>("statusText");

    QTest::newRow("0") << '0' << true << QChar('0') << "   Device in terapy mode";
    QTest::newRow("1") << '1' << true << QChar('1') << "   Device in FOLL mode";
    QTest::newRow("2") << '2' << true << QChar('2') << "   Device in KORVEX mode";
    // Bytes 3 and 6 both set the mode to 4; only the status text tells them apart.
    QTest::newRow("3") << '3' << true << QChar('4') << "   Device in KORVEX mode, Utest assessed";
    QTest::newRow("6") << '6' << true << QChar('4') << "   Dive in QUENTO mode";
    // An unlisted byte is still reported, but as unknown, without text and with the earlier mode,
    // the 9 preset by the test, left in place.
    QTest::newRow("4 is not listed") << '4' << false << QChar('9') << QString();
    QTest::newRow("zero byte") << '\0' << false << QChar('9') << QString();
}

void TestFrameDecoder::modeReports() {
    QFETCH(char, modeByte);
    QFETCH(bool, known);
    QFETCH(QChar, deviceMode);
    QFETCH(QString, statusText);

    FrameDecoder decoder;
    // No known report sets 9, so a mode that was not written cannot be mistaken for one that was.
    decoder.shared().DeviceMode = QLatin1Char('9');
    QList<ModeReport> reports;
    decoder.setModeReportHandler([&](const ModeReport& r) { reports << r; });
    decoder.setFrameHandler(
        [](const DecodedFrame&, FrameUse&) { QFAIL("a mode report is not a frame"); });

    ByteQueue port;
    port.push(QByteArray("R") + modeByte);
    QCOMPARE(decoder.onReceived(port, 2), RxOutcome::ModeReported);

    QCOMPARE(reports.size(), 1);
    QCOMPARE(reports[0].known, known);
    QCOMPARE(reports[0].statusText, statusText);
    QCOMPARE(decoder.shared().DeviceMode, deviceMode);
    QVERIFY(decoder.shared().DeviceHeard);
    QVERIFY(!decoder.state().InFrame);
    // The report stays in the buffer (the diagnosis check looks for "R2"); 0x00 reads 0xAA.
    QCOMPARE(decoder.shared().FrameBytes.toByteArray(),
             QByteArray("R") + (modeByte ? modeByte : '\xAA'));
}

void TestFrameDecoder::decodedFrameFields() {
    FrameDecoder decoder;
    QList<DecodedFrame> frames;
    decoder.setFrameHandler([&](const DecodedFrame& f, FrameUse&) { frames << f; });

    ByteQueue port;
    // The bytes add up to 1D6, so the trailing 33 is not the sum. It makes the frame end at
    // position 9, one past its length.
    port.push(hexBytes("EA 07 00 BF 00 25 00 01 33"));
    QCOMPARE(decoder.onReceived(port, port.BytesWaiting()), RxOutcome::FrameDecoded);
    QCOMPARE(frames.size(), 1);
    const DecodedFrame& f = frames[0];
    QCOMPARE(f.header, std::uint8_t(0xEA));
    QCOMPARE(f.kind, FrameKind::UtestSelection);
    QCOMPARE(f.length, 8);
    QCOMPARE(f.marker, FrameMarker::UtestDetermined);
    QCOMPARE(f.value, 7.0f);
    QCOMPARE(f.voltage, 1.25f);
    // The handler gets the bytes as stored, with each 00 turned into AA, and only the frame's own
    // eight, without the trailing 33.
    const std::array<std::uint8_t, 8> stored{0xEA, 0x07, 0xAA, 0xBF, 0xAA, 0x25, 0xAA, 0x01};
    QVERIFY(f.bytes == stored);
    // The buffer holds the trailing byte as well, zero bytes as 0xAA.
    QCOMPARE(decoder.shared().FrameBytes.toByteArray(), hexBytes("EA 07 AA BF AA 25 AA 01 33"));
    QCOMPARE(decoder.state().FramePos, 9);
}

void TestFrameDecoder::discardTakesAllWaitingAndKeepsTheFrame() {
    FrameDecoder decoder;
    ByteQueue port;
    port.push(hexBytes("EB 12"));
    QCOMPARE(decoder.onReceived(port, 2), RxOutcome::Nothing);
    QVERIFY(decoder.state().InFrame);

    // Cleared by hand, since the first two bytes have already set it; the check below then proves
    // that discarded bytes also count as hearing the device.
    decoder.shared().DeviceHeard = false;
    port.push(QByteArray(15, '\x01'));
    // More may be waiting than was announced: all of it goes.
    QCOMPARE(decoder.onReceived(port, 10), RxOutcome::Discarded);
    QCOMPARE(port.BytesWaiting(), 0);
    QVERIFY(decoder.shared().DeviceHeard);
    QVERIFY(!decoder.state().InFrame);
    // The half frame keeps its position, length and bytes. Only validation is dropped, so whatever
    // comes next must begin with a header.
    QCOMPARE(decoder.state().FramePos, 2);
    QCOMPARE(decoder.state().FrameLength, 4);
    QCOMPARE(decoder.shared().FrameBytes.toByteArray(), hexBytes("EB 12"));
}

void TestFrameDecoder::readsNoMoreThanAnnouncedOrAvailable() {
    FrameDecoder decoder;
    int decoded = 0;
    decoder.setFrameHandler([&](const DecodedFrame&, FrameUse&) { ++decoded; });
    ByteQueue port;

    // A zero count is no notification at all.
    QCOMPARE(decoder.onReceived(port, 0), RxOutcome::Nothing);
    QVERIFY(!decoder.shared().DeviceHeard);

    // Only the announced count is read; the rest waits for the next notification.
    port.push(hexBytes("EB 12 00 F5"));
    QCOMPARE(decoder.onReceived(port, 2), RxOutcome::Nothing);
    QCOMPARE(port.BytesWaiting(), 2);
    // A count larger than what is there reads what is there.
    QCOMPARE(decoder.onReceived(port, 7), RxOutcome::FrameDecoded);
    QCOMPARE(decoded, 1);
    QCOMPARE(decoder.state().FramePos, 4);
}

// The handlers may end the notification with a silent stop (an exception): the decoder must be
// done with its own work when they run, and a frame the handler took leaves validation off
// whether the handler returns or stops.
void TestFrameDecoder::handlersSeeTheFinishedStateAndMayStop_data() {
    QTest::addColumn<bool>("used");
    QTest::addColumn<bool>("stops");
    QTest::newRow("taken, returns") << true << false;
    QTest::newRow("taken, then a silent stop") << true << true;
    QTest::newRow("not taken, returns") << false << false;
    QTest::newRow("not taken, silent stop") << false << true;
}

void TestFrameDecoder::handlersSeeTheFinishedStateAndMayStop() {
    QFETCH(bool, used);
    QFETCH(bool, stops);
    struct Stop {};
    RunState shared;
    // The decoder works on the caller's RunState here, so the handlers and the checks after an
    // exception can look at it directly.
    FrameDecoder decoder(shared);
    int frames = 0;
    decoder.setFrameHandler([&](const DecodedFrame&, FrameUse& use) {
        ++frames;
        QCOMPARE(decoder.state().FramePos, 4);
        // Validation is still on while the handler runs; it is dropped afterwards, and only if the
        // handler marked the frame as used.
        QVERIFY(decoder.state().InFrame);
        QCOMPARE(shared.FrameBytes.toByteArray(), hexBytes("EB 12 AA F5"));
        QVERIFY(shared.DeviceHeard);
        // Has to be set before the throw: the decoder reads the mark even when the handler leaves
        // by exception.
        use.used = used;
        if (stops) throw Stop{};
    });
    decoder.setModeReportHandler([&](const ModeReport&) {
        QCOMPARE(shared.DeviceMode, QChar('2'));
        QVERIFY(!decoder.state().InFrame);
        // Reached only in the rows where the frame was taken; otherwise R2 is absorbed and no
        // report is made.
        throw Stop{};
    });

    ByteQueue port;
    port.push(hexBytes("EB 12 00 F5"));
    if (stops)
        QVERIFY_THROWS_EXCEPTION(Stop, decoder.onReceived(port, 4));
    else
        QCOMPARE(decoder.onReceived(port, 4), RxOutcome::FrameDecoded);
    QCOMPARE(frames, 1);
    // Holds for both ways out of the handler, so an exception must not skip the step that turns
    // validation off.
    QCOMPARE(decoder.state().InFrame, !used);

    // After a taken frame the next header starts a new frame: "R2" is a mode report. A frame
    // not taken keeps validation on, and the same bytes are absorbed into it.
    port.push(hexBytes("52 32"));
    if (used) {
        QVERIFY_THROWS_EXCEPTION(Stop, decoder.onReceived(port, 2));
        QCOMPARE(shared.FrameBytes.toByteArray(), QByteArray("R2"));
        QCOMPARE(shared.DeviceMode, QChar('2'));
    } else {
        QCOMPARE(decoder.onReceived(port, 2), RxOutcome::Nothing);
        QCOMPARE(shared.FrameBytes.toByteArray(), hexBytes("EB 12 AA F5 52 32"));
        QCOMPARE(shared.DeviceMode, QChar('0'));
    }
    QCOMPARE(frames, 1);
}

void TestFrameDecoder::replayTool_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("expectedFile");
    QTest::newRow("no diagnosis") << QStringList() << "replay_edgecases.expected";
    QTest::newRow("diagnosis active")
        << QStringList{"--diagnosis-active"} << "replay_edgecases.diagnosis.expected";
}

void TestFrameDecoder::replayTool() {
    QFETCH(QStringList, options);
    QFETCH(QString, expectedFile);
    const QString dir = QStringLiteral(KORVEX_SOURCE_DIR "/tests/device/");

    QProcess tool;
    tool.start(QStringLiteral(KORVEX_APP_DIR "/frame-replay"),
               options << dir + "replay_edgecases.txt");
    QVERIFY(tool.waitForFinished(30000));
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tool.exitCode(), 0);

    // Both outputs are compared as lists of lines, so a mismatch is reported by its line index,
    // and a missing final newline also fails.
    QFile expected(dir + expectedFile);
    QVERIFY(expected.open(QIODevice::ReadOnly | QIODevice::Text));
    QCOMPARE(QString::fromLatin1(tool.readAllStandardOutput()).split('\n'),
             QString::fromLatin1(expected.readAll()).split('\n'));
}

// Each row: the script on standard input, what is printed before the bad token stops the run,
// and the position the error must name. The error shows only how the token begins.
void TestFrameDecoder::replayToolRejectsBadInput_data() {
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QByteArray>("printed");
    QTest::addColumn<QByteArray>("position");
    QTest::addColumn<QByteArray>("begins");

    // The third line is valid but must not be printed, because the run ends at the first bad
    // token. The quoted beginning stops at the character that spoils the token, here G.
    QTest::newRow("letter in a byte")
        << QByteArray("52 32\nEB 1G\n52 32\n") << QByteArray("mode 32 2\n")
        << QByteArray("line 2, column 4 (token 2)") << QByteArray("\"1G\"");
    QTest::newRow("three digits") << QByteArray("  123 00\n") << QByteArray()
                                  << QByteArray("line 1, column 3 (token 1)")
                                  << QByteArray("\"123\"");
    QTest::newRow("control bytes escaped")
        << QByteArray("# comment\n\n52 \x01\x1b[2J 00\n") << QByteArray("-\n")
        << QByteArray("line 3, column 4 (token 2)") << QByteArray("\"\\x01\"");
    QTest::newRow("tab separated, then a quote")
        << QByteArray("52\t32\n\"x\"\n") << QByteArray("mode 32 2\n")
        << QByteArray("line 2, column 1 (token 1)") << QByteArray("\"\\x22\"");
    // Nothing is printed although 52 32 came first, since the line has not ended. A third digit is
    // enough to reject the token, so three characters are shown of a million.
    QTest::newRow("megabyte token")
        << (QByteArray("52 32 ") + QByteArray(1 << 20, 'A') + "\n") << QByteArray()
        << QByteArray("line 1, column 7 (token 3)") << QByteArray("\"AAA\"");
    // Each "EB " takes three columns, so 100000 of them put zz at column 300001 as token 100001.
    QByteArray longLine;
    for (int i = 0; i < 100000; ++i)
        longLine += "EB ";
    QTest::newRow("far along a long line")
        << (longLine + "zz\n") << QByteArray() << QByteArray("line 1, column 300001 (token 100001)")
        << QByteArray("\"z\"");
}

void TestFrameDecoder::replayToolRejectsBadInput() {
    QFETCH(QByteArray, script);
    QFETCH(QByteArray, printed);
    QFETCH(QByteArray, position);
    QFETCH(QByteArray, begins);

    QProcess tool;
    tool.start(QStringLiteral(KORVEX_APP_DIR "/frame-replay"), QStringList());
    QVERIFY(tool.waitForStarted());
    tool.write(script);
    // Ends the tool's standard input; without it the tool could go on waiting for more script and
    // never finish.
    tool.closeWriteChannel();
    QVERIFY(tool.waitForFinished(30000));
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tool.exitCode(), 1);
    QCOMPARE(tool.readAllStandardOutput(), printed);
    const QByteArray error = tool.readAllStandardError();
    // The whole error output is compared, so any further message would fail the test as well.
    QCOMPARE(error, "frame-replay: " + position + ": not a hex byte (begins " + begins + ")\n");
}

// A line of 48 MB is one arrival like any other (its bytes are discarded whole) and is read as
// it streams in: the tool runs with its data memory capped far below what holding the line
// would take.
void TestFrameDecoder::replayToolStreamsALongLine() {
#ifndef Q_OS_UNIX
    QSKIP("the memory cap uses setrlimit");
#else
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("long.txt"));
    {
        // The inner block closes the file, and so flushes it, before the tool opens it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Twelve characters times 65536 make 786432 bytes, and 64 such chunks give exactly 48 MB,
        // all without a line break.
        const QByteArray chunk = QByteArray("EB 12 00 F5 ").repeated(1 << 16);
        for (qint64 written = 0; written < 48 * 1024 * 1024; written += chunk.size())
            QCOMPARE(file.write(chunk), chunk.size());
        // The first newline ends the long line. The two short lines after it show that the decoder
        // goes on normally once the long arrival is discarded.
        QVERIFY(file.write("\n52 32\nEB 12 00 F5\n") > 0);
    }

    QProcess tool;
    // Runs in the child process between fork and exec, so the cap binds the tool and not the test.
    // Only async-signal-safe calls are allowed here.
    tool.setChildProcessModifier([] {
        const rlimit cap{64 * 1024 * 1024, 64 * 1024 * 1024};
        ::setrlimit(RLIMIT_DATA, &cap);
    });
    tool.start(QStringLiteral(KORVEX_APP_DIR "/frame-replay"), QStringList{path});
    QVERIFY(tool.waitForFinished(120000));
    // Checked before the exit code, so that if the tool fails, its own message appears in the test
    // log.
    QCOMPARE(tool.readAllStandardError(), QByteArray());
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tool.exitCode(), 0);
    QCOMPARE(tool.readAllStandardOutput(), QByteArray("-\nmode 32 2\nframe EB 12.50\n"));
#endif
}

// Creates a QCoreApplication, which is enough for QProcess, so the test needs no display.
QTEST_GUILESS_MAIN(TestFrameDecoder)
#include "tst_framedecoder.moc"
