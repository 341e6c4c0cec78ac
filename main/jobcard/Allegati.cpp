#include "main/jobcard/Allegati.h"

#include "platform/types/ComError.h"
#include "platform/types/SqlText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace fx::jobcard {

namespace {

[[noreturn]] void erroreAccesso()
{
    throw ComError(ComError::PathFileAccess, QStringLiteral("frmScheda"), QStringLiteral("Errore di accesso al percorso/file"));
}

bool nomeSemplice(const QString& nome)
{
    return !nome.isEmpty() && nome != QLatin1String(".") && nome != QLatin1String("..") && !nome.contains(QLatin1Char('/'))
        && !nome.contains(QLatin1Char('\\')) && !nome.contains(QChar(0));
}

// A name with text put before its extension ("foto.jpg", "-57": "foto-57.jpg").
QString primaDellEstensione(const QString& nome, const QString& aggiunta)
{
    const QString estensione = QFileInfo(nome).suffix();
    if (estensione.isEmpty())
        return nome + aggiunta;
    return nome.left(nome.size() - estensione.size() - 1) + aggiunta + QLatin1Char('.') + estensione;
}

// The n-th name tried for a copy: the name, the name with the card's ID, then a number
// before the extension.
QString candidato(const QString& nome, long long idScheda, int n, NomeAllegatoOccupato regola)
{
    if (n == 0)
        return nome;
    const QString id = QString::number(idScheda);
    const QString conScheda = regola == NomeAllegatoOccupato::IdPrimaDelNome ? id + QLatin1Char('-') + nome
                                                                             : primaDellEstensione(nome, QLatin1Char('-') + id);
    if (n == 1)
        return conScheda;
    return primaDellEstensione(conScheda, QStringLiteral(" (%1)").arg(n));
}

} // namespace

QString cartellaAllegati(const QString& cartellaProgramma)
{
    return QDir(cartellaProgramma).filePath(QStringLiteral("Archivi/Allegati"));
}

std::optional<QString> percorsoAllegato(const QString& cartellaProgramma, const QString& nome)
{
    if (!nomeSemplice(nome))
        return std::nullopt;
    return QDir(cartellaAllegati(cartellaProgramma)).filePath(nome);
}

QString copiaAllegato(
    const QString& cartellaProgramma, const QString& percorsoScelto, long long idScheda, NomeAllegatoOccupato regola)
{
    const QFileInfo scelto(percorsoScelto);
    if (!scelto.isFile())
        return {};
    const QString nome = sqltext::quoteFilter(scelto.fileName());
    const QDir cartella(cartellaAllegati(cartellaProgramma));
    if (nome == scelto.fileName() && scelto.absoluteDir().canonicalPath() == cartella.canonicalPath())
        return nome;
    // The customers' files are for the shop's own account only.
    if (!cartella.exists()
        && (!QDir().mkpath(cartella.path())
            || !QFile::setPermissions(cartella.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)))
        erroreAccesso();
    for (int n = 0; n < 10000; ++n) {
        const QString destinazione = candidato(nome, idScheda, n, regola);
        const QString percorso = cartella.filePath(destinazione);
        if (QFileInfo::exists(percorso))
            continue;
        if (QFile::copy(scelto.absoluteFilePath(), percorso)) {
            QFile::setPermissions(percorso, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            return destinazione;
        }
        // Another workstation may have taken the name meanwhile; any other failure is final.
        if (!QFileInfo::exists(percorso))
            erroreAccesso();
    }
    erroreAccesso();
}

bool eliminaAllegato(db::Connection& conn, const QString& cartellaProgramma, long long idScheda, int slot, const QString& nome)
{
    const QString riga = QStringLiteral(" Where ID_Scheda = ") + QString::number(idScheda) + QStringLiteral(" and NumAllegato = ")
        + QString::number(slot);
    const auto percorso = percorsoAllegato(cartellaProgramma, nome);
    bool rimosso = false;
    // Under the writers' lock, which every save of a card takes too: no other workstation
    // names the file, or lets its own name go, between the look and the removal. The names
    // are looked up as the save stores them. A removal refused rolls the row back.
    conn.writeTransaction([&] {
        rimosso = false;
        conn.execute(QStringLiteral("Delete From TAllegati") + riga);
        if (!percorso || !QFileInfo::exists(*percorso)
            || !conn.openRecordset(QStringLiteral("Select ID From TAllegati Where FileAllegato = ?"), db::CursorType::ForwardOnly,
                        {sqltext::quoteFilter(nome)})
                    ->eof())
            return;
        if (!QFile::remove(*percorso))
            erroreAccesso();
        rimosso = true;
    });
    return rimosso;
}

} // namespace fx::jobcard
