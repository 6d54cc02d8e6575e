/*
 * Turns script lines into calls on a real MeasurementEngine that runs on a simulated clock and
 * recording ports. A frame line is encoded into device bytes, decoded by FrameDecoder and given to
 * HandleFrame; meanwhile the recorder's hooks append to one action list, which is then joined into
 * the output line. The other lines change the engine, the run state or the recorder's column, so
 * their order relative to the frames matters.
 */
#include "capturereplay.h"

#include "base/commandboundary.h"
#include "device/framedecoder.h"
#include "measure/recordingports.h"

#include <QRegularExpression>
#include <cmath>
#include <functional>
#include <vector>

namespace {

// The replay's clock: waits add up and return at once, and timers run only when the script
// says so ("settled" is Timer6 firing). Nothing else is ever scheduled.
class ReplayTimer : public ClockTimer {
public:
    using ClockTimer::ClockTimer;
    void start() override { m_active = true; }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }

private:
    bool m_active = false;
};

class ReplayTime : public TimeService {
public:
    qint64 nowMs() const override { return m_now; }
    // A negative wait counts as zero, so the clock cannot run backwards.
    void delay(int ms) override { m_now += std::max(ms, 0); }
    ClockTimer* createTimer(QObject* parent) override { return new ReplayTimer(parent); }
    // The callback is dropped: work put off this way does not run in a replay.
    void callLater(int, QObject*, std::function<void()>) override {}

private:
    qint64 m_now = 0;
};


// The engine's recording ports, with what matters to the replay turned into its actions.
class Recorder : public RecordingPorts {
public:
    QStringList actions;

    Recorder() {
        keepLog = false;
        // Store and hold entries are passed on as they are worded, while utest is rebuilt to get
        // two decimals. Entries of other kinds leave no action.
        onEntry = [this](const QString& e) {
            if (e == QLatin1String("LowCurrentAlarm"))
                actions << QStringLiteral("alarm");
            else if (e.startsWith(QLatin1String("store ")) || e.startsWith(QLatin1String("hold ")))
                actions << e;
            else if (e.startsWith(QLatin1String("utest ")))
                actions << QStringLiteral("utest %1").arg(double(lastUtest), 0, 'f', 2);
        };
        // The restart sequence arrives one character at a time, so it is recognised by the tail of
        // what was written. Clearing after a match makes each sequence count once.
        onWrite = [this](char c) {
            m_written.append(c);
            if (m_written.endsWith("iZBR")) {
                actions << QStringLiteral("resume");
                m_written.clear();
            }
            // Keeps the buffer short: the ninth byte cuts it to the last 4, more than the three
            // that an unfinished "iZBR" can need.
            if (m_written.size() > 8) m_written.remove(0, m_written.size() - 4);
        };
    }

private:
    QByteArray m_written;
};

bool parseInt(const QString& text, int& value) {
    bool ok = false;
    value = text.toInt(&ok, 10);
    return ok;
}

// `digits` is the greatest length allowed. Signs are refused separately because toInt accepts them
// and "-1" would pass as two digits.
bool parseHex(const QString& text, int digits, int& value) {
    if (text.size() > digits || text.isEmpty()) return false;
    bool ok = false;
    value = text.toInt(&ok, 16);
    return ok && !text.startsWith(QLatin1Char('+')) && !text.startsWith(QLatin1Char('-'));
}

// A decimal with at most two decimals, 0 to 99.99, in hundredths.
bool parseHundredths(const QString& text, int& hundredths) {
    static const QRegularExpression form(QStringLiteral("^\\d{1,2}(\\.\\d{1,2})?$"));
    if (!form.match(text).hasMatch()) return false;
    const int dot = int(text.indexOf(QLatin1Char('.')));
    const QString whole = dot < 0 ? text : text.left(dot);
    QString fraction = dot < 0 ? QString() : text.mid(dot + 1);
    // Padding on the right gives the digits their place: "2.5" becomes 2 and "50", so 250, while
    // "2.05" gives 205. Whole numbers avoid floating-point rounding here.
    while (fraction.size() < 2)
        fraction += QLatin1Char('0');
    hundredths = whole.toInt() * 100 + fraction.toInt();
    return true;
}

// Packs two decimal digits into one byte, tens in the high nibble: 3 and 7 give 0x37. Both
// arguments must be single digits.
std::uint8_t bcd(int tens, int units) {
    return std::uint8_t((tens << 4) | units);
}

} // namespace

// The order of the members counts: the scope refers to the clock, so it is made after it and
// destroyed before it.
struct CaptureReplay::Parts {
    ReplayTime time;
    TimeServiceScope scope{time};
    Recorder recorder;
    std::unique_ptr<MeasurementEngine> engine;
};

CaptureReplay::CaptureReplay() : m_parts(std::make_unique<Parts>()) {
    m_run.StableThreshold = 70;
    m_run.PauseMs = 2400;
    Recorder& r = m_parts->recorder;
    // The one recorder fills all three port arguments, so whatever the engine reports lands in a
    // single list, in order.
    m_parts->engine = std::make_unique<MeasurementEngine>(m_run, r, r, r);
    // Pauses come through a callback of the engine and not through a port entry, so they are added
    // to the same list here.
    m_parts->engine->onPause = [&r](int ms) { r.actions << QStringLiteral("pause %1").arg(ms); };
}

CaptureReplay::~CaptureReplay() {
    m_parts->engine.reset(); // its timers go before the clock they were made on
}

MeasurementEngine& CaptureReplay::engine() {
    return *m_parts->engine;
}

qint64 CaptureReplay::elapsedMs() const {
    return m_parts->time.nowMs();
}

bool CaptureReplay::parseFrame(const QStringList& t, DecodedFrame& frame, QString& error) {
    int header = 0;
    if (t.size() < 2 || !parseHex(t[1], 2, header)) {
        error = QStringLiteral("a frame starts with its header byte in hex");
        return false;
    }
    // Eight zero bytes serve both frame sizes; `length` decides how many of them reach the
    // decoder.
    std::vector<std::uint8_t> b(8, 0x00);
    b[0] = std::uint8_t(header);
    int length = 4;
    // What the decoder must give back for the frame to be the one written.
    std::function<bool(const DecodedFrame&)> same;

    if (header == FrameHeader::UtestSelection) {
        int current = 0, voltage = 0, marker = 0;
        if (t.size() != 5 || !parseInt(t[2], current) || current < 0 || current > 9999 ||
            !parseHundredths(t[3], voltage) || !parseHex(t[4], 1, marker)) {
            error = QStringLiteral("expected: frame EA I U M (current 0..9999, voltage "
                                   "0..99.99, marker nibble in hex)");
            return false;
        }
        length = 8;
        // Current 356, 2.50 V and marker B give 0x56 in byte 1, 0xB3 in byte 3, 0x50 in byte 5 and
        // 0x02 in byte 7. A thousands digit of the current is not written, so such a value is left
        // to the comparison after decoding.
        b[1] = bcd(current / 10 % 10, current % 10);
        b[3] = std::uint8_t((marker << 4) | (current / 100 % 10));
        b[5] = bcd(voltage / 10 % 10, voltage % 10);
        b[7] = bcd(voltage / 1000, voltage / 100 % 10);
        // Rounding before comparing absorbs floating-point error: a decoded 2.4999 V still matches
        // 250 hundredths.
        same = [=](const DecodedFrame& f) {
            return std::lround(f.value) == current && std::lround(f.voltage * 100.0) == voltage &&
                   f.marker == marker;
        };
    } else if (header == FrameHeader::PointCurrent || header == FrameHeader::PointEnd) {
        int current = 0;
        if (t.size() != 3 || !parseHundredths(t[2], current)) {
            error = QStringLiteral("expected: frame %1 V (current 0..99.99)").arg(t[1]);
            return false;
        }
        // 12.34 gives 0x12 here and 0x43 in byte 3; 2.50 gives 0x02 and 0xF5.
        b[1] = bcd(current / 1000, current / 100 % 10);
        // Tenths in the low nibble of byte 3, hundredths in its high nibble (0xF for none).
        const int hundredths = current % 10;
        b[3] = std::uint8_t(((hundredths ? hundredths : 0xF) << 4) | (current / 10 % 10));
        same = [=](const DecodedFrame& f) { return std::lround(f.value * 100.0) == current; };
    } else if (header >= FrameHeader::AuxFirst && header <= FrameHeader::KorvexStandby) {
        int value = 0;
        if (t.size() != 3 || !parseInt(t[2], value)) {
            error = QStringLiteral("expected: frame %1 N (a whole number)").arg(t[1]);
            return false;
        }
        const int magnitude = std::abs(value);
        const int thousands = magnitude / 1000 % 10;
        // 1205 gives 0x05 here and 0x12 in byte 3; -37 gives 0x37 and 0xFF. As the sign takes the
        // hundreds' place, -137 yields the same bytes as -37, and at most one of the two can pass
        // the comparison below.
        b[1] = bcd(magnitude / 10 % 10, magnitude % 10);
        // A low nibble 0xF in byte 3 makes the value negative (and takes the hundreds' place).
        b[3] = std::uint8_t(((thousands ? thousands : 0xF) << 4) |
                            (value < 0 ? 0xF : magnitude / 100 % 10));
        same = [=](const DecodedFrame& f) { return std::lround(f.value) == value; };
    } else {
        error = QStringLiteral("%1 is not the header of a 4- or 8-byte frame").arg(t[1]);
        return false;
    }

    const QByteArray bytes(reinterpret_cast<const char*>(b.data()), length);
    // Digits that found no place in the bytes show up here, as the decoded values then differ from
    // the written ones. On success the caller gets the decoder's own result, not fields filled in
    // by this function.
    if (!FrameDecoder::decode(bytes, frame) || !same(frame)) {
        error = QStringLiteral("no frame of the device carries these values");
        return false;
    }
    return true;
}

CaptureReplay::Line CaptureReplay::handle(const QString& line, QString& output, QString& error) {
    static const QRegularExpression blanks(QStringLiteral("[ \\t\\r]+"));
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#'))) return Line::Skipped;
    const QStringList t = trimmed.split(blanks, Qt::SkipEmptyParts);
    const QString& word = t[0];

    if (word == QLatin1String("frame")) {
        DecodedFrame frame;
        if (!parseFrame(t, frame, error)) return Line::Invalid;
        Recorder& r = m_parts->recorder;
        // Drops anything recorded while setting lines were handled, so the output tells of this
        // frame alone.
        r.actions.clear();
        FrameUse use;
        CommandBoundary::Run([&] { engine().HandleFrame(frame, use); });
        output = r.actions.isEmpty() ? QStringLiteral("-") : r.actions.join(QStringLiteral("; "));
        return Line::Frame;
    }
    // frame-replay's lines for notifications that reached no frame handler.
    if (word == QLatin1String("-") && t.size() == 1) return Line::Skipped;
    if (word == QLatin1String("mode") && t.size() == 3) return Line::Skipped;

    if (word == QLatin1String("settled") && t.size() == 1) {
        // When the engine is not settling, the line is accepted and changes nothing.
        if (engine().Settling()) engine().Timer6Timer();
        return Line::Setting;
    }

    int n = 0;
    if (t.size() != 2 || !parseInt(t[1], n)) {
        error = QStringLiteral("unknown line: %1").arg(trimmed.left(40));
        return Line::Invalid;
    }
    // A value outside a word's range fails its branch and ends in the unknown-line error, as "auto
    // 2" or "column -1" do. For porog any whole number is taken, negative ones too.
    const bool flag = n == 0 || n == 1;
    if (word == QLatin1String("auto") && flag) {
        engine().CheckBox1Click(n == 1);
    } else if (word == QLatin1String("active") && flag) {
        m_run.DiagnosisActive = n == 1;
        if (n == 1) m_run.PointPhase = false; // as New diagnosis does
    } else if (word == QLatin1String("column") && n >= 0) {
        m_parts->recorder.column = n;
    } else if (word == QLatin1String("porog")) {
        m_run.StableThreshold = n;
    } else if (word == QLatin1String("pausems") && n >= 0) {
        m_run.PauseMs = n;
    } else {
        error = QStringLiteral("unknown line: %1").arg(trimmed.left(40));
        return Line::Invalid;
    }
    return Line::Setting;
}
