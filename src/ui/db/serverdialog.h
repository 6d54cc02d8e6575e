#pragma once
// The clinic's database server the program is to work on: host, port, database and user, the
// password, and whether the key store keeps it.
#include <QDialog>

#include "db/connection.h"

class QCheckBox;
class QLineEdit;
class QSpinBox;

struct ServerLogin {
    ServerAddress server;
    QString password;
    bool remember = false; // keep the password in the desktop's key store
    bool toFile = false;   // leave the server for the database file (only offered on one)
};

class ServerDialog : public QDialog {
    Q_OBJECT
public:
    // `onServer`: the program works on a server now; the dialog then offers the way back to
    // the database file.
    ServerDialog(const ServerLogin& preset, bool onServer, QWidget* parent = nullptr);
    ServerLogin login() const;

private:
    void updateOk();
    QLineEdit* m_host;
    QSpinBox* m_port;
    QLineEdit* m_database;
    QLineEdit* m_user;
    QLineEdit* m_password;
    QCheckBox* m_remember;
    QPushButton* m_ok = nullptr;
    bool m_toFile = false;
};
