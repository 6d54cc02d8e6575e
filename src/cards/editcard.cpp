/*
 * Builds an otherwise empty dialog that findChild can locate as "Form5".
 */
#include "editcard.h"

TForm5::TForm5(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form5"));
}
