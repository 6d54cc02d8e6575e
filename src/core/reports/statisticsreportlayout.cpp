#include "reports/statisticsreportlayout.h"

#include "db/dataset.h"
#include "reports/bandengine.h"
#include "reports/reportparts.h"
#include "reports/reportstatements.h"
#include "stats/statsmodel.h"

#include <QCoreApplication>
#include <algorithm>

namespace report {

int statisticsKindAt(int position) {
    static const int kinds[] = {1, 3, 5};
    return position >= 0 && position < 3 ? kinds[position] : -1;
}

StatisticsReportData readStatisticsReportData(Connection& connection,
                                              const StatisticsReportRequest& request) {
    StatisticsReportData out;
    StatsModel model;
    model.Load(connection, request.patient);
    // The model matches each diagnosis's rows to the points by point number, as the report's
    // own statements group them: a diagnosis without a row for a point leaves that bar blank
    // and moves no other score, and a point is printed when any diagnosis has a row for it.
    out.points.reserve(model.PointCount());
    for (int r = 0; r < model.PointCount(); ++r) {
        const StatsModel::Point& p = model.point(r);
        StatisticsReportData::Point point;
        point.number = p.number;
        point.name = p.name;
        point.system = p.system;
        point.express = p.express;
        for (int k = 0; k < model.DiagnosisCount(); ++k) {
            point.left << model.left(r, k);
            point.right << model.right(r, k);
        }
        out.points << point;
    }

    DataSet systems(&connection, QStringLiteral("QRStatSystems"));
    systems.setCommandText(statements::StatisticsSystems());
    systems.Open();
    for (systems.First(); !systems.Eof(); systems.Next())
        out.systems.insert(systems.asInteger(QStringLiteral("Nomer_Sys")),
                           systems.asString(QStringLiteral("Name_Sys")));

    DataSet patient(&connection, QStringLiteral("QRStatPatient"));
    patient.setCommandText(statements::StatisticsPatient());
    patient.setParameter(QStringLiteral("Id_Klient"), request.patient);
    patient.Open();
    if (!patient.IsEmpty()) {
        patient.First();
        out.hasPatient = true;
        out.famili = patient.asString(QStringLiteral("Famili"));
        out.name = patient.asString(QStringLiteral("Name"));
        out.otches = patient.asString(QStringLiteral("Otches"));
        out.god = patient.value(QStringLiteral("God")).toInt();
        out.pol = patient.asBoolean(QStringLiteral("Pol"));
    }
    return out;
}

namespace {

const FontSpec kBold16{16, true};
const QColor kGrey(128, 128, 128);

// The four column titles: on top of every page (22 high) and once above the table (26 high).
Band titlesBand(double height) {
    Band b;
    b.height = height;
    b.frameAll();
    const Qt::Alignment centre = Qt::AlignHCenter;
    b.text(QRectF(0, 0, 285, 24), QStringLiteral("НАЗВАНИЕ ТОЧКИ"), kBold10, centre);
    b.text(QRectF(286, 0, 174, 24), QStringLiteral("ЛЕВАЯ"), kBold10, centre);
    b.text(QRectF(463, 0, 176, 24), QStringLiteral("ПРАВАЯ"), kBold10, centre);
    b.text(QRectF(642, 0, 360, 24), QStringLiteral("КОММЕНТАРИИ"), kBold10, centre);
    for (double x : {286.0, 286.0 + 174, 463.0, 463.0 + 176})
        b.verticalLine(x);
    return b;
}

} // namespace

Document layoutStatisticsReport(const StatisticsReportRequest& r, const StatisticsReportData& d) {
    const scorebar::Direction leftDirection =
        r.symmetry ? scorebar::Direction::RightToLeft : scorebar::Direction::LeftToRight;

    const QString organisation =
        r.organisation.isEmpty()
            ? QCoreApplication::translate(
                  "Reports", "Organisation : ______________________________________________")
            : r.organisation;
    const QString doctor =
        r.doctor.isEmpty()
            ? QCoreApplication::translate(
                  "Reports", "Doctor : ____________________________ ( _________________ )")
            : QCoreApplication::translate("Reports", "Doctor : ") + r.doctor +
                  QStringLiteral(" ( _________________ )");
    PatientTitle patient = patientNameLines(d.famili, d.name, d.otches);
    patient.year = d.god == 0 ? QStringLiteral("ГОД РОЖДЕНИЯ : ____________")
                              : QStringLiteral("ГОД РОЖДЕНИЯ : ") + QString::number(d.god);
    patient.sex = d.pol ? QCoreApplication::translate("Reports", "Sex : Male")
                        : QCoreApplication::translate("Reports", "Sex : Female");

    BandEngine engine;

    Band header;
    header.height = 49;
    // A long name may take the whole header band in two lines of a smaller size.
    header.text(QRectF(10, 0, 981, 33), organisation, FontSpec{14, true}, Qt::AlignHCenter)
        .room = header.height;
    engine.setPageHeader(header);

    Band footer;
    footer.height = 56;
    footer.text(QRectF(11, 22, 259, 24), d.famili, kNormal10).colour = kGrey;
    footer.text(QRectF(280, 22, 472, 24), QString(), kNormal10, Qt::AlignHCenter).field =
        TextItem::Field::PageNumber;
    engine.setPageFooter(footer);

    // The title (246 high) and the empty spacer (22 high) below it, on the first page.
    engine.setTitle(titleBand(246 + 22, patient, QRectF(606, 112, 347, 24)));

    engine.setColumnHeader(titlesBand(22));

    Band rule;
    rule.height = 1;
    rule.line(0, 0, kBandWidth, 0);
    engine.addBand(rule);

    // ---- the table ----
    bool tableStarted = false;
    auto startTable = [&] {
        if (tableStarted) return;
        tableStarted = true;
        engine.addBand(titlesBand(26));
    };
    auto systemHeader = [&](const QString& name) {
        startTable();
        Band b;
        b.height = 26;
        b.frameSidesBottom();
        b.text(QRectF(34, 0, 864, 28), name, FontSpec{12, true, true}, Qt::AlignHCenter);
        // a system's name is not left alone at the foot of a page
        engine.addBand(b, kStatisticsRowHeight);
    };
    auto pointRow = [&](const StatisticsReportData::Point& p) {
        startTable();
        Band b;
        b.height = kStatisticsRowHeight;
        b.frameSidesBottom();
        b.text(QRectF(4, 16, 281, 22), p.name, FontSpec{8});
        b.verticalLine(284);
        b.verticalLine(459, 4);
        b.verticalLine(636);
        // Bar k is diagnosis k, up to ten; a diagnosis without a score leaves its place blank.
        auto bar = [&](double x, int k, int score, scorebar::Direction direction) {
            if (score == StatsModel::NoScore) return;
            b.bars.append({QPointF(x, statisticsBarY(k)), scorebar::StatisticsReportBarWidth,
                           scorebar::StatisticsReportBarHeight,
                           scorebar::statisticsReportSpans(score, direction)});
        };
        const int bars = qMin(int(p.left.size()), kStatisticsBars);
        for (int k = 1; k <= bars; ++k) {
            bar(kStatisticsLeftBarX, k, p.left[k - 1], leftDirection);
            bar(kStatisticsRightBarX, k, p.right.value(k - 1, StatsModel::NoScore),
                scorebar::Direction::LeftToRight);
        }
        engine.addBand(b);
    };

    if (r.kind == 5) {
        // every point once, in point order, without system headers
        for (const auto& p : d.points)
            pointRow(p);
    } else {
        // by organ system in ascending system number, each under its system's header, in
        // point order; express points only in kind 3; a point of no known system is left out
        QVector<const StatisticsReportData::Point*> listed;
        for (const auto& p : d.points)
            if (d.systems.contains(p.system) && (r.kind != 3 || p.express)) listed << &p;
        std::stable_sort(listed.begin(), listed.end(), [](const auto* a, const auto* b) {
            return a->system != b->system ? a->system < b->system : a->number < b->number;
        });
        const StatisticsReportData::Point* previous = nullptr;
        for (const auto* p : listed) {
            if (!previous || previous->system != p->system)
                systemHeader(d.systems.value(p->system));
            pointRow(*p);
            previous = p;
        }
    }

    // ---- summary: recommendations by hand, the doctor, the stamp and the legend ----
    Band summary;
    summary.height = 573;
    summary.line(0, 0, kBandWidth, 0);
    summary.text(QRectF(22, 7, 304, 36), QStringLiteral("РЕКОМЕНДАЦИИ :"), kBold16);
    summary.frame(QRectF(0, 48, 1009, 214));
    summary.text(QRectF(381, 293, 595, 24), doctor, kNormal10, Qt::AlignRight);
    summary.text(QRectF(732, 353, 81, 36), QStringLiteral("М.П."), kBold16);
    summary.text(QRectF(15, 349, 518, 24), QStringLiteral("СООТВЕТСТВИЕ ВЕЛИЧИН ИЗМЕРЕНИЙ :"),
                 kBold10, Qt::AlignHCenter);
    static const char* const kLegend[][2] = {
        {"0", " - нет диагностически значимого тока"},
        {"0,5", " - умер. выр. и выр. дегенеративные изменения"},
        {"1", " - слабо выраженые дегенеративные изменения"},
        {"2-3", " - норма"},
        {"4-7", " - слабо выраженная степень патологии"},
        {"8-11", " - умеренно выраженная степень патологии"},
        {"12-15", " - выраженная степень патологии"},
    };
    const double rowsY[] = {375, 400, 424, 448, 473, 498, 524};
    for (int i = 0; i < 7; ++i) {
        const double h = i == 6 ? 25 : rowsY[i + 1] - rowsY[i];
        summary.frame(QRectF(15, rowsY[i], 91, h));
        summary.frame(QRectF(108, rowsY[i], 426, h));
        summary.text(QRectF(15, rowsY[i], 91, h), QString::fromUtf8(kLegend[i][0]), kNormal10,
                     Qt::AlignHCenter);
        summary.text(QRectF(108, rowsY[i], 426, h), QString::fromUtf8(kLegend[i][1]), kNormal10);
    }
    engine.addBand(summary);

    return engine.finish();
}

} // namespace report
