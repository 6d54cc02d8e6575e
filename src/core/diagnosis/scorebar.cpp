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

namespace scorebar {

QColor reportDarkBlue() {
    return QColor(1, 0, 168);
}
QColor reportLightBlue() {
    return QColor(101, 173, 255);
}
QColor reportSegmentColour(int s) {
    if (s <= 1) return reportDarkBlue();
    if (s <= 3) return QColor(51, 204, 51);   // green
    if (s <= 7) return QColor(255, 204, 1);   // amber
    if (s <= 11) return QColor(255, 153, 51); // orange
    return QColor(255, 0, 0);                 // red
}

namespace {
// One report raster: where the stubs and segment 1's two colours lie in each direction, and
// the pitch of the segments and the column the mirrored bar grows from (`end`). Segment s
// (left to right) covers pitch(s-1)-1 .. pitch(s-1)+pitch-3, mirrored it covers
// end-(pitch-2)-pitch(s-1) .. end-pitch(s-1); both are cut at column 0.
struct ReportRaster {
    int pitch;
    int end;
    Span greyLtr, greyRtl;           // score 50
    Span halfLtr, halfRtl;           // score 51
    Span firstDarkLtr, firstDarkRtl; // dark blue part of segment 1
};

QVector<Span> reportSpans(const ReportRaster& r, int score, Direction direction) {
    const bool ltr = direction == Direction::LeftToRight;
    QVector<Span> out{{0, ReportBarLastColumn, Qt::white}};
    auto coloured = [](Span s, const QColor& c) {
        s.colour = c;
        return s;
    };
    if (score == ScoreZero) {
        out.append(coloured(ltr ? r.greyLtr : r.greyRtl, grey()));
        return out;
    }
    if (score == ScoreHalf) {
        out.append(coloured(ltr ? r.halfLtr : r.halfRtl, reportDarkBlue()));
        return out;
    }
    if (score < 1 || score > 15) return out;
    for (int s = 1; s <= score; ++s) {
        const int offset = r.pitch * (s - 1);
        int from = ltr ? offset - 1 : r.end - (r.pitch - 2) - offset;
        const int to = ltr ? offset + r.pitch - 3 : r.end - offset;
        from = qMax(from, 0);
        if (s == 1) {
            // light blue over the whole segment, dark blue over its growing edge
            out.append({from, to, reportLightBlue()});
            out.append(coloured(ltr ? r.firstDarkLtr : r.firstDarkRtl, reportDarkBlue()));
        } else {
            out.append({from, to, reportSegmentColour(s)});
        }
    }
    return out;
}

const ReportRaster kDiagnosisRaster{6,          87,           {0, 3, {}}, {83, 87, {}},
                                    {0, 1, {}}, {85, 87, {}}, {0, 1, {}}, {86, 87, {}}};
const ReportRaster kStatisticsRaster{
    8, 117, {0, 5, {}}, {111, 117, {}}, {0, 2, {}}, {114, 117, {}}, {0, 2, {}}, {114, 117, {}}};
} // namespace

QVector<Span> diagnosisReportSpans(int score, Direction direction) {
    return reportSpans(kDiagnosisRaster, score, direction);
}

QVector<Span> statisticsReportSpans(int score, Direction direction) {
    return reportSpans(kStatisticsRaster, score, direction);
}

} // namespace scorebar
