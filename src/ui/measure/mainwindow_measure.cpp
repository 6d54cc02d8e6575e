// The measurement engine in the main window: its display (the live indicators of the diagnosis
// page), its point store (the point set and the diagnosis list) and its output (the link and
// the point sound); the decoder's frames and the automatic-mode switches go to it.
#include "base/commandboundary.h"
#include "diagnosis/diagnosispage.h"
#include "diagnosis/fieldgrid.h"
#include "measure/datasetpointstore.h"
#include "measure/liveindicators.h"
#include "measure/measurementengine.h"
#include "shell/mainwindow.h"

#include <QCheckBox>

void TForm1::BuildMeasurement() {
    Live = new LiveIndicators(*this, TabSheet2);
    auto* store = new DataSetPointStore(ADODataSet4, ADODataSet2,
                                        [this] { return DiagPage->DBGrid2->SelectedIndex(); });
    auto* output = new WindowOutput(*this);
    connect(this, &QObject::destroyed, [store, output] {
        delete store;
        delete output;
    });
    Engine = new MeasurementEngine(State, *Live, *store, *output,
                                   MeasurementEngine::Timers{Timer6, Timer8}, this);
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
    Engine->ToolButton8Click();
}
