#include "diagnosis/scorebar.h"

#include <QPainter>

namespace scorebar {

QColor segmentColour(int s) {
    if (s <= 1) return darkBlue();
    if (s <= 3) return QColor(51, 204, 51);   // green
    if (s <= 7) return QColor(255, 204, 0);   // amber
    if (s <= 11) return QColor(255, 153, 51); // orange
    return QColor(255, 0, 0);                 // red
}
QColor grey() {
    return QColor(168, 168, 168);
}
QColor darkBlue() {
    return QColor(0, 0, 168);
}
QColor lightBlue() {
    return QColor(101, 172, 255);
}

namespace {
// Segments 1..count on the 6-pixel pitch; segment 1 keeps its dark blue left two columns and
// shows light blue on its right three.
QVector<Span> segments(int count) {
    QVector<Span> out;
    out.reserve(count + 1);
    for (int s = 1; s <= count; ++s) {
        out.append({6 * s - 4, 6 * s, segmentColour(s)});
        if (s == 1) out.append({4, 6, lightBlue()});
    }
    return out;
}
} // namespace

QVector<Span> screenSpans(int score, int stubStart) {
    if (score == ScoreZero) return {{stubStart, stubStart + 4, grey()}};
    if (score == ScoreHalf) return {{stubStart, stubStart + 1, darkBlue()}};
    if (score >= 1 && score <= 15) return segments(score);
    return {};
}

QVector<Span> levelSpans(float value) {
    QVector<Span> out;
    if (value == float(ScoreZero)) out.append({3, 7, grey()});
    if ((value >= 0.3f && value < 0.7f) || value == float(ScoreHalf))
        out.append({3, 4, darkBlue()});
    if (value > 15.0f) return out;
    int whole = 0;
    while (float(whole + 1) <= value)
        ++whole;
    out += segments(whole);
    return out;
}

void paintSpans(QPainter& painter, int left, int top, int bottom, const QVector<Span>& spans) {
    for (const Span& s : spans)
        painter.fillRect(left + s.from, top, s.to - s.from + 1, bottom - top + 1, s.colour);
}

} // namespace scorebar
