#pragma once
// Score bars: a point score drawn as a thermometer of coloured segments. The measurement table,
// its level bar, the statistics page and the report bar images all draw through here; each
// place has its own geometry, but the colours and the segment rule are the same.
//
// A bar is a list of spans: pixel columns `from`..`to` (both included) in one colour, relative
// to the bar's left edge. paintSpans fills them on the lines `top`..`bottom` (both included).
#include <QColor>
#include <QVector>

class QPainter;

namespace scorebar {

struct Span {
    int from = 0;
    int to = 0;
    QColor colour;
    bool operator==(const Span&) const = default;
};

// Scores as stored: 0 no value, 1..15 whole microamperes, 50 a reading of "0", 51 of "0.5".
constexpr int ScoreZero = 50;
constexpr int ScoreHalf = 51;

// Colour of segment position s (1..15).
QColor segmentColour(int s);
QColor grey();      // score 50
QColor darkBlue();  // score 51, the left part of segment 1
QColor lightBlue(); // the right part of segment 1

// Screen bars: segment s on columns 6s-4..6s, segment 1 split 2 dark blue + 3 light blue; the
// stub of 50 is 5 columns and that of 51 is 2 columns, both starting at `stubStart` (3 in the
// measurement table, 2 on the statistics page). Other scores: no span.
QVector<Span> screenSpans(int score, int stubStart);

// The level bar over the selected cell, for a stored score or a live reading in microamperes:
// 50 the grey stub, 51 or a reading from 0.3 up to 0.7 the dark blue stub, above 15 nothing,
// otherwise one segment for each whole microampere reached (4.6 draws 4). Stubs start at 3.
QVector<Span> levelSpans(float value);

// Fills each span on the lines top..bottom, with `left` added to its columns.
void paintSpans(QPainter& painter, int left, int top, int bottom, const QVector<Span>& spans);

} // namespace scorebar

namespace scorebar {

// Report bar images: a raster of columns 0..117 (the rest of the image stays as it is),
// filled white, then the bar of a score growing from the left edge or, mirrored, from
// column 117 towards the left. Two geometries:
//  - diagnosis report (125 x 18 image): segment s on a 6-column pitch, 5 columns wide;
//  - statistics report (165 x 5 image): segment s on an 8-column pitch, 7 columns wide.
// Segment 1 is split dark blue (at the growing edge) and light blue; 50 gives a grey stub,
// 51 a dark blue stub; 0, 16..49 and above 51 give the white background only. The first span
// is always the white background 0..117.
enum class Direction { LeftToRight, RightToLeft };
QVector<Span> diagnosisReportSpans(int score, Direction direction);
QVector<Span> statisticsReportSpans(int score, Direction direction);
// Size of the images in raster columns and lines.
constexpr int DiagnosisReportBarWidth = 125;
constexpr int DiagnosisReportBarHeight = 18;
constexpr int StatisticsReportBarWidth = 165;
constexpr int StatisticsReportBarHeight = 5;
// The last raster column a report bar draws on.
constexpr int ReportBarLastColumn = 117;

// Colours of the printed bars (close to the screen's, as the reports have always printed them).
QColor reportSegmentColour(int s);
QColor reportDarkBlue();
QColor reportLightBlue();

} // namespace scorebar
