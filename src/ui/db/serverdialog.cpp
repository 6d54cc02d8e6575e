/*
 * Builds the form for a server login and hands back what was typed. The constructor fills the
 * fields from a preset, and each change of host, database or user goes through updateOk(), which
 * asks login() for the current values and lets the accepting button work only while they form a
 * valid address. The caller reads login() again once the dialog has been accepted, and toFile
 * there tells which of the two ways out was taken.
 */
#include "db/serverdialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

ServerDialog::ServerDialog(const ServerLogin& preset, bool onServer, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("ServerDialog"));
    setWindowTitle(tr("Clinic database server"));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(tr("Several workstations of a clinic can share one card index on "
                                "a PostgreSQL server. A database without the program's tables "
                                "gets them, with the points and systems."),
                             this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto* form = new QFormLayout;
    m_host = new QLineEdit(preset.server.host, this);
    m_host->setObjectName(QStringLiteral("Host"));
    m_port = new QSpinBox(this);
    m_port->setObjectName(QStringLiteral("Port"));
    // The range has to come before the value: a spin box starts with 0 to 99 and clamps, so a
    // preset port of 5432 would turn into 99.
    m_port->setRange(1, 65535);
    m_port->setValue(preset.server.port);
    m_database = new QLineEdit(preset.server.database, this);
    m_database->setObjectName(QStringLiteral("Database"));
    m_user = new QLineEdit(preset.server.user, this);
    m_user->setObjectName(QStringLiteral("User"));
    m_password = new QLineEdit(preset.password, this);
    m_password->setObjectName(QStringLiteral("Password"));
    m_password->setEchoMode(QLineEdit::Password);
    m_remember = new QCheckBox(tr("Keep the password in the desktop's key store"), this);
    m_remember->setObjectName(QStringLiteral("Remember"));
    m_remember->setChecked(preset.remember);
    form->addRow(tr("Server (name or address):"), m_host);
    form->addRow(tr("Port:"), m_port);
    form->addRow(tr("Database:"), m_database);
    form->addRow(tr("User:"), m_user);
    form->addRow(tr("Password:"), m_password);
    form->addRow(QString(), m_remember);
    layout->addLayout(form);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setText(tr("Connect"));
    if (onServer) {
        QPushButton* toFile =
            buttons->addButton(tr("Work on the file again"), QDialogButtonBox::ActionRole);
        toFile->setObjectName(QStringLiteral("ToFile"));
        connect(toFile, &QPushButton::clicked, this, [this] {
            // An ActionRole button does not close the dialog by itself. The flag is set before
            // accept(), so the caller finds it in login(); this way out also works while Connect
            // is disabled.
            m_toFile = true;
            accept();
        });
    }
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    for (QLineEdit* e : {m_host, m_database, m_user})
        connect(e, &QLineEdit::textChanged, this, &ServerDialog::updateOk);
    // The preset was filled in before the signals were connected, so the button's first state is
    // worked out here.
    updateOk();
}

void ServerDialog::updateOk() {
    m_ok->setEnabled(login().server.isValid());
}

// Spaces around host, database and user are dropped, but the password is taken exactly as typed,
// since spaces may belong to it.
ServerLogin ServerDialog::login() const {
    ServerLogin l;
    l.server.host = m_host->text().trimmed();
    l.server.port = m_port->value();
    l.server.database = m_database->text().trimmed();
    l.server.user = m_user->text().trimmed();
    l.password = m_password->text();
    l.remember = m_remember->isChecked();
    l.toFile = m_toFile;
    return l;
}
