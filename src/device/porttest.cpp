/*
 * Constructs the port test dialog and sets its object name.
 */
#include "porttest.h"

TFInform::TFInform(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FInform"));
}
