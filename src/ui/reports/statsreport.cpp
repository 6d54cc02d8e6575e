#include "reports/statsreport.h"

TFKrvStat::TFKrvStat(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FKrvStat"));
}
