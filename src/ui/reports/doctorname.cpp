#include "reports/doctorname.h"

TFIO::TFIO(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FIO"));
}
