// FixoraWeb: the web synchronisation, started by the main program or alone with the single
// word "StandAlone".
#include "shared/programma/AvvioSP.h"
#include "web_sync/AvvioWeb.h"
#include "web_sync/frmWebLab.h"

#include <QFileInfo>
#include <vector>

int main(int argc, char** argv)
{
    QStringList argomenti;
    for (int i = 0; i < argc; ++i) argomenti << QString::fromLocal8Bit(argv[i]);
    // Resolved through the link, so the folder is the one that holds the executable itself,
    // whatever the working directory or argv[0] say.
    const QString cartella = QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
    const QStringList riga = fx::websync::argomentiAvvio(argomenti, cartella);

    // testi owns the bytes that puntatori points into: it is filled completely before the first
    // data() is taken and lives until the program returns.
    std::vector<QByteArray> testi;
    for (const QString& a : riga) testi.push_back(a.toLocal8Bit());
    std::vector<char*> puntatori;
    for (QByteArray& t : testi) puntatori.push_back(t.data());
    puntatori.push_back(nullptr);
    int quanti = int(testi.size());

    return fx::frame::eseguiProgrammaSP(quanti, puntatori.data(), QStringLiteral("FixoraWeb"), 2, &fx::websync::avviaFinestra);
}
