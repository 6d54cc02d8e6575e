#include "reports/reportsettings.h"

TFileOption::TFileOption(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FileOption"));
}
