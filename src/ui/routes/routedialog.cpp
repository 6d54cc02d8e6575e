/*
 * Lets the user choose which points a diagnosis goes through and applies that choice to the
 * attached diagnosis. The controls themselves hold the choice: choice() reads them into a
 * routequery::Choice, and Ok passes it to routequery::build, which returns the statement for the
 * points and the caption for the page. Showing the window reads the route names again, and hiding
 * it, after Ok as after Cancel, lays the diagnosis grids out anew. Attach has to come before use,
 * as without a diagnosis Ok does nothing.
 */
#include "routes/routedialog.h"
#include "base/commandboundary.h"
#include "base/settingsstore.h"
#include "db/dataset.h"
#include "diagnosis/diagnosiscommands.h"
#include "diagnosis/diagnosisrecords.h"
#include "shell/prompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <algorithm>

namespace {
// The order matters: the position of a caption is also the index of its box in CheckBoxes and in
// Choice::systems. The texts are only marked for translation here; the constructor translates them
// with tr().
const char* const kSystemCaptions[12] = {QT_TRANSLATE_NOOP("TForm8", "Cardiovascular system"),
                                         QT_TRANSLATE_NOOP("TForm8", "Respiratory system"),
                                         QT_TRANSLATE_NOOP("TForm8", "Nervous system"),
                                         QT_TRANSLATE_NOOP("TForm8", "Musculoskeletal system"),
                                         QT_TRANSLATE_NOOP("TForm8", "Digestive system"),
                                         QT_TRANSLATE_NOOP("TForm8", "Urogenital sysmem"),
                                         QT_TRANSLATE_NOOP("TForm8", "Sexual system"),
                                         QT_TRANSLATE_NOOP("TForm8", "Endocrine system"),
                                         QT_TRANSLATE_NOOP("TForm8", "Ear, nose, throat system"),
                                         QT_TRANSLATE_NOOP("TForm8", "Eye"),
                                         QT_TRANSLATE_NOOP("TForm8", "Immunity system"),
                                         QT_TRANSLATE_NOOP("TForm8", "Other")};
// The position of a caption is the number that choice() casts to routequery::Kind, so the two
// orders must agree.
const char* const kKinds[4] = {QT_TRANSLATE_NOOP("TForm8", "Express               "),
                               QT_TRANSLATE_NOOP("TForm8", "By systems"),
                               QT_TRANSLATE_NOOP("TForm8", "Full examination"),
                               QT_TRANSLATE_NOOP("TForm8", "Individual route")};
} // namespace

TForm8::TForm8(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form8"));
    setWindowTitle(tr("Routes"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(623, 298);

    RadioGroup1 = new QGroupBox(this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->setGeometry(8, 8, 200, 240);
    for (int i = 0; i < 4; ++i) {
        RadioItems[i] = new QRadioButton(tr(kKinds[i]), RadioGroup1);
        RadioItems[i]->setObjectName(QStringLiteral("RadioGroup1_%1").arg(i));
        RadioItems[i]->setGeometry(12, 20 + i * 52, 180, 24);
        CommandBoundary::Connect(RadioItems[i], &QRadioButton::clicked, this,
                                 [this] { RadioGroup1Click(); });
    }
    // setChecked() does not emit clicked, so RadioGroup1Click does not run here. That is why the
    // constructor itself disables the system boxes and the route box, to match the first kind.
    RadioItems[0]->setChecked(true);

    auto* systems = new QFrame(this);
    systems->setObjectName(QStringLiteral("Panel1"));
    systems->setFrameStyle(QFrame::Box | QFrame::Sunken);
    systems->setGeometry(216, 8, 399, 240);
    for (int i = 0; i < 12; ++i) {
        CheckBoxes[i] = new QCheckBox(tr(kSystemCaptions[i]), systems);
        CheckBoxes[i]->setObjectName(QStringLiteral("CheckBox%1").arg(i + 1));
        // The boxes fill the left column first, six to a column. Box i = 7 gets column 1 and row
        // 1, which puts it at x 206, y 38.
        const int column = i / 6, row = i % 6;
        CheckBoxes[i]->setGeometry(10 + column * 196, 8 + row * 30, 190, 24);
        CheckBoxes[i]->setEnabled(false);
    }
    ComboBox1 = new QComboBox(systems);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->setGeometry(10, 196, 180, 26);
    // These names serve only until FormShow replaces them with those from the settings.
    for (int i = 1; i <= 5; ++i)
        ComboBox1->addItem(tr("Route%1").arg(i));
    ComboBox1->setEditText(tr("Route1"));
    ComboBox1->setEnabled(false);

    Button1 = new QPushButton(tr("Ok"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(400, 260, 100, 30);
    Button2 = new QPushButton(tr("Cancel"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(512, 260, 100, 30);
    Button1->setDefault(true);
    CommandBoundary::Connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    CommandBoundary::Connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    fitCaptions(systems);
}

void TForm8::fitCaptions(QWidget* systems) {
    // The geometry was made for the English captions. A longer translation widens its column
    // by what the longest caption lacks; what lies right of it moves along.
    auto lack = [](const auto& items) {
        // Starting from 0 means that captions shorter than their controls never shrink the layout.
        int extra = 0;
        for (const QWidget* item : items)
            extra = std::max(extra, item->sizeHint().width() - item->width());
        return extra;
    };
    const int kinds = lack(RadioItems);
    const int columns = lack(CheckBoxes);
    if (kinds == 0 && columns == 0) return;
    for (QRadioButton* b : RadioItems)
        b->resize(b->width() + kinds, b->height());
    RadioGroup1->resize(RadioGroup1->width() + kinds, RadioGroup1->height());
    for (int i = 0; i < 12; ++i) {
        QCheckBox* b = CheckBoxes[i];
        b->setGeometry(b->x() + (i / 6) * columns, b->y(), b->width() + columns, b->height());
    }
    systems->setGeometry(systems->x() + kinds, systems->y(), systems->width() + 2 * columns,
                         systems->height());
    // If the kinds lack 20 pixels and the system boxes 15, the panel moves from x 216 to 236 and
    // grows from 399 to 429. The buttons then move right by 20 + 2 * 15 = 50, and the window
    // widens from 623 to 673.
    const int extra = kinds + 2 * columns;
    for (QPushButton* b : {Button1, Button2})
        b->move(b->x() + extra, b->y());
    setFixedSize(width() + extra, height());
}

int TForm8::kind() const {
    for (int i = 0; i < 4; ++i)
        if (RadioItems[i]->isChecked()) return i;
    return -1;
}

routequery::Choice TForm8::choice() const {
    routequery::Choice c;
    // kind() returns -1 when no button is checked; this takes it as the first kind.
    c.kind = routequery::Kind(std::max(0, kind()));
    // The boxes are read whatever the kind is, so ticks in disabled boxes are passed on too.
    for (int i = 0; i < 12; ++i)
        c.systems[i] = CheckBoxes[i]->isChecked();
    // A name typed into the box is no choice unless it is one of the names in the list.
    int route = ComboBox1->currentIndex();
    // Typing does not move currentIndex(), so the text has to be compared as well. With the first
    // route current and the exact name of the third typed, the search finds index 2 and the route
    // becomes 3. If two routes share a name, the current one is kept when its text matches;
    // otherwise the first match is taken.
    if (route < 0 || ComboBox1->currentText() != ComboBox1->itemText(route))
        route = ComboBox1->findText(ComboBox1->currentText(), Qt::MatchExactly);
    // Routes count from 1 here, and 0 means that no route is chosen.
    c.route = route >= 0 ? route + 1 : 0;
    return c;
}

void TForm8::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    CommandBoundary::Run([this] { FormShow(); });
    // The keyboard starts on the route choice: arrows pick the kind, Enter takes it (Ok is
    // the default button).
    const int chosen = kind();
    RadioItems[chosen >= 0 ? chosen : 0]->setFocus(Qt::TabFocusReason);
}

void TForm8::hideEvent(QHideEvent* e) {
    QDialog::hideEvent(e);
    CommandBoundary::Run([this] { FormHide(); });
}

void TForm8::FormShow() {
    if (!m_reg) return;
    SettingsStore* reg = m_reg;
    // ReadString reads from the key opened last. The store is shared with its owner, so MainKey is
    // opened again at the end for whatever uses it next.
    reg->OpenKey(SettingsStore::KrvKey, true);
    ComboBox1->clear();
    for (int i = 1; i <= 5; ++i)
        ComboBox1->addItem(reg->ReadString(QStringLiteral("Mar%1").arg(i)));
    // Refilling the list loses the earlier selection, so each showing starts at the first route,
    // while the kind and the ticks stay.
    ComboBox1->setCurrentIndex(0);
    reg->OpenKey(SettingsStore::MainKey, true);
}

// Only enables and disables controls. Ticks are not cleared, so going back to "By systems" finds
// the earlier selection.
void TForm8::RadioGroup1Click() {
    switch (kind()) {
    case 1: // by systems
        for (QCheckBox* b : CheckBoxes)
            b->setEnabled(true);
        ComboBox1->setEnabled(false);
        break;
    case 0: // express
    case 2: // full examination
        for (QCheckBox* b : CheckBoxes)
            b->setEnabled(false);
        ComboBox1->setEnabled(false);
        break;
    case 3: // individual route: the system boxes stay as they are
        ComboBox1->setEnabled(true);
        break;
    }
}

void TForm8::Button1Click() {
    if (!m_diagnosis) return;
    const routequery::Choice c = choice();
    const qint64 card = m_diagnosis->CurrentCardIndex();
    const routequery::PointSet set =
        routequery::build(c, card, m_diagnosis->Records->CurrentNumber());
    if (set.statement.isEmpty()) {
        // Nothing is chosen: the point set stays as it is.
        ShowAttention(tr("Choose one of the routes from the list."), this);
        // Returning without accept() keeps the window open for another choice.
        return;
    }
    // The points are replaced before accept(), because accept() hides the window and FormHide then
    // lays the grids out with the new points already in place. If ShowPoints throws, the caption
    // stays unchanged and the window stays open.
    m_diagnosis->Records->ShowPoints(set.statement);
    m_diagnosis->SetDiagnosisCaption(set.caption);
    accept();
}

void TForm8::Button2Click() {
    reject();
}

void TForm8::FormHide() {
    // The window can be hidden before a diagnosis is attached or while it has no page; there are
    // no grids to lay out then.
    if (!m_diagnosis || !m_diagnosis->DiagPage) return;
    m_diagnosis->RelayoutDiagnosisGrids(247, 249);
}
