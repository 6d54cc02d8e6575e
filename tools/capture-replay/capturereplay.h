#pragma once
// Runs a recorded capture session through the program's measurement engine and says, for each
// frame, what the engine did with it: the line language of the capture-replay tool.
//
// Input, one event a line ('#' lines and blank lines skipped):
//   auto 0|1        automatic mode (initially 1)
//   active 0|1      a diagnosis is in progress (initially 0); "active 1" also clears PointPhase
//   column N        the selected column of the measurement table (initially 4)
//   porog N         StableThreshold as read from "Porog" (initially 70)
//   pausems N       PauseMs (initially 2400)
//   settled         Timer6 has fired (the settling time after Utest is over)
//   frame HH V      a decoded frame as frame-replay prints it: 0xE4..0xE8 with the integer,
//   frame EA I U M  0xEB/0xEC with the current, 0xEA with current, voltage and marker nibble
// frame-replay's other lines ("-" and "mode XX D") are taken and skipped, so that its output
// can be piped in as it is.
// Output, one line per frame: "-" when none of these happened, else, in the order they
// happened, joined by "; ": "utest U" (Utest stored, 2 decimals), "alarm" (low-current alarm),
// "resume" (the KORVEX restart sequence sent), "store S X" (a point stored with score S, side
// L, R or - for no side column; the row moves on), "hold 50 X" (stored without moving on),
// "pause N" (a wait of N ms follows). Waits cost nothing: the replay's clock only counts.
#include "base/runstate.h"
#include "base/timeservice.h"
#include "measure/measurementengine.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

struct DecodedFrame;

class CaptureReplay {
public:
    CaptureReplay();
    ~CaptureReplay();
    CaptureReplay(const CaptureReplay&) = delete;
    CaptureReplay& operator=(const CaptureReplay&) = delete;

    enum class Line { Frame, Setting, Skipped, Invalid };
    // Handles one input line (without its line break). For a frame, `output` gets the line to
    // print; for Invalid, `error` says what is wrong.
    Line handle(const QString& line, QString& output, QString& error);

    // The frame that a "frame ..." line stands for, built from the bytes that carry it and
    // decoded by the program's decoder; false with `error` when no frame carries the values.
    static bool parseFrame(const QStringList& tokens, DecodedFrame& frame, QString& error);

    MeasurementEngine& engine();
    RunState& run() { return m_run; }
    // The clock of the replay in ms: the waits the engine made, added up.
    qint64 elapsedMs() const;

private:
    struct Parts;
    RunState m_run;
    std::unique_ptr<Parts> m_parts;
};
