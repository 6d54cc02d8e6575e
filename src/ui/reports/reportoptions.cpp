#include "reports/reportoptions.h"

TReportW::TReportW(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ReportW"));
}
