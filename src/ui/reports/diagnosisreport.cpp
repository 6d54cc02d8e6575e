#include "reports/diagnosisreport.h"

TFKrvReport::TFKrvReport(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FKrvReport"));
}
