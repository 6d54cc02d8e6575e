/*
 * Builds the patient's part of a report's title: name fields become labelled lines, and those
 * lines are placed at fixed positions under the heading.
 */
#include "reports/reportparts.h"
#include <QCoreApplication>

namespace report {

// An empty value returns `blank` alone, so that text must carry its own label. A value of spaces
// counts as filled in.
QString orBlank(const QString& prefix, const QString& value, const QString& blank) {
    return value.isEmpty() ? blank : prefix + value;
}

PatientTitle patientNameLines(const QString& famili, const QString& name, const QString& otches) {
    PatientTitle t;
    t.surname = orBlank(
        QCoreApplication::translate("Reports", "Surname  : "), famili,
        QCoreApplication::translate("Reports", "Surname  : ________________________________"));
    t.firstName =
        orBlank(QCoreApplication::translate("Reports", "First name            : "), name,
                QCoreApplication::translate(
                    "Reports", "First name            : ________________________________"));
    t.patronymic = orBlank(
        QCoreApplication::translate("Reports", "Patronymic : "), otches,
        QCoreApplication::translate("Reports", "Patronymic : ________________________________"));
    // The year and sex are still empty here; the caller sets them before titleBand, which prints
    // them as given.
    return t;
}

Band titleBand(double height, const PatientTitle& patient, const QRectF& sexAt) {
    Band title;
    // The lowest fixed line ends at 193 + 24 = 217, so a smaller height would let it run out of
    // the band.
    title.height = height;
    // Only the heading wraps; its box ends at 113, just above the surname at 115.
    title
        .text(QRectF(22, 11, 965, 102),
              QCoreApplication::translate(
                  "Reports", "Results of electropuncture diagnosis by the KORVEX technique"),
              FontSpec{20, true}, Qt::AlignHCenter)
        .wrap = true;
    title.text(QRectF(18, 115, 500, 24), patient.surname, kBold10);
    title.text(QRectF(18, 139, 500, 24), patient.firstName, kNormal10);
    title.text(QRectF(18, 165, 500, 24), patient.patronymic, kNormal10);
    title.text(QRectF(18, 193, 375, 24), patient.year, kNormal10);
    title.text(sexAt, patient.sex, kNormal10);
    return title;
}

} // namespace report
