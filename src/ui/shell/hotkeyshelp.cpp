/*
 * Fills a small dialog with fixed text and centres it whenever it is shown. The constructor loads
 * the result of lines() once, and showEvent handles the placing. The text is not connected to any
 * key handling, so a changed hot key needs its line changed here too.
 */
#include "shell/hotkeyshelp.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QVBoxLayout>

TForm7::TForm7(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form7"));
    setWindowTitle(QStringLiteral("Помощь"));
    // Fixed: the lines fit, and the window manager then draws no resize handle under it.
    setFixedSize(330, 480);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    // The memo sits on the scroll-bar colour, like the window it fills.
    QPalette pal = Memo1->palette();
    // Base is the role a text edit paints its background with. The palette is a copy, so the
    // change counts only once setPalette hands it back.
    pal.setColor(QPalette::Base, pal.color(QPalette::Button));
    Memo1->setPalette(pal);
    Memo1->setPlainText(lines().join(QLatin1Char('\n')));

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(Memo1);
    // Esc closes the window (QDialog's own handling); the memo keeps the keyboard focus.
}

// The same key can stand in both groups with different meanings: F5 creates a card in the card
// index but starts a diagnosis on the diagnosis page. The texts do not pass through tr(), so they
// stay Russian in either program language.
QStringList TForm7::lines() {
    return {
        QStringLiteral("Назначение «горячих» клавиш"),
        QStringLiteral("  "),
        QStringLiteral(" При работе с картотекой: "),
        QString(),
        QStringLiteral("  F1 - помощь"),
        QStringLiteral("  F3 - поиск по фамилии"),
        QStringLiteral("  F4 - редактировать карточку"),
        QStringLiteral("  F5 - создать новую карточку"),
        QString(),
        QStringLiteral(" Сортировка карточек"),
        QStringLiteral("  F6 - по алфавиту"),
        QStringLiteral("  F7 - по номеру"),
        QStringLiteral("  F8 - по дате"),
        QString(),
        QStringLiteral("  F9 - показать весь список"),
        QStringLiteral("  Del - удалить карточку"),
        QString(),
        QString(),
        QStringLiteral(" При работе с диагностикой:"),
        QString(),
        QStringLiteral("  F1 - помощь"),
        QStringLiteral("  F2 - сохранить данные"),
        QStringLiteral("  F4 - ручной ввод данных"),
        QStringLiteral("  F5 - начать диагностику"),
        QStringLiteral("  Del - удалить данные "),
        QStringLiteral("  Esc - отменить ввод данных"),
        QString(),
    };
}

void TForm7::showEvent(QShowEvent* e) {
    // The base class goes first because QDialog does its own placing there, which the move below
    // then replaces.
    QDialog::showEvent(e);
    // On a free area of 1920 by 1040 at the origin, the centre (959, 519) minus the dialog's (164,
    // 239) puts it at (795, 280). Without any screen it stays where it is.
    if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}
