#include "reports/statsreportoptions.h"

TRepStatW::TRepStatW(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("RepStatW"));
}
