/*
 * Turns what the measurement reports into gauges, readouts, two charts and alarms on the diagnosis
 * page, and sends command characters and the point sound the other way. The constructor builds
 * hidden panels and their series at once, while the charts over those series wait for the page's
 * first show, so points can be added before a chart exists. During selection, readings go to
 * Panel2 and Series1 and start Timer5; a diagnosis reading stops that timer. What Series6 and the
 * diagnosis readout show is decided by m_trace and m_readout, and the methods here only carry the
 * decision out.
 */
#include "measure/liveindicators.h"

#include "base/commandboundary.h"
#include "base/delay.h"
#include "base/runstate.h"
#include "base/timeservice.h"
#include "device/deviceline.h"
#include "diagnosis/auriclemap.h"
#include "diagnosis/diagnosiscontrols.h"
#include "diagnosis/diagnosispage.h"
#include "diagnosis/fieldgrid.h"
#include "diagnosis/pointsound.h"
#include "shell/frame.h"
#include "shell/prompts.h"

#include <QAction>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLineSeries>
#include <QLocale>
#include <QPainter>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------- TGauge

TGauge::TGauge(int maximum, const QColor& colour, QWidget* parent)
    : QWidget(parent), m_max(maximum), m_colour(colour) {}

// Takes values outside the scale and pins them to its ends: on the current gauge, whose maximum is
// 150, a value of 163 is kept as 150. An unchanged value asks for no repaint, so readings that
// repeat cost nothing.
void TGauge::setValue(int v) {
    v = std::clamp(v, 0, m_max);
    if (v == m_value) return;
    m_value = v;
    update();
}

// The bar grows from the foot. A gauge 200 pixels high has an inner height of 199, so value 75 of
// 150 gives 199 * 75 / 150 = 99 pixels. The multiplication must come first, since 75 / 150 in
// integers is 0. The outline is drawn last so that the bar doesn't cover it.
void TGauge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect().adjusted(0, 0, -1, -1);
    p.fillRect(r, Qt::white);
    const int h = m_max > 0 ? r.height() * m_value / m_max : 0;
    p.fillRect(QRect(r.left(), r.bottom() - h + 1, r.width(), h), m_colour);
    p.setPen(Qt::black);
    p.drawRect(r);
}

// ---------------------------------------------------------------- TNamedSeries

TNamedSeries::TNamedSeries(const char* name, QLineSeries* series, QObject* parent)
    : QObject(parent), m_series(series) {
    // Both objects carry the name, so a search by name must also give the type, or it may find the
    // bare series instead of this wrapper.
    setObjectName(QLatin1String(name));
    series->setObjectName(QLatin1String(name));
    // Until a chart takes the series over, it goes with its name.
    if (!series->parent()) series->setParent(this);
}

void TNamedSeries::clear() {
    m_series->clear();
}

int TNamedSeries::count() const {
    return m_series->count();
}

QList<QPointF> TNamedSeries::points() const {
    return m_series->points();
}

void TNamedSeries::append(double x, double y) {
    m_series->append(x, y);
}

// ---------------------------------------------------------------- LiveIndicators

namespace {
// Flashed over the selection chart while the current is over the gauge's range.
const char* const kOverload = QT_TRANSLATE_NOOP("LiveIndicators", "Overload");

QFrame* panel(QWidget* page, const char* name, const QRect& geometry) {
    auto* p = new QFrame(page);
    p->setObjectName(QLatin1String(name));
    p->setFrameShape(QFrame::StyledPanel);
    p->setGeometry(geometry);
    p->hide();
    return p;
}

QLabel* label(QWidget* parent, const char* name, const QString& text, const QRect& geometry) {
    auto* l = new QLabel(text, parent);
    if (name) l->setObjectName(QLatin1String(name));
    l->setGeometry(geometry);
    return l;
}

// The step between two labels: 1, 2 or 5 times a power of ten that divides the range into at
// most 8 parts, so that the labels read 0, 5, 10, 15 rather than 3.8, 7.5, 11.3.
double roundStep(double span) {
    // Written as a negation so that NaN is caught along with zero and negative spans; the
    // logarithm below needs a positive number.
    if (!(span > 0)) return 1;
    // Starts one decade below the span's own, so that the first step that fits is the smallest. A
    // span of 15 starts at 1: step 1 gives 15 parts, step 2 gives 7.5, step 5 gives 3 and is
    // taken. A span of 4 starts at 0.1 and ends at 0.5 with exactly 8 parts.
    double power = std::pow(10.0, std::floor(std::log10(span)) - 1);
    for (int decade = 0; decade < 3; ++decade, power *= 10)
        for (double m : {1.0, 2.0, 5.0}) {
            // The small tolerances absorb the rounding of steps such as 0.1, which binary
            // fractions can't hold exactly.
            const double parts = span / (m * power);
            if (parts <= 8 + 1e-9 && std::abs(parts - std::round(parts)) < 1e-6) return m * power;
        }
    return span; // no round step divides it: the two ends only
}

// Returns an axis without a parent; the chart takes it over in chartView. Ticks are counted from
// `min` in steps of roundStep, so the labels start at the lower end.
QValueAxis* axis(double min, double max, const QString& title, bool grid = true) {
    auto* a = new QValueAxis;
    a->setRange(min, max);
    a->setTitleText(title);
    a->setGridLineVisible(grid);
    const double step = roundStep(max - min);
    a->setTickType(QValueAxis::TicksDynamic);
    a->setTickAnchor(min);
    a->setTickInterval(step);
    // Whole steps get whole labels: the 0 to 15 axis reads 0, 5, 10, 15, while the 0 to 4 axis,
    // with step 0.5, needs one decimal.
    a->setLabelFormat(step == std::floor(step) ? QStringLiteral("%d") : QStringLiteral("%.1f"));
    return a;
}

QLineSeries* line(const QColor& colour, Qt::PenStyle style) {
    auto* s = new QLineSeries;
    QPen pen(colour);
    pen.setWidth(style == Qt::SolidLine ? 2 : 1);
    pen.setStyle(style);
    s->setPen(pen);
    // Appends only draw what they add; no point markers to lay out.
    s->setPointsVisible(false);
    return s;
}

// The chart of `panel`, filling it, over the series made with the panel (what they hold
// already is drawn).
QChartView* chartView(QWidget* panel, const char* name, const QString& title, QValueAxis* x,
                      QValueAxis* y, const QList<TNamedSeries*>& series) {
    // The order matters: an axis can be attached to a series only when the chart already holds
    // both. addSeries also moves ownership of the line from its TNamedSeries to the chart, and the
    // view in turn owns the chart.
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->legend()->hide();
    chart->setBackgroundRoundness(0);
    chart->setDropShadowEnabled(false);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    for (TNamedSeries* named : series) {
        QLineSeries* s = named->series();
        chart->addSeries(s);
        s->attachAxis(x);
        s->attachAxis(y);
    }
    auto* view = new QChartView(chart, panel);
    view->setObjectName(QLatin1String(name));
    view->setRenderHint(QPainter::Antialiasing, false);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    // A panel already on screen shows its new chart now, not on the next pass of the loop.
    if (panel->isVisible()) view->show();
    return view;
}

// Writes the number in the user's locale, so the decimal separator may be a comma.
// ShowDeterminedCurrent doesn't go through here and always writes a dot.
QString fixed(float v, int decimals) {
    return QLocale().toString(double(v), 'f', decimals);
}

} // namespace

// The build steps come before DrawReferenceLines, which fills series they create. buildAlarms
// comes after the panels because a newer sibling widget lies on top, and Label15 overlaps the
// chart panels. The object and its timer belong to the page's object tree.
LiveIndicators::LiveIndicators(Frame& frame, const DiagnosisControls& controls,
                               DiagnosisPage& diagnosis, AuricleMap& map, DeviceLine& line,
                               ClockTimer* timer6, QWidget* page)
    : QObject(page), m_frame(frame), m_controls(controls), m_diagnosis(diagnosis), m_map(map),
      m_line(line), m_timer6(timer6) {
    setObjectName(QStringLiteral("LiveIndicators"));
    Timer5 = TimeService::current().createTimer(this);
    Timer5->setObjectName(QStringLiteral("Timer5"));
    Timer5->setInterval(1);
    buildSelectionChart(page);
    buildGauges(page);
    buildCurrentChart(page);
    buildUtestPanel(page);
    buildAlarms(page);
    DrawReferenceLines();
    // The charts themselves wait for the page: laying out their axes and titles costs the
    // start several milliseconds, for a page most starts never open before the card table.
    page->installEventFilter(this);
    CommandBoundary::Connect(Timer5, &ClockTimer::timeout, this, [this] { Timer5Timer(); });
    // A closed port leaves no readout running.
    connect(&m_line, &DeviceLine::Closed, Timer5, &ClockTimer::stop);
}

void LiveIndicators::buildGauges(QWidget* page) {
    // The gauges count in finer units than they show: 150 stands for 15.0 µA and 400 for 4.00 V.
    // ShowSelectionReading multiplies by 10 and 100 to match, so a changed maximum needs the scale
    // marks below changed too.
    Panel2 = panel(page, "Panel2", QRect(704, 0, 150, 300));
    CGauge1 = new TGauge(150, QColor(0, 0, 128), Panel2);
    CGauge1->setObjectName(QStringLiteral("CGauge1"));
    CGauge1->setGeometry(20, 40, 30, 200);
    CGauge2 = new TGauge(400, QColor(128, 0, 0), Panel2);
    CGauge2->setObjectName(QStringLiteral("CGauge2"));
    CGauge2->setGeometry(95, 40, 30, 200);
    QFont big(QStringLiteral("Monospace"), 16, QFont::Bold);
    Label17 = label(Panel2, "Label17", QStringLiteral("0"), QRect(5, 250, 70, 30));
    Label2 = label(Panel2, "Label2", QStringLiteral("0"), QRect(80, 250, 70, 30));
    for (QLabel* l : {Label17, Label2})
        l->setFont(big);
    label(Panel2, nullptr, tr("I, µA"), QRect(10, 5, 60, 20));
    label(Panel2, nullptr, tr("U test, V"), QRect(80, 5, 70, 20));
    // Scale marks: 10 µA on the current gauge, the volts on the voltage gauge, 0 at the foot.
    label(Panel2, nullptr, QStringLiteral("10"), QRect(52, 40 + 200 - 200 * 100 / 150 - 7, 20, 14));
    // Each mark is 14 pixels high and is moved up by 7, to centre it on its level. The gauge's
    // foot is at y = 240, so 1 V, a quarter of 200 pixels, gives 240 - 50 - 7 = 183, and 4 V gives
    // 33.
    const char* volts[] = {"1 ", "2", "3", "4"};
    for (int i = 0; i < 4; ++i)
        label(Panel2, nullptr, QLatin1String(volts[i]),
              QRect(127, 40 + 200 - 200 * (i + 1) / 4 - 7, 20, 14));
    label(Panel2, nullptr, QStringLiteral("0"), QRect(52, 233, 20, 14));
    label(Panel2, nullptr, QStringLiteral("0"), QRect(127, 233, 20, 14));
}

void LiveIndicators::buildUtestPanel(QWidget* page) {
    Panel3 = panel(page, "Panel3", QRect(704, 0, 150, 80));
    label(Panel3, nullptr, QStringLiteral("Utest="), QRect(5, 5, 50, 20));
    Label7 = label(Panel3, "Label7", QStringLiteral("1"), QRect(55, 5, 50, 20));
    label(Panel3, nullptr, tr("V"), QRect(105, 5, 20, 20));
    // The switches the window made sit on this panel.
    m_controls.CheckBox1->setParent(Panel3);
    // Changing the parent hides a widget and makes its position relative to the new parent, so the
    // geometry is set again and the switch is shown explicitly. CheckBox3 stays hidden until the
    // automatic mode calls for it.
    m_controls.CheckBox1->setGeometry(5, 30, 140, 20);
    m_controls.CheckBox1->show();
    m_controls.CheckBox3->setParent(Panel3);
    m_controls.CheckBox3->setGeometry(5, 53, 140, 20);
    m_controls.CheckBox3->hide();
}

// Only the data lines are made here; BuildCharts draws them later. As children of the panel, the
// series and what they have collected are there before any chart is.
void LiveIndicators::buildSelectionChart(QWidget* page) {
    Intan_Panel = panel(page, "Intan_Panel", QRect(860, 0, 410, 340));
    Series1 = new TNamedSeries("Series1", line(Qt::blue, Qt::SolidLine), Intan_Panel);
    Series2 = new TNamedSeries("Series2", line(Qt::red, Qt::DotLine), Intan_Panel);
    Series3 = new TNamedSeries("Series3", line(Qt::red, Qt::DotLine), Intan_Panel);
    Series11 = new TNamedSeries("Series11", line(Qt::red, Qt::DotLine), Intan_Panel);
    Series12 = new TNamedSeries("Series12", line(Qt::red, Qt::DotLine), Intan_Panel);
}

void LiveIndicators::buildCurrentChart(QWidget* page) {
    Tok_Panel1 = panel(page, "Tok_Panel1", QRect(860, 0, 410, 340));
    Series6 = new TNamedSeries("Series6", line(Qt::red, Qt::SolidLine), Tok_Panel1);
    Series7 = new TNamedSeries("Series7", line(QColor(30, 181, 34), Qt::DotLine), Tok_Panel1);
    Series8 = new TNamedSeries("Series8", line(QColor(255, 128, 64), Qt::DotLine), Tok_Panel1);
    Series9 = new TNamedSeries("Series9", line(Qt::red, Qt::DotLine), Tok_Panel1);
    Series10 = new TNamedSeries("Series10", line(Qt::blue, Qt::DotLine), Tok_Panel1);
}

// A second call does nothing, so this may also be called directly before the page is shown. The
// ranges of Chart1 match the full scales of the two gauges. Chart3 has no horizontal grid, which
// leaves the reference levels as its only fixed horizontal lines.
void LiveIndicators::BuildCharts() {
    if (Chart1) return;
    Chart1 = chartView(Intan_Panel, "Chart1", tr("           Test voltage determination (Utest)"),
                       axis(0, 4, tr("Utest, V")), axis(0, 15, tr("I, µA")),
                       {Series1, Series2, Series3, Series11, Series12});
    Chart3 = chartView(Tok_Panel1, "Chart3", tr("Diagnosis current"),
                       axis(0, CurrentTrace::kAxisMs, tr("Time, msec")),
                       axis(0, 16, tr("I, µA"), false),
                       {Series6, Series7, Series8, Series9, Series10});
}

bool LiveIndicators::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        // The filter is needed for one show only. Returning false below lets the page handle the
        // event as usual.
        watched->removeEventFilter(this);
        BuildCharts();
    }
    return false;
}

void LiveIndicators::buildAlarms(QWidget* page) {
    Label15 = label(page, "Label15", tr(kOverload), QRect(980, 0, 60, 16));
    Label15->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    // The width was chosen for the English word: a longer translation widens the label by
    // what it needs more.
    Label15->ensurePolished();
    // The metrics are read after ensurePolished because the style sheet's bold font isn't applied
    // before it, and regular letters would measure too narrow. If the text is 20 pixels wider than
    // the English word, the label grows from 60 to 80; a shorter one leaves it at 60.
    const QFontMetrics metrics = Label15->fontMetrics();
    Label15->resize(Label15->width() +
                        std::max(0, metrics.horizontalAdvance(Label15->text()) -
                                        metrics.horizontalAdvance(QLatin1String(kOverload))),
                    Label15->height());
    Label15->hide();
    Panel16 = panel(page, "Panel16", QRect(560, 200, 300, 110));
    // The navy background is tied to the panel's name because QLabel is itself a QFrame: a plain
    // QFrame rule would match the labels as well.
    Panel16->setStyleSheet(
        QStringLiteral("QFrame#Panel16 { background: navy; } QLabel { color: yellow; }"));
    QFont bold;
    bold.setBold(true);
    bold.setPointSize(14);
    auto* l1 = label(Panel16, nullptr, tr("Low current !"), QRect(10, 15, 280, 30));
    auto* l2 = label(Panel16, nullptr, tr("Repeat once more"), QRect(10, 60, 280, 30));
    for (QLabel* l : {l1, l2}) {
        l->setFont(bold);
        l->setAlignment(Qt::AlignCenter);
    }
}

// Fills the fixed lines from nothing each time, so repeated calls don't pile up points. On Chart1
// they are the levels 9 and 11 µA and a vertical at 2 V; on Chart3 the levels 1, 3, 7 and 11 µA.
void LiveIndicators::DrawReferenceLines() {
    for (TNamedSeries* s : {Series2, Series3, Series11, Series7, Series8, Series9, Series10})
        s->clear();
    QList<QPointF> at9, at11;
    for (int x = 0; x <= 400; x += 10) {
        at9 << QPointF(x, 9);
        at11 << QPointF(x, 11);
    }
    // replace swaps in the whole list with one change signal, where appending would make an
    // existing chart update for each point.
    Series2->series()->replace(at9);
    Series3->series()->replace(at11);
    QList<QPointF> vertical;
    for (int y = 0; y <= 10; ++y)
        vertical << QPointF(2.0, y);
    Series11->series()->replace(vertical);
    const std::pair<TNamedSeries*, double> levels[] = {
        {Series7, 3}, {Series8, 7}, {Series9, 11}, {Series10, 1}};
    for (const auto& [s, y] : levels) {
        QList<QPointF> pts;
        for (int x = 0; x <= 2960; x += 80)
            pts << QPointF(x, y);
        s->series()->replace(pts);
    }
}

// Writes the voltage last kept by ShowSelectionReading, so Label7 on Panel3 follows the selection
// even while Panel2 is the panel on screen.
void LiveIndicators::Timer5Timer() {
    Label7->setText(fixed(m_utestShown, 2));
}

// The gauge values are cut to whole units, not rounded: 7.25 µA gives 72 on the current gauge and
// "7" in the readout, 2.5 V gives 250. Readings over the scale are pinned by setValue. The current
// comes first here but second in PlotSelectionPoint; both are floats, so the compiler won't notice
// a swap.
void LiveIndicators::ShowSelectionReading(float I, float U) {
    Label2->setText(fixed(U, 2));
    Label17->setText(fixed(I, 0));
    m_utestShown = U;
    CGauge1->setValue(int(I * 10.0f));
    CGauge2->setValue(int(U * 100.0f));
    Timer5->start();
}

// Leaves the voltage readout Label2 and the kept m_utestShown as they are; RestoreSelectionView
// and LowCurrentAlarm set Label2 back themselves.
void LiveIndicators::ResetReadings() {
    CGauge1->setValue(0);
    CGauge2->setValue(0);
    Label17->setText(QStringLiteral("0"));
}

void LiveIndicators::PlotSelectionPoint(float U, float I) {
    // Currents of 11 µA and more aren't drawn. The clearing comes after the append, so a point at
    // 4.0 V and 8 µA goes away with the rest of the trace and the next one starts empty.
    if (I < 11.0f) Series1->append(U, I);
    if (U > 3.99f) Series1->clear();
}

void LiveIndicators::ShowDeterminedCurrent(float I) {
    // Seven significant digits hide the noise of widening a float: 9.3f becomes 9.30000019 as a
    // double but is shown as 9.3. Trailing zeros are dropped, so 10.0 reads "10".
    Label17->setText(QString::number(double(I), 'g', 7));
}

void LiveIndicators::ShowDiagnosisCurrent(float v) {
    // Stopped first, so that Label7 keeps the selected voltage during the diagnosis.
    Timer5->stop();
    const CurrentReadout::Shown shown = m_readout.DiagnosisCurrent(v, m_line.State().UtestWhole);
    // A field left empty means that its widget keeps what it shows, so readout and gauge can
    // change independently.
    if (shown.readout) Label17->setText(fixed(*shown.readout, 1));
    if (shown.gauge) CGauge1->setValue(*shown.gauge);
    if (shown.overload) {
        // The text is translated anew for each flash, while the width stays as buildAlarms set it.
        // The caller gets control back only after the delay and the hiding.
        Label15->setText(tr(kOverload));
        Label15->show();
        Delay(500);
        Label15->hide();
    }
}

void LiveIndicators::RefreshLevelBar(float v) {
    // The live reading replaces what the bar showed: drawn over it, a lower reading would
    // leave the higher one's segments standing, and a stub over the old bar.
    m_diagnosis.ClearLevelBar();
    m_diagnosis.DrawPanelCanvas(v);
}

// The order is part of the meaning: clear with add leaves only the new point, while add with
// clearAfter leaves nothing.
void LiveIndicators::apply(const CurrentTrace::Update& u) {
    if (u.clear) Series6->clear();
    if (u.add) Series6->append(u.x, u.y);
    if (u.clearAfter) Series6->clear();
}

void LiveIndicators::ChartIdle() {
    apply(m_trace.Idle());
}

void LiveIndicators::ChartContact(float v) {
    apply(m_trace.Contact(v));
}

// Changes only the state of the trace, as ManualChartEnd does; the line on screen stays until a
// later update clears it.
void LiveIndicators::ChartPointTaken() {
    m_trace.PointTaken();
}

void LiveIndicators::ManualChartSample(float v) {
    apply(m_trace.ManualSample(v));
}

void LiveIndicators::ManualChartEnd() {
    m_trace.ManualEnd();
}

// Zeroes the readings and empties Series1 before waiting, so no old values stand beside the alarm.
// The number of toggles must be even: starting visible, the panel is hidden, shown, hidden and
// shown again, and so is on screen for the long wait. An odd number would hide it for those 3 s.
// The delays add up to 4.2 s before the caller goes on.
void LiveIndicators::LowCurrentAlarm() {
    Panel16->show();
    Panel16->raise();
    CGauge1->setValue(0);
    CGauge2->setValue(0);
    Label17->setText(QStringLiteral("0"));
    Label2->setText(QStringLiteral("0"));
    Series1->clear();
    // Blinks twice, then stays for 3 s.
    for (int step : {300, 300, 300, 300})
        Delay(step), Panel16->setVisible(!Panel16->isVisible());
    Delay(3000);
    Panel16->hide();
}

// The list is both hidden and disabled. RestoreSelectionView shows it again but doesn't enable it;
// that is a separate step.
void LiveIndicators::ShowPointLayout() {
    m_diagnosis.DBGrid1->hide();
    m_diagnosis.DBGrid1->setEnabled(false);
    m_map.Panel1->show();
    m_map.ShowPanels();
    m_map.Shape1->move(102, 333);
}

// Panel3 starts at the same corner as Panel2, so one gives way to the other. Tok_Panel1 has the
// same rectangle as Intan_Panel and was made later, so showing it covers the selection chart, and
// RestoreSelectionView uncovers that chart just by hiding it.
void LiveIndicators::ShowMeasurementView() {
    Panel2->hide();
    Panel3->show();
    Panel3->raise();
    m_controls.CheckBox3->setVisible(m_controls.CheckBox1->isChecked());
    Tok_Panel1->show();
    m_timer6->stop();
}

void LiveIndicators::RestoreSelectionView() {
    Label2->setText(QStringLiteral("0"));
    m_diagnosis.DBGrid1->show();
    Panel3->hide();
    Tok_Panel1->hide();
    Panel2->show();
    m_map.Panel1->hide();
    Series1->clear();
}

// Checking ToolButton10 from code sends no clicked signal, so this sets only the button's look;
// the map itself is shown by ShowPointLayout. ToolButton21 may be null. ToolButton11, which opens
// the typed Utest entry, is locked here.
void LiveIndicators::EnablePointCommands() {
    m_controls.ToolButton8->setEnabled(true);
    m_controls.ToolButton10->setEnabled(true);
    m_controls.ToolButton10->setChecked(true);
    for (QAction* a : {m_controls.N31, m_controls.N27})
        a->setEnabled(true);
    m_controls.ToolButton23->setEnabled(true);
    if (m_controls.ToolButton21) m_controls.ToolButton21->setEnabled(true);
    m_controls.N33->setEnabled(false);
    m_controls.ToolButton11->setEnabled(false);
}

void LiveIndicators::SetStatusText(const QString& text) {
    m_frame.SetStatus(0, text);
}

void LiveIndicators::SetLinkMarker(const QString& marker) {
    m_line.SetLinkMarker(marker);
}

void LiveIndicators::ShowModeMessage(const QString& text) {
    Prompts::instance().message(m_frame.Window(), Prompts::Kind::Plain, QString(), text,
                                QMessageBox::Ok, QMessageBox::Ok);
}

void LiveIndicators::SetAutomaticModeBox(bool checked) {
    // Keeps toggled from being sent while the box is set from code, so the change doesn't come
    // back as if the user had made it. The block ends with the method.
    const QSignalBlocker quiet(m_controls.CheckBox1);
    m_controls.CheckBox1->setChecked(checked);
}

void LiveIndicators::SetModeButtonPressed(bool pressed) {
    m_controls.ToolButton8->setChecked(pressed);
}

// Each mark is inverted from its own state, so the two agree afterwards only if they agreed
// before.
void LiveIndicators::InvertModeButtonAndMenuMark() {
    m_controls.ToolButton8->setChecked(!m_controls.ToolButton8->isChecked());
    m_controls.N31->setChecked(!m_controls.N31->isChecked());
}

void LiveIndicators::SetSoundVisible(bool visible) {
    m_controls.CheckBox3->setVisible(visible);
}

void LiveIndicators::ShowCurrentChartPanel() {
    Tok_Panel1->show();
}

// ---------------------------------------------------------------- WindowOutput

WindowOutput::WindowOutput(DeviceLine& line) : m_line(line) {}

// The sound is made without a parent, so it must be deleted here; if none was ever played the
// pointer is null and nothing happens.
WindowOutput::~WindowOutput() {
    delete m_sound;
}

void WindowOutput::WriteChar(char c) {
    m_line.Send(c);
}

void WindowOutput::PlayPointSound() {
    // Made at the first sound and reused afterwards, so a run without sound never creates it.
    if (!m_sound) m_sound = new PointSound(nullptr);
    m_sound->Play();
}
