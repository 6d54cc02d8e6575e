#pragma once
// Manual input of a diagnosis: the test voltage typed into the Utest entry, point values
// typed into the entry box over the selected cell of the measurement table, and the prompt
// toggle that shows the auricle pictures beside the table.
#include <QObject>

class PointTableModel;
class DiagnosisPage;
class QFrame;
class QLabel;
class QLineEdit;
class QWidget;
class AuricleMap;
class DiagnosisSession;
class Frame;
struct DiagnosisControls;

class ManualInput : public QObject {
    Q_OBJECT
public:
    // Builds the Utest entry panel Panel4 into `page`. Typed values go to `session`'s running
    // diagnosis; `points` is the shown point set.
    ManualInput(Frame& frame, const DiagnosisControls& controls, DiagnosisPage& diagnosis,
                AuricleMap& map, DiagnosisSession& session, PointTableModel* points, QWidget* page);

    void ToolButton11Click(); // manual input mode by the button's pressed state
    void ToolButton10Click(); // the prompt pictures by the button's pressed state
    void MaskEdit1KeyDown(int key);
    void Edit1KeyDown(int key);

    // The typed Utest: digits with a comma, blanks around ignored; false when it is no number
    // (an entry with blanks in its digit places).
    static bool ParseUtest(const QString& text, double& value);

    QFrame* Panel4 = nullptr;
    QLabel* Label4 = nullptr; // "Enter Utest"
    QLineEdit* MaskEdit1 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void storeSide(int score);

    Frame& m_frame;
    const DiagnosisControls& m_controls;
    DiagnosisPage& m_diagnosis;
    AuricleMap& m_map;
    DiagnosisSession& m_session;
    PointTableModel* m_points;
};
