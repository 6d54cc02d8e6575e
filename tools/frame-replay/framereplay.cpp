/*
 * Turns hex text into bytes and bytes into output lines. ReplayScanner passes each completed token
 * on as a byte; FrameReplay gathers bytes in pending_, moves them to port_ on notify() and lets
 * the decoder read them. The decoder's handlers leave their data in lastReport_ and lastFrame_,
 * which notify() reads straight after onReceived, choosing between them by the outcome. Bytes
 * still in port_ after a notification count towards the next one.
 */
#include "framereplay.h"

#include <cstdint>
#include <utility>

namespace {

QString hex2(unsigned v) {
    return QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper();
}

} // namespace

FrameReplay::FrameReplay(bool diagnosisActive) : diagnosisActive_(diagnosisActive) {
    // Both handlers capture this, so the object must stay at one address while its decoder is in
    // use.
    decoder_.setModeReportHandler([this](const ModeReport& r) { lastReport_ = r; });
    // The measurement engine takes the diagnosis current frames, and the Utest selection frames
    // while a diagnosis runs.
    decoder_.setFrameHandler([this](const DecodedFrame& f, FrameUse& use) {
        // Stored whether or not the frame counts as used, since notify() prints it either way.
        lastFrame_ = f;
        use.used =
            f.isDiagnosisCurrent() || (diagnosisActive_ && f.kind == FrameKind::UtestSelection);
    });
}

QString FrameReplay::arrive(const QByteArray& bytes) {
    for (const char b : bytes)
        addByte(b);
    return notify();
}

void FrameReplay::addByte(char byte) {
    // Both stores count: with kDiscardCount - 2 bytes in port_ and none pending, two more are kept
    // and the third is dropped.
    if (port_.BytesWaiting() + pending_.size() < FrameDecoder::kDiscardCount) pending_.append(byte);
}

QString FrameReplay::notify() {
    // Pushed before BytesWaiting() is read, so the count covers old and new bytes. An empty
    // arrival still runs a notification.
    port_.push(pending_);
    pending_.clear();
    const RxOutcome outcome = decoder_.onReceived(port_, port_.BytesWaiting());

    if (outcome == RxOutcome::ModeReported) {
        return QStringLiteral("mode %1 %2")
            .arg(hex2(lastReport_.modeByte),
                 lastReport_.known ? QString(lastReport_.deviceMode) : QStringLiteral("-"));
    }
    if (outcome != RxOutcome::FrameDecoded) return QStringLiteral("-");

    const DecodedFrame& f = lastFrame_;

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
    ReplayScanner scanner([&bytes](char b) { bytes.append(b); });
    ReplayScanner::Step step = ReplayScanner::Step::Continue;
    for (const char c : line.toUtf8()) {
        // The break is left to finish(). Passed to put(), it would end the line early, finish()
        // would return Continue, and a comment would be taken for an arrival.
        if (c == '\n') break;
        step = scanner.put(c);
        if (step == ReplayScanner::Step::Invalid) break;
    }
    if (step != ReplayScanner::Step::Invalid) step = scanner.finish();
    switch (step) {
    case ReplayScanner::Step::Comment:
        bytes.clear();
        return Line::Comment;
    case ReplayScanner::Step::Invalid:
        error = scanner.error();
        return Line::Invalid;
    // Continue also lands here: an empty line is an arrival of zero bytes.
    default:
        return Line::Arrival;
    }
}

ReplayScanner::ReplayScanner(std::function<void(char)> onByte) : onByte_(std::move(onByte)) {}

ReplayScanner::Step ReplayScanner::put(char c) {
    if (c == '\n') return endLine();
    ++column_;
    lineStarted_ = true;
    if (comment_) return Step::Continue;
    if (c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f') {
        endToken();
        return Step::Continue;
    }
    if (!inToken_) {
        // Only before the first token; in "1A #" the '#' is an invalid second token.
        if (tokens_ == 0 && c == '#') {
            comment_ = true;
            return Step::Continue;
        }
        inToken_ = true;
        ++tokens_;
        tokenColumn_ = column_;
        digits_ = 0;
        value_ = 0;
        begins_.clear();
    }
    begins_.append(c);
    int digit = -1;
    if (c >= '0' && c <= '9')
        digit = c - '0';
    else if (c >= 'a' && c <= 'f')
        digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        digit = c - 'A' + 10;
    // A third character is enough to know the token is no byte: the rest is never looked at.
    if (digit < 0 || digits_ == 2) return fail();
    // "A7" gives 10, then 10 * 16 + 7 = 167.
    value_ = value_ * 16 + unsigned(digit);
    ++digits_;
    return Step::Continue;
}

ReplayScanner::Step ReplayScanner::finish() {
    // Input that ends right after a line break adds no further arrival.
    if (!lineStarted_ && !inToken_) return Step::Continue;
    return endLine();
}

void ReplayScanner::endToken() {
    if (!inToken_) return;
    inToken_ = false;
    onByte_(char(value_));
}

ReplayScanner::Step ReplayScanner::endLine() {
    const bool comment = comment_;
    if (!comment) endToken();
    ++line_;
    column_ = 0;
    tokens_ = 0;
    lineStarted_ = false;
    comment_ = false;
    return comment ? Step::Comment : Step::Arrival;
}

ReplayScanner::Step ReplayScanner::fail() {
    QString shown;
    for (const char c : std::as_const(begins_)) {
        // Without the cast, a signed char such as 0xE9 would widen to a negative number and print
        // as FFFFFFE9.
        const auto u = std::uint8_t(c);
        if (u > 0x20 && u < 0x7F && c != '"' && c != '\\')
            shown += QLatin1Char(c);
        else
            shown += QStringLiteral("\\x") + hex2(u);
    }
    // The token text goes in last, so a "%1" inside it is not taken for a placeholder.
    error_ = QStringLiteral("line %1, column %2 (token %3): not a hex byte (begins \"%4\")")
                 .arg(line_)
                 .arg(tokenColumn_)
                 .arg(tokens_)
                 .arg(shown);
    return Step::Invalid;
}

QString ReplayScanner::error() const {
    return error_;
}
