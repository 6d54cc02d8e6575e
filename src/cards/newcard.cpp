/*
 * Builds an otherwise empty dialog that findChild can locate as "Form2".
 */
#include "newcard.h"

TForm2::TForm2(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form2"));
}
