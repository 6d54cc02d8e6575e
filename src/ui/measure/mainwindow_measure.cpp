// The measurement engine in the main window: its display (the live indicators of the diagnosis
// page), its point store (the point set and the diagnosis list) and its output (the link and
// the point sound); the decoder's frames and the automatic-mode switches go to it.
#include "base/commandboundary.h"
#include "diagnosis/diagnosispage.h"
#include "diagnosis/fieldgrid.h"
#include "diagnosis/diagnosissession.h"
#include "measure/liveindicators.h"
#include "measure/measurementengine.h"
#include "shell/mainwindow.h"

#include "diagnosis/pointsound.h"

#include <QApplication>
#include <QCheckBox>
#include <QPointer>

void TForm1::BuildMeasurement() {
    Live = new LiveIndicators(*this, TabSheet2);
    auto* output = new WindowOutput(*this);
    connect(this, &QObject::destroyed, [output] { delete output; });
    // The session is the engine's point store: it says where each value goes.
    BuildDiagnosisSession();
    Engine = new MeasurementEngine(State, *Live, Session->Store(), *output,
                                   MeasurementEngine::Timers{Timer6, Timer8}, this);
    Session->SetEngine(Engine);
    // "Automatic mode": the engine's switch; releasing the mouse on it gives the table the
    // keyboard.
    CommandBoundary::Connect(CheckBox1, &QCheckBox::clicked, this, [this](bool checked) {
        Engine->CheckBox1Click(checked);
        DiagPage->DBGrid2->setFocus();
    });
    CommandBoundary::Connect(CheckBox3, &QCheckBox::toggled, this,
                             [this](bool checked) { Engine->CheckBox3Click(checked); });
}

void TForm1::ToolButton8Click() {
    if (!Allows(SessionCommand::AutomaticMode)) return;
    Engine->ToolButton8Click();
}

void TForm1::PlayAlarmSound() {
    // Heard whether or not the point sound is switched on: the doctor must notice.
    QApplication::beep();
    static QPointer<PointSound> sound;
    if (!sound) sound = new PointSound(this);
    sound->Play();
}
