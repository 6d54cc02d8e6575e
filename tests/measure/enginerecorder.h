#pragma once
// The engine's tests record its calls with the program's own recorder.
#include "measure/recordingports.h"

using EngineRecorder = RecordingPorts;
