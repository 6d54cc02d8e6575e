#pragma once
// Pieces both reports print the same way: the patient's name lines and the title band.
#include "reports/bandengine.h"

#include <QRectF>
#include <QString>

namespace report {

inline const FontSpec kNormal10{10};
inline const FontSpec kBold10{10, true};

// `prefix` + `value`, or the blank form's line `blank` when the value is empty.
QString orBlank(const QString& prefix, const QString& value, const QString& blank);

// The title's patient lines as printed; an empty name part prints its blank line.
struct PatientTitle {
    QString surname, firstName, patronymic, year, sex;
};
PatientTitle patientNameLines(const QString& famili, const QString& name, const QString& otches);

// The title band of the first page: the heading, the name lines, year of birth, and the sex
// at `sexAt`.
Band titleBand(double height, const PatientTitle& patient, const QRectF& sexAt);

} // namespace report
