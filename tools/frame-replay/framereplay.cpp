#include "framereplay.h"

#include <QStringList>

namespace {

QString hex2(unsigned v) {
    return QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper();
}

} // namespace

FrameReplay::FrameReplay(bool diagnosisActive) : diagnosisActive_(diagnosisActive) {
    decoder_.setModeReportHandler([this](const ModeReport& r) { lastReport_ = r; });
    decoder_.setFrameHandler([this](const DecodedFrame& f) { lastFrame_ = f; });
}

QString FrameReplay::arrive(const QByteArray& bytes) {
    port_.push(bytes);
    const RxOutcome outcome = decoder_.onReceived(port_, port_.BytesWaiting());

    if (outcome == RxOutcome::ModeReported) {
        return QStringLiteral("mode %1 %2")
            .arg(hex2(lastReport_.modeByte),
                 lastReport_.known ? QString(lastReport_.deviceMode) : QStringLiteral("-"));
    }
    if (outcome != RxOutcome::FrameDecoded) return QStringLiteral("-");

    const DecodedFrame& f = lastFrame_;
    // The measurement engine takes validation off after the frames it consumes.
    if (f.isDiagnosisCurrent() || (diagnosisActive_ && f.kind == FrameKind::UtestSelection))
        decoder_.state().InFrame = false;

    const QString head = QStringLiteral("frame ") + hex2(f.header);
    switch (f.kind) {
    case FrameKind::UtestSelection:
        return head + QStringLiteral(" %1 %2 %3")
                          .arg(qRound(f.value))
                          .arg(double(f.voltage), 0, 'f', 2)
                          .arg(QString::number(f.marker, 16).toUpper());
    case FrameKind::PointCurrent:
    case FrameKind::PointEnd:
        return head + QStringLiteral(" %1").arg(double(f.value), 0, 'f', 2);
    case FrameKind::Auxiliary:
    case FrameKind::KorvexStandby:
        break;
    }
    return head + QStringLiteral(" %1").arg(qRound(f.value));
}

FrameReplay::Line FrameReplay::parseLine(const QString& line, QByteArray& bytes, QString& error) {
    bytes.clear();
    const QString text = line.trimmed();
    if (text.startsWith(QLatin1Char('#'))) return Line::Comment;
    for (const QString& token : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        bool ok = false;
        const uint value = token.toUInt(&ok, 16);
        if (!ok || token.size() > 2) {
            error = token;
            return Line::Invalid;
        }
        bytes.append(char(value));
    }
    return Line::Arrival;
}
