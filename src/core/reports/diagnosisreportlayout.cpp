/*
 * Turns one diagnosis, or a blank form, into printed pages in two steps. readDiagnosisReportData
 * runs the statements chosen by the report kind and copies their rows into a plain struct; layout
 * then builds bands from that struct and the request, without touching the database, and hands
 * them to a BandEngine that breaks them into pages. The kind decides the statements, whether the
 * patient's values are filled in and whether points are grouped under system headers. Layout calls
 * on one DiagnosisReport are linked: a data kind stores its block choices in m_blocks, and later
 * blank forms print by them.
 */
#include "reports/diagnosisreportlayout.h"

#include "db/dataset.h"
#include "reports/bandengine.h"
#include "reports/reportparts.h"
#include "reports/reportstatements.h"
#include <QCoreApplication>

namespace report {

bool isDataKind(int kind) {
    return kind == 1 || kind == 3 || kind == 5;
}

// For the other kinds layout prints one plain list of points and uses the system list just to see
// whether it has a row.
bool isGroupedKind(int kind) {
    return kind >= 0 && kind <= 3;
}

namespace {

// The default branch serves kind 5 and also catches numbers outside 0 to 5.
QString pointsStatement(int kind) {
    switch (kind) {
    case 0:
        return statements::ReportAllPointsBySystem();
    case 1:
        return statements::ReportMeasuredBySystem();
    case 2:
        return statements::ReportExpressPointsBySystem();
    case 3:
        return statements::ReportMeasuredExpressBySystem();
    case 4:
        return statements::ReportAllPoints();
    default:
        return statements::ReportMeasured();
    }
}

// Kind 5 takes its points from the ungrouped statement but its system list from the statement of
// kind 1. The other kinds run the same statement for both lists, so their system list has a row
// for each point row, with names repeated.
QString systemsStatement(int kind) {
    return kind == 5 ? statements::ReportMeasuredBySystem() : pointsStatement(kind);
}

// The parameters are bound after the command text is set and before the query opens. Blank form
// statements get none, so `data` has to agree with the kind whose statement is passed.
void openWith(DataSet& ds, const QString& sql, const DiagnosisReportRequest& r, bool data) {
    ds.setCommandText(sql);
    if (data) {
        ds.setParameter(QStringLiteral("Id_Klient"), r.patient);
        ds.setParameter(QStringLiteral("N_Diag"), r.diagnosis);
    }
    ds.Open();
}

// A result set without the field gives 0, which scoreText turns into an empty cell.
int scoreOf(const DataSet& ds, const QString& field) {
    if (ds.FieldIndex(field) < 0) return 0;
    return ds.value(field).toInt();
}

} // namespace

// Opens two queries for a blank form and a third for the data kinds. When the patient query has no
// row, hasPatient stays false and the patient fields keep their defaults, so the year, the voltage
// and the date print as lines to fill in.
DiagnosisReportData readDiagnosisReportData(Connection& connection,
                                            const DiagnosisReportRequest& request) {
    const bool data = isDataKind(request.kind);
    DiagnosisReportData out;

    DataSet points(&connection, QStringLiteral("QRPoints"));
    openWith(points, pointsStatement(request.kind), request, data);
    out.points.reserve(points.RecordCount());
    for (points.First(); !points.Eof(); points.Next()) {
        DiagnosisReportData::Point p;
        p.name = points.asString(QStringLiteral("Name_Toch"));
        p.system = points.asString(QStringLiteral("Name_Sys"));
        // Blank forms leave both scores at 0 and do not ask for the score fields.
        if (data) {
            p.left = scoreOf(points, QStringLiteral("Base_Left"));
            p.right = scoreOf(points, QStringLiteral("Base_Right"));
        }
        out.points.append(p);
    }

    DataSet systems(&connection, QStringLiteral("QRSystems"));
    openWith(systems, systemsStatement(request.kind), request, data);
    // Repeated names are kept here; layout skips the repeats when it prints the headers.
    for (systems.First(); !systems.Eof(); systems.Next())
        out.systems << systems.asString(QStringLiteral("Name_Sys"));

    if (data) {
        DataSet patient(&connection, QStringLiteral("QRPatient"));
        openWith(patient, statements::ReportPatientAndDiagnosis(), request, true);
        if (!patient.IsEmpty()) {
            patient.First();
            out.hasPatient = true;
            out.famili = patient.asString(QStringLiteral("Famili"));
            out.name = patient.asString(QStringLiteral("Name"));
            out.otches = patient.asString(QStringLiteral("Otches"));
            out.god = patient.value(QStringLiteral("God")).toInt();
            // A null date leaves out.date invalid, and layout tests for that to print the
            // underscored line.
            if (!patient.value(QStringLiteral("Data_Izmer")).isNull())
                out.date = patient.asDate(QStringLiteral("Data_Izmer"));
            out.utest = patient.value(QStringLiteral("Utest")).toDouble();
            out.pol = patient.asBoolean(QStringLiteral("Pol"));
            out.anam = patient.asString(QStringLiteral("Anam"));
            out.recom = patient.asString(QStringLiteral("Recom"));
            out.zakl = patient.asString(QStringLiteral("Zakl"));
        }
    }
    return out;
}

// A plain 0 gives an empty string, so a point without a score shows nothing; a printed "0" needs
// the separate ScoreZero code. The half follows the locale, for example "0,5" with a decimal
// comma.
QString scoreText(int score, const QLocale& locale) {
    if (score >= 1 && score <= 15) return QString::number(score);
    if (score == scorebar::ScoreZero) return QStringLiteral("0");
    if (score == scorebar::ScoreHalf) return locale.toString(0.5);
    return QString();
}

namespace {

const FontSpec kPoint8{8};
const QColor kGrey(128, 128, 128);

// Where the value columns lie: wide (with bar images) or narrow.
struct Columns {
    bool wide;
    double leftX, leftW, rightX, rightW, notesX, notesColumnW, notesTableW;
};
// In the wide table the left column ends at 286 + 174 = 460 and the right one starts at 463,
// leaving a gap of 3 units. In the narrow one 286 + 56 = 342 is exactly where the right column
// starts. The two notes widths differ only in the narrow table, 340 against 357.
Columns columnsFor(bool wide) {
    if (wide) return {true, 286, 174, 463, 176, 642, 360, 360};
    return {false, 286, 56, 342, 56, 450, 340, 357};
}

// Used both for the column header repeated on each page and for the titles that open the table.
// `notesWidth` draws no edge; it only sets the range in which "Notes" is centred, so in the narrow
// layout the word sits at 620 in the column header and at 628.5 in the table.
Band titlesBand(const Columns& c, double notesWidth) {
    Band b;
    b.height = 22;
    b.frameAll();
    const Qt::Alignment centre = Qt::AlignHCenter;
    b.text(QRectF(0, 0, 285, 24), QCoreApplication::translate("Reports", "Point names"), kBold10,
           centre);
    b.text(QRectF(c.leftX, 0, c.leftW, 24), QCoreApplication::translate("Reports", "Left"), kBold10,
           centre);
    b.text(QRectF(c.rightX, 0, c.rightW, 24), QCoreApplication::translate("Reports", "Right"),
           kBold10, centre);
    b.text(QRectF(c.notesX, 0, notesWidth, 24), QCoreApplication::translate("Reports", "Notes"),
           kBold10, centre);
    // In the narrow layout the second and third positions are both 342, so the two strokes fall on
    // each other and look like one line.
    for (double x : {c.leftX, c.leftX + c.leftW, c.rightX, c.rightX + c.rightW})
        b.verticalLine(x);
    return b;
}

Band headingBand(double height, const QRectF& at, const QString& text) {
    Band b;
    b.height = height;
    b.text(at, text, FontSpec{13, true});
    return b;
}

} // namespace

// The order of the addBand and addStretchBox calls is the print order. The fixed bands are set on
// the engine before the first detail band is added, since each new page is built from them and the
// room left for details depends on the footer's height.
Document DiagnosisReport::layout(const DiagnosisReportRequest& r, const DiagnosisReportData& d) {
    const bool data = isDataKind(r.kind);
    const Columns cols = columnsFor(r.displayGraph);
    // With symmetry the left bar grows leftwards and the right bar rightwards, so both spread from
    // the middle of the table. The right bar's direction does not change with the setting.
    const scorebar::Direction leftDirection =
        r.symmetry ? scorebar::Direction::RightToLeft : scorebar::Direction::LeftToRight;
    // Blank forms ignore the three flags of the request. After a kind 1 report printed without
    // history, a kind 0 form on the same object leaves out the history block too.
    if (data) {
        m_blocks.history = r.history;
        m_blocks.conclusion = r.conclusion;
        m_blocks.recommendation = r.recommendation;
    }

    // ---- texts ----
    const QString organisation =
        r.organisation.isEmpty()
            ? QCoreApplication::translate(
                  "Reports", "Organisation  : ______________________________________________")
            : r.organisation;
    // A given name still gets a bracketed blank after it, so the line can be completed by hand on
    // paper.
    const QString doctor =
        r.doctor.isEmpty()
            ? QCoreApplication::translate(
                  "Reports", "Doctor : ____________________________ ( _________________ )")
            : QCoreApplication::translate("Reports", "Doctor: ") + r.doctor +
                  QStringLiteral(" ( _________________ )");
    PatientTitle patient;
    QString year, sex, utest, date, footerName, footerNumber;
    // Even in the data kinds a year of 0, a voltage of 0 or an invalid date counts as not recorded
    // and prints as an underscored line. footerName and footerNumber are set only here, so the
    // footer of a blank form shows just the page number.
    if (data) {
        patient = patientNameLines(d.famili, d.name, d.otches);
        year = d.god == 0 ? QCoreApplication::translate("Reports", " Year of birth: ____________")
                          : QCoreApplication::translate("Reports", "Year of birth : ") +
                                QString::number(d.god);
        sex = d.pol ? QCoreApplication::translate("Reports", "Sex : Male")
                    : QCoreApplication::translate("Reports", "Sex : Female");
        // Two decimals in the locale's format: 1.5 prints as "1.50" or "1,50".
        utest = d.utest != 0 ? QStringLiteral("Utest =  ") + r.locale.toString(d.utest, 'f', 2) +
                                   QCoreApplication::translate("Reports", " Volt")
                             : QCoreApplication::translate("Reports", "Utest = ________ Volt");
        date = d.date.isValid()
                   ? QCoreApplication::translate("Reports", "Date of diagnosis :  ") +
                         r.locale.toString(d.date, QLocale::ShortFormat)
                   : QCoreApplication::translate("Reports", " Date of diagnosis : _______________");
        footerName = d.famili;
        footerNumber = QString::number(r.diagnosis);
    } else {
        patient = patientNameLines(QString(), QString(), QString()); // the blank lines
        year = QCoreApplication::translate("Reports", "Year of birth : ____________");
        sex = QCoreApplication::translate("Reports", "Sex : _______________________");
        utest = QCoreApplication::translate("Reports", "Utest =  ________ Volt");
        date = QCoreApplication::translate("Reports", "Date of diagnosis : ________________");
    }

    BandEngine engine;

    Band header;
    header.height = 49;
    // A long name may take the whole header band in two lines of a smaller size.
    header.text(QRectF(10, 0, 981, 34), organisation, FontSpec{14, true}, Qt::AlignHCenter)
        .room = header.height;
    engine.setPageHeader(header);

    Band footer;
    footer.height = 56;
    footer.text(QRectF(11, 22, 259, 24), footerName, kNormal10).colour = kGrey;
    // The text stays empty because one footer band serves all pages; the field marks where each
    // page's own number goes.
    footer.text(QRectF(280, 22, 472, 23), QString(), kNormal10, Qt::AlignHCenter).field =
        TextItem::Field::PageNumber;
    footer.text(QRectF(896, 22, 102, 23), footerNumber, kNormal10, Qt::AlignRight).colour = kGrey;
    engine.setPageFooter(footer);

    // Set after patientNameLines, whose result replaces the whole struct, and before titleBand
    // takes it.
    patient.year = year;
    patient.sex = sex;
    engine.setTitle(titleBand(235, patient, QRectF(616, 112, 315, 24)));

    engine.setColumnHeader(titlesBand(cols, cols.notesColumnW));

    // The first detail band, so the rule runs right under the column header of the first page.
    Band rule;
    rule.height = 1;
    rule.line(0, 0, kBandWidth, 0);
    engine.addBand(rule);

    // A text block: its heading kept with the first line of its box.
    auto block = [&](bool shown, double headingHeight, const QRectF& headingAt,
                     const QString& heading, const QString& text) {
        // A block that is switched off adds neither heading nor box, so it takes no room on the
        // page.
        if (!shown) return;
        StretchBox box;
        // A blank form gets an empty box of the default minimum height, 130 units, as writing
        // space. The text and font must be set before firstPartHeight is called below, since the
        // height it returns is measured from them.
        box.text = data ? text : QString();
        box.font = kNormal10;
        engine.addBand(headingBand(headingHeight, headingAt, heading),
                       BandEngine::firstPartHeight(box));
        engine.addStretchBox(box);
    };
    // Shown according to m_blocks, not the request, so blank forms follow the remembered choice;
    // the same holds for the two blocks after the table.
    block(m_blocks.history, 39, QRectF(11, 2, 270, 34),
          QCoreApplication::translate("Reports", "Past medical history:"), d.anam);

    Band voltage;
    voltage.height = 60;
    voltage.text(QRectF(11, 10, 417, 38), utest, FontSpec{15, true});
    engine.addBand(voltage);

    // ---- the table ----
    bool tableStarted = false;
    // Adds the table's title row once, when the first header or row asks for it. A report with no
    // systems therefore prints no empty table.
    auto startTable = [&] {
        if (tableStarted) return;
        tableStarted = true;
        engine.addBand(titlesBand(cols, cols.notesTableW));
    };
    auto systemHeader = [&](const QString& name) {
        startTable();
        Band b;
        b.height = 22;
        // The top edge is left out because the bottom edge of the band above already draws it; the
        // same goes for the point rows.
        b.frameSidesBottom();
        // The text box starts 6 units above the band and ends at its bottom edge, -6 + 28 = 22,
        // which lifts the larger type within a band of ordinary row height.
        b.text(QRectF(34, -6, 864, 28), name, FontSpec{12, true, true},
               cols.wide ? Qt::AlignHCenter : Qt::AlignLeft);
        // a system's name is not left alone at the foot of a page: its first point comes along
        engine.addBand(b, 22);
    };
    auto pointRow = [&](const DiagnosisReportData::Point& p) {
        startTable();
        // Scores are dropped for blank forms here as well, so the cells stay empty whatever data
        // is passed in.
        const int left = data ? p.left : 0;
        const int right = data ? p.right : 0;
        Band b;
        // This height matches the 22 units that systemHeader asks to keep below itself; change the
        // two together, or a header may be parted from its first point.
        b.height = 22;
        b.frameSidesBottom();
        b.text(QRectF(4, 0, 281, 22), p.name, kPoint8);
        // The wide row mirrors its halves around the thick line at 459: left score, left bar,
        // right bar, right score. These positions are fixed numbers, not taken from Columns, so
        // moving a column means changing both.
        if (cols.wide) {
            b.text(QRectF(291, 0, 25, 22), scoreText(left, r.locale), kPoint8, Qt::AlignHCenter);
            b.verticalLine(323);
            b.verticalLine(459, 4);
            b.verticalLine(595);
            b.text(QRectF(603, 0, 25, 22), scoreText(right, r.locale), kPoint8, Qt::AlignHCenter);
            b.verticalLine(636);
            b.bars.append({QPointF(333, 2), scorebar::DiagnosisReportBarWidth,
                           scorebar::DiagnosisReportBarHeight,
                           scorebar::diagnosisReportSpans(left, leftDirection)});
            b.bars.append(
                {QPointF(469, 2), scorebar::DiagnosisReportBarWidth,
                 scorebar::DiagnosisReportBarHeight,
                 scorebar::diagnosisReportSpans(right, scorebar::Direction::LeftToRight)});
        } else {
            // The narrow row holds the two scores alone and adds no bars.
            b.text(QRectF(291, 0, 40, 22), scoreText(left, r.locale), kPoint8, Qt::AlignHCenter);
            b.verticalLine(340);
            b.text(QRectF(350, 0, 40, 22), scoreText(right, r.locale), kPoint8, Qt::AlignHCenter);
            b.verticalLine(395);
        }
        engine.addBand(b);
    };

    // The system list drives the groups: a system's header at its first row, then its points;
    // without grouping the points print once, during the first system row.
    QString lastSystem;
    // Counts rows only when points are not grouped. An empty system list prints no points at all,
    // even when d.points has some.
    int systemRows = 0;
    for (const QString& system : d.systems) {
        if (isGroupedKind(r.kind)) {
            // Only neighbouring repeats are skipped, so the rows of a system must stand together:
            // A, A, B gives two headers, but A, B, A would print A and its points twice. An empty
            // name at the head of the list is skipped as well, because lastSystem starts empty.
            if (system == lastSystem) continue;
            systemHeader(system);
            lastSystem = system;
            // Searches the whole point list for each system, so points need not be sorted by
            // system, and a point whose system is not listed is not printed.
            for (const auto& p : d.points)
                if (p.system == system) pointRow(p);
        } else {
            // The second row ends the loop; without this the full point list would be printed
            // again for each system row.
            if (++systemRows > 1) break;
            for (const auto& p : d.points)
                pointRow(p);
        }
    }

    block(m_blocks.conclusion, 39, QRectF(11, 3, 237, 34),
          QCoreApplication::translate("Reports", "Conclusion :"), d.zakl);
    block(m_blocks.recommendation, 38, QRectF(8, 2, 304, 34),
          QCoreApplication::translate("Reports", "Recommendation :"), d.recom);

    // ---- signature and legend ----
    Band signature;
    // Signature and legend form one band so that a page break cannot split them. The last legend
    // row ends at 257 + 25 = 282, inside the 291 units; a further row needs a taller band.
    signature.height = 291;
    signature.text(QRectF(381, 17, 595, 24), doctor, kNormal10, Qt::AlignRight);
    signature.text(QRectF(732, 42, 149, 36), QCoreApplication::translate("Reports", "signature"),
                   FontSpec{16, true});
    signature.text(QRectF(1, 91, 563, 24), QCoreApplication::translate("Reports", "Legend :"),
                   kBold10, Qt::AlignHCenter);
    signature.text(QRectF(602, 91, 385, 25), date, kNormal10);
    // The descriptions are only marked for translation here and translated in the loop below, so
    // the static table does not freeze the language of the first report. The value column is
    // printed untranslated.
    static const char* const kLegend[][2] = {
        {"0", QT_TRANSLATE_NOOP("Reports", " - no current significant for diagnostics ")},
        {"0,5", QT_TRANSLATE_NOOP("Reports",
                                  " - moderately expressed and expressed degenerative changes ")},
        {"1", QT_TRANSLATE_NOOP("Reports", " - weakly expressed degenerative changes ")},
        {"2-3", QT_TRANSLATE_NOOP("Reports", " - normal")},
        {"4-7", QT_TRANSLATE_NOOP("Reports", " - weakly expressed degree of pathology")},
        {"8-11", QT_TRANSLATE_NOOP("Reports", " - moderately expressed degree of pathology ")},
        {"12-15", QT_TRANSLATE_NOOP("Reports", " - expressed degree of pathology")},
    };
    // Tops of the seven legend rows. A row's height is the distance to the next top, 141 - 117 =
    // 24 for the first; the last has no next one and gets 25. The loop's 7 must match both arrays.
    const double rowsY[] = {117, 141, 164, 187, 211, 234, 257};
    for (int i = 0; i < 7; ++i) {
        const double h = i == 6 ? 25 : rowsY[i + 1] - rowsY[i];
        // The two columns share the line at 91 (the value column's box would reach 100).
        signature.frame(QRectF(8, rowsY[i], 91 - 8, h));
        signature.frame(QRectF(91, rowsY[i], 623, h));
        signature.text(QRectF(8, rowsY[i], 92, h), QString::fromUtf8(kLegend[i][0]), kNormal10,
                       Qt::AlignHCenter);
        signature.text(QRectF(91, rowsY[i], 623, h),
                       QCoreApplication::translate("Reports", kLegend[i][1]), kNormal10);
    }
    engine.addBand(signature);

    return engine.finish();
}

} // namespace report
