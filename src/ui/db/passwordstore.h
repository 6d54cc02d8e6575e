#pragma once
// The passwords of the clinic's database servers, kept in the desktop's key store (the
// Secret Service on Linux, the Credential Store on Windows) through QtKeychain, under the
// server's "user@host/database". Never in the settings file. Without a key store the password
// is asked for each time, or libpq takes it from the user's ~/.pgpass.
#include <QString>

namespace passwordstore {
// The stored password; empty when there is none or no key store (`why` says which).
QString Read(const QString& key, QString* why = nullptr);
// False when the key store refused it or there is none (`why` says why).
bool Write(const QString& key, const QString& password, QString* why = nullptr);
void Remove(const QString& key);
} // namespace passwordstore
