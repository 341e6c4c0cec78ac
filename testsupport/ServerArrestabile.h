#pragma once
// A database server of the test program's own, which its tests may stop and start again: the
// run's shared servers (FIXORA_TEST_PG, FIXORA_TEST_MARIADB) serve the other tests at the same
// time and are never stopped. Made at its first use in the program (initdb or
// mariadb-install-db, once), on a Unix socket in a folder of its own, no network; it ends with
// the program, and with it when the program dies. A server that cannot be made or started
// throws fx::Error with the reason from its log: the test fails.
#include "platform/db/Connection.h"

#include <QString>
#include <memory>

namespace fx::test {

class ServerArrestabile {
public:
    // The program's server of that engine (PostgreSQL or MariaDB), running.
    static ServerArrestabile& di(db::Engine engine);
    ~ServerArrestabile();
    ServerArrestabile(const ServerArrestabile&) = delete;
    ServerArrestabile& operator=(const ServerArrestabile&) = delete;

    // The connection string to the database called database (the server's own: "postgres",
    // "mysql").
    QString stringa(const QString& database) const;
    // Stops the server as its administrator does (a fast shutdown: the sessions are ended and
    // told so) and waits until it is gone.
    void ferma();
    // Starts it again and waits until it takes connections.
    void avvia();
    bool attivo() const { return pid_ > 0; }

private:
    explicit ServerArrestabile(db::Engine engine);
    void prepara();
    void attendiPronto();
    QString finaleLog() const;

    db::Engine engine_;
    QString cartella_;
    QString programmi_; // PostgreSQL's folder of programs
    int pid_ = 0;
};

} // namespace fx::test
