/*
 * Takes a Utest and point readings typed by hand in place of measured ones. ToolButton11 swaps the
 * selection indicators for the entry panel; an accepted Utest closes that panel and moves the
 * focus to Edit1, where each reading is typed and the arrow keys walk through the point table.
 * Both fields get their keys through one event filter. Storing is left to the session, which holds
 * the running diagnosis.
 */
#include "measure/manualinput.h"
#include "base/commandboundary.h"
#include "base/runstate.h"
#include "diagnosis/pointtablemodel.h"
#include "diagnosis/auriclemap.h"
#include "diagnosis/diagnosiscontrols.h"
#include "diagnosis/diagnosispage.h"
#include "diagnosis/diagnosissession.h"
#include "diagnosis/fieldgrid.h"
#include "shell/frame.h"
#include "shell/prompts.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QToolButton>

namespace {
QString incorrectNumberText() {
    return QCoreApplication::translate("Measurement", "Incorrect input of the number.");
}
}

ManualInput::ManualInput(Frame& frame, const DiagnosisControls& controls, DiagnosisPage& diagnosis,
                         AuricleMap& map, DiagnosisSession& session, PointTableModel* points, QWidget* page)
    : QObject(page), m_frame(frame), m_controls(controls), m_diagnosis(diagnosis), m_map(map),
      m_session(session), m_points(points) {
    setObjectName(QStringLiteral("ManualInput"));
    Panel4 = new QFrame(page);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel4->setGeometry(704, 0, 240, 64);
    Label4 = new QLabel(tr("Enter Utest"), Panel4);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setGeometry(8, 6, 220, 20);
    MaskEdit1 = new QLineEdit(Panel4);
    MaskEdit1->setObjectName(QStringLiteral("MaskEdit1"));
    // Nine blanks, one digit, the comma, two digits: the comma is the entry's separator
    // whatever the locale.
    MaskEdit1->setInputMask(QStringLiteral("         9,99; "));
    MaskEdit1->setMaxLength(13);
    MaskEdit1->setGeometry(8, 30, 140, 24);
    MaskEdit1->installEventFilter(this);
    m_diagnosis.Edit1->setMaxLength(4);
    m_diagnosis.Edit1->installEventFilter(this);
}

// Returning true swallows the handled keys, so the field and its parents don't act on them as
// well. In Edit1 the arrows therefore change the table row while the focus stays in the field.
bool ManualInput::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (watched == MaskEdit1 && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            CommandBoundary::Run([&] { MaskEdit1KeyDown(key); });
            return true;
        }
        if (watched == m_diagnosis.Edit1 && (key == Qt::Key_Up || key == Qt::Key_Down ||
                                             key == Qt::Key_Return || key == Qt::Key_Enter)) {
            CommandBoundary::Run([&] { Edit1KeyDown(key); });
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

bool ManualInput::ParseUtest(const QString& text, double& value) {
    QString t = text.trimmed();
    // Every digit place must be filled: one digit, the comma, two digits.
    static const QRegularExpression whole(QStringLiteral("^\\d,\\d\\d$"));
    // "2,35" gives 2.35, while "2, 5" or an empty field fails here and leaves `value` untouched.
    if (!whole.match(t).hasMatch()) return false;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    value = t.toDouble(&ok); // the C locale: independent of the user's
    return ok;
}

void ManualInput::ToolButton11Click() {
    const bool on = m_controls.ToolButton11->isChecked();
    // The panels belong to LiveIndicators and are found by object name, so renaming them there
    // would silently leave them on screen. Panel4 overlaps both.
    for (const char* name : {"Panel2", "Intan_Panel"})
        if (auto* w = m_frame.Window()->findChild<QWidget*>(QLatin1String(name)))
            w->setVisible(!on);
    Panel4->setVisible(on);
    if (on) {
        MaskEdit1->clear();
        MaskEdit1->setFocus();
        m_diagnosis.DBGrid1->setEnabled(false);
    } else if (!m_session.Run().DiagnosisActive) {
        // During a diagnosis the list stays locked on the running one.
        m_diagnosis.DBGrid1->setEnabled(true);
    }
}

void ManualInput::MaskEdit1KeyDown(int key) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return;
    // A typed Utest belongs to the running diagnosis, and to no saved one.
    if (!m_frame.Allows(SessionCommand::ManualInput) || !m_session.Run().DiagnosisActive) return;
    // An incomplete entry is no number: it stores nothing either.
    double utest = 0;
    // "3,99" and "0,01" pass, "4,00" and "0,00" are refused. Comparing with 0.0 exactly is enough,
    // because "0,00" parses to exactly zero.
    if (!ParseUtest(MaskEdit1->text(), utest) || utest >= 4.0 || utest == 0.0) {
        MaskEdit1->clear();
        ShowMessage(tr("Utest value cannot exceed 3.99 or be equal 0"), m_frame.Window());
        return;
    }
    // If the session refuses the value, the panel and the typed text stay as they are. The steps
    // below run only after a successful store.
    if (!m_session.StoreTypedUtest(utest)) return;
    MaskEdit1->clear();
    Panel4->hide();
    ShowMessage(tr("Enter value in the table"), m_frame.Window());
    m_controls.ToolButton23->setEnabled(true);
    m_diagnosis.Panel6->show();
    m_diagnosis.Panel6->raise();
    m_diagnosis.Edit1->setFocus();
}

void ManualInput::storeSide(int score) {
    // Into the session's target (the selected cell of the running diagnosis), which moves on.
    m_session.StoreTypedPoint(score);
    m_diagnosis.Edit1->clear();
}

void ManualInput::Edit1KeyDown(int key) {
    PointTableModel* points = m_points;
    // With no rows there is nothing to move to or store into, and the Down branch would otherwise
    // compute row -1.
    if (points->count() == 0) return;
    if (key == Qt::Key_Up) {
        // Both arrows stop at the ends of the table: Up on row 0 stays there, and with 5 rows Down
        // on row 4 gives min(4, 5) = 4.
        points->setCurrentRow(std::max(0, points->currentRow() - 1));
        return;
    }
    if (key == Qt::Key_Down) {
        points->setCurrentRow(std::min(points->count() - 1, points->currentRow() + 1));
        return;
    }
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return;
    if (!m_frame.Allows(SessionCommand::ManualInput)) return;
    const QString text = m_diagnosis.Edit1->text();
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    // An empty field also ends here, since toInt fails on it.
    if (!ok || value == 9999 || value < 0) {
        ShowAttention(incorrectNumberText(), m_frame.Window());
        m_diagnosis.Edit1->clear();
        return;
    }
    // "0" is a reading of zero; "00" is no value.
    if (text == QLatin1String("0")) {
        // Compared as raw text because "0" and "00" are the same number. The 50 lies outside the 0
        // to 15 of ordinary readings, so a typed zero can't be confused with one; "00" goes on and
        // is stored as 0.
        storeSide(50);
        return;
    }
    // A whole microampere value on the scale.
    if (value <= 15) {
        // 15 is still stored, while 16 falls through and is cleared without a message.
        storeSide(value);
        return;
    }
    // Out of the scale: dropped, the row stays.
    m_diagnosis.Edit1->clear();
}

void ManualInput::ToolButton10Click() {
    if (m_controls.ToolButton10->isChecked()) {
        m_map.ShowPanels();
    } else {
        m_map.HidePanels();
        m_diagnosis.DBGrid1->show();
        m_diagnosis.DBGrid1->raise();
    }
    // Ends at a width of 252. Going through 251 makes the size really change even if it was 252
    // before, since a resize to the current size does nothing.
    m_diagnosis.DBGrid1->resize(251, m_diagnosis.DBGrid1->height());
    m_diagnosis.DBGrid1->resize(252, m_diagnosis.DBGrid1->height());
}
