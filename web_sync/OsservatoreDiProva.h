#pragma once
// The tests' observer of an update: keeps the log lines and the last text of each label.
#include "web_sync/Osservatore.h"

#include <QStringList>

namespace fx::websync::test {

struct OsservatoreDiProva : Osservatore {
    QStringList righe;
    QString operazione;
    QString download;
    int pause = 0;
    void log(const QString& riga) override { righe << riga; }
    void statoOperazione(const QString& testo) override { operazione = testo; }
    void statoDownloadSchede(const QString& testo) override { download = testo; }
    void lasciaScorrere() override { ++pause; }
};

} // namespace fx::websync::test
