#include "shell/settingswindow.h"
#include "base/commandboundary.h"
#include "device/portmap.h"
#include "device/porttest.h"
#include "device/seriallink.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QVBoxLayout>

TForm6::TForm6(QWidget* parent) : QDialog(parent, Qt::Tool) {
    setObjectName(QStringLiteral("Form6"));
    setWindowTitle(tr("Settings"));
    setModal(true);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    auto* page = new QWidget(PageControl1);
    page->setObjectName(QStringLiteral("TabSheet1"));
    Memo1 = new QPlainTextEdit(page);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    QFont bold = Memo1->font();
    bold.setBold(true);
    Memo1->setFont(bold);
    Memo1->setPlainText(tr("Test of connection between \nthe devive and the computer. "
                           "\nTurn on the device and\npress Search"));
    QTextCursor all(Memo1->document());
    all.select(QTextCursor::Document);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignCenter);
    all.mergeBlockFormat(centred);
    Button2 = new QPushButton(tr("Search"), page);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button3 = new QPushButton(tr("Cancel"), page);
    Button3->setObjectName(QStringLiteral("Button3"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button2);
    buttons->addWidget(Button3);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->addWidget(Memo1);
    pageLayout->addLayout(buttons);
    PageControl1->addTab(page, tr("Port identification"));

    // Which device each port number opens. The system's ports are offered (stable
    // /dev/serial/by-id names first); any path can be typed, pseudo-terminals included.
    // What is typed takes effect with OK; Cancel leaves the ports as they were.
    auto* names = new QWidget(PageControl1);
    names->setObjectName(QStringLiteral("TabSheetPorts"));
    auto* form = new QFormLayout(names);
    for (int n = 1; n <= 8; ++n) {
        auto* box = new QComboBox(names);
        box->setObjectName(QStringLiteral("PortPath%1").arg(n));
        // Made editable when the window first shows (loadPortPaths): an editable box brings
        // a line edit and a completer with its own models, eight times over, which the
        // program's start has no use for. The box's size does not depend on it.
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setMinimumContentsLength(32);
        form->addRow(QStringLiteral("COM%1").arg(n), box);
        PortPaths[n - 1] = box;
    }
    PortNamesOk = new QPushButton(tr("OK"), names);
    PortNamesOk->setObjectName(QStringLiteral("PortNamesOk"));
    PortNamesCancel = new QPushButton(tr("Cancel"), names);
    PortNamesCancel->setObjectName(QStringLiteral("PortNamesCancel"));
    auto* nameButtons = new QHBoxLayout;
    nameButtons->addStretch(1);
    nameButtons->addWidget(PortNamesOk);
    nameButtons->addWidget(PortNamesCancel);
    form->addRow(nameButtons);
    CommandBoundary::Connect(PortNamesOk, &QPushButton::clicked, this,
                             [this] { PortNamesOkClick(); });
    CommandBoundary::Connect(PortNamesCancel, &QPushButton::clicked, this,
                             [this] { Button3Click(); });
#ifndef Q_OS_WIN
    PageControl1->addTab(names, tr("Port names"));
#else
    names->hide();
#endif

    auto* lay = new QVBoxLayout(this);
    lay->addWidget(PageControl1);
    CommandBoundary::Connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    CommandBoundary::Connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    // A tool window keeps its size: the window manager then draws no resize handle under it.
    setFixedSize(sizeHint().expandedTo(QSize(420, 300)));
}

TFInform* TForm6::portTest() {
    if (m_portTest) return m_portTest;
    m_portTest = new TFInform(parentWidget());
    return m_portTest;
}

void TForm6::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (QWidget* owner = parentWidget()) move(owner->geometry().center() - rect().center());
    loadPortPaths();
}

void TForm6::loadPortPaths() {
    const QStringList offered = portmap::systemPorts();
    for (int n = 1; n <= 8; ++n) {
        QComboBox* box = PortPaths[n - 1];
        if (!box->isEditable()) box->setEditable(true);
        box->clear();
        box->addItems(offered);
        box->setEditText(portmap::devicePath(n));
    }
}

void TForm6::PortNamesOkClick() {
    for (int n = 1; n <= 8; ++n)
        if (PortPaths[n - 1]->currentText() != portmap::devicePath(n))
            portmap::setDevicePath(n, PortPaths[n - 1]->currentText());
    close();
}

void TForm6::Button2Click() {
    // Closes the main port, then runs the search in the port test window.
    portTest()->Run(m_ports);
}

void TForm6::Button3Click() {
    close();
}
