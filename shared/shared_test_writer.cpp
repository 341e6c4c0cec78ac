// Started by the compaction tests: opens the database of its first argument, starts a
// write transaction, writes one row into TProva, prints "pronto" and holds the
// transaction until its standard input closes; then rolls back and ends. With "inattivo"
// after it, the row is written outside a transaction and the connection closed before
// "pronto": its session stays idle in the program's pool until the input closes.
#include "platform/db/Connection.h"

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    try {
        auto cn = fx::db::Connection::open(QString::fromLocal8Bit(argv[1]));
        if (argc > 2 && std::string(argv[2]) == "inattivo") {
            cn->execute(QStringLiteral("Insert Into TProva (Testo) Values ('inattivo')"));
            cn->close();
            std::cout << "pronto" << std::endl;
            std::string riga;
            while (std::getline(std::cin, riga)) { }
            return 0;
        }
        cn->beginWriteTrans();
        cn->execute(QStringLiteral("Insert Into TProva (Testo) Values ('in corso')"));
        std::cout << "pronto" << std::endl;
        std::string riga;
        while (std::getline(std::cin, riga)) { }
        cn->rollbackTrans();
        cn->close();
    } catch (const fx::db::DbError& e) {
        std::cerr << e.description().toStdString() << std::endl;
        return 1;
    }
    return 0;
}
