/*
 * Appends lines to two text logs and copies rows about to be deleted into a table. Both text logs
 * build their path with percorsoIn and write through accoda, which rotates a large file first and
 * returns an error instead of throwing. They differ in how that error goes on: one returns false
 * with a text, the other tells the reporter. The program folder is one setting shared by the whole
 * process. RegistraRecordEliminati has to run before the deletion, because it reads the rows
 * itself.
 */
#include "shared/LogComandi.h"

#include "shared/Avvisi.h"

#include "platform/db/Connection.h"
#include "platform/os/CodePage.h"
#include "platform/types/ComError.h"
#include "platform/types/ItalianFormat.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace fx::shared {

namespace {

// The static is built on first use, so it does not depend on the initialisation order of other
// sources. The reference serves both the setter and the reader.
QString& cartellaImpostata()
{
    static QString cartella;
    return cartella;
}

// The number is the QFileDevice error code of the step that failed, the description Qt's text for
// it.
struct ErroreFile {
    int numero = 0;
    QString descrizione;
};

// The first free rotation name of today beside the log.
QString nomeRotazione(const QString& cartella, int contatore)
{
    // Dashes, because slashes would split the name into folders.
    const QString data = QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy"));
    // Counter 1 gives log.05-03-2024.txt and counter 2 gives log.05-03-2024.2.txt.
    const QString nome
        = contatore <= 1 ? QStringLiteral("log.%1.txt").arg(data) : QStringLiteral("log.%1.%2.txt").arg(data).arg(contatore);
    return QDir(cartella).filePath(nome);
}

// Moves a log past the limit aside (a rename: nothing is copied, nothing can be half
// written) and appends the line; a missing file is created.
std::optional<ErroreFile> accoda(const QString& percorso, const QString& riga)
{
    const QFileInfo info(percorso);
    // Strictly larger: a file of exactly 5242000 bytes still takes the line and is moved only at
    // the next one.
    if (info.exists() && info.size() > DimensioneMassimaLog) {
        for (int contatore = 1; contatore < 10000; ++contatore) {
            const QString destinazione = nomeRotazione(info.absolutePath(), contatore);
            if (QFileInfo::exists(destinazione))
                continue;
            QFile log(percorso);
            // QFile::rename refuses an existing target, so an earlier rotation is never
            // overwritten, even if its name was taken after the check above.
            if (log.rename(destinazione))
                break;
            // Moved meanwhile by another workstation: the line starts the new file.
            if (!QFileInfo::exists(percorso))
                break;
            // If the target exists by now, another process took that name in between and the next
            // counter is tried. Otherwise the rename failed for a real reason, and the line is not
            // written.
            if (!QFileInfo::exists(destinazione))
                return ErroreFile{int(log.error()), log.errorString()};
        }
    }
    // A fresh object is needed, since a renamed QFile follows the file to its new name. Append
    // then creates the log if the old one has been moved away.
    QFile log(percorso);
    // The log holds the statements with the shop's data: a new one is for its owner only.
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return ErroreFile{int(log.error()), log.errorString()};
    // The file is not opened in text mode, so CR LF is written out here and stays the same on
    // every platform.
    const QByteArray dati = os::toWindows1252(riga) + "\r\n";
    // The flush brings a full disk to light here; left to the destructor, that failure would reach
    // nobody.
    if (log.write(dati) != dati.size() || !log.flush())
        return ErroreFile{int(log.error()), log.errorString()};
    return std::nullopt;
}

QString percorsoIn(const QString& cartella, const QString& nomeFile)
{
    // Closing separators of both kinds are dropped: "/srv/app//" gives "/srv/app/logcmd.txt".
    QString c = cartella;
    while (c.size() > 1 && (c.endsWith(u'/') || c.endsWith(u'\\'))) c.chop(1);
    return c + u'/' + nomeFile;
}

} // namespace

void impostaCartellaProgramma(const QString& cartella)
{
    cartellaImpostata() = cartella;
}

QString cartellaProgramma()
{
    // Looked up at each call, so setting an empty folder brings the default back.
    return cartellaImpostata().isEmpty() ? QCoreApplication::applicationDirPath() : cartellaImpostata();
}

bool ScriviLogComandi(const QString& testo, QString* avviso)
{
    const QString riga = italian::text(Value(QDateTime::currentDateTime())) + QStringLiteral(" | ") + testo;
    const QString percorso = percorsoIn(cartellaProgramma(), QStringLiteral("logcmd.txt"));
    if (const auto errore = accoda(percorso, riga)) {
        if (avviso)
            *avviso = percorso + QStringLiteral(": ") + errore->descrizione;
        return false;
    }
    return true;
}

void ScriviLogFile(const QString& riga, const QString& cartella, Avvisi& avvisi)
{
    const QString percorso = percorsoIn(cartella.isEmpty() ? cartellaProgramma() : cartella, QStringLiteral("LogFile.txt"));
    if (const auto errore = accoda(percorso, riga))
        avvisi.avvisa(QStringLiteral("Errore %1 %2").arg(errore->numero).arg(errore->descrizione), Tono::Semplice,
            QStringLiteral("Errore in Log File"));
}

QString ArrayInTesto(const std::vector<std::vector<Value>>& righe)
{
    QString testo;
    for (const auto& riga : righe) {
        // The tab follows the last value too, so a Null at the end of a row still shows as an
        // empty column.
        for (const Value& valore : riga) testo += italian::text(valore) + u'\t';
        testo += QStringLiteral("\r\n");
    }
    return testo;
}

bool RegistraRecordEliminati(const QString& selezione, const QString& tabella, db::Connection& connessione, const QString& utente)
{
    std::vector<std::vector<Value>> righe;
    {
        // One forward pass is enough. The inner block releases the recordset before the log table
        // is opened on the same connection.
        auto rs = connessione.openRecordset(selezione, db::CursorType::ForwardOnly);
        for (; !rs->eof(); rs->moveNext()) {
            std::vector<Value> riga;
            for (int i = 0; i < rs->fieldCount(); ++i) riga.push_back(rs->value(i));
            righe.push_back(std::move(riga));
        }
    }
    // This comes before the condition check, so a selection that returns no rows gives false even
    // without a condition.
    if (righe.empty())
        return false;
    // Lower case makes the search blind to the spelling of WHERE. The stored condition is cut from
    // this copy and is therefore in lower case as well.
    const QString minuscola = selezione.toLower();
    const qsizetype where = minuscola.indexOf(QStringLiteral(" where "));
    // Thrown before addNew, so a refused selection leaves no record.
    if (where < 0)
        throw ComError(9, QStringLiteral("modUtilFunc"), QStringLiteral("Indice non compreso nell'intervallo."));
    // Skips the 7 characters of " where " and keeps at most 50 of the rest, a closing "order by"
    // included.
    const QString condizione = minuscola.mid(where + 7).left(50);

    auto log = connessione.openTable(QStringLiteral("TRecEliminati"));
    log->addNew();
    log->setValue(QStringLiteral("DataEsecuzione"), Value(QDateTime::currentDateTime()));
    log->setValue(QStringLiteral("Utente"), Value(utente));
    log->setValue(QStringLiteral("Tabella"), Value(tabella));
    log->setValue(QStringLiteral("Condizione"), Value(condizione));
    // All the rows go into this one field, so one call adds one record however many rows it
    // copies.
    log->setValue(QStringLiteral("ContenutoRecord"), Value(ArrayInTesto(righe)));
    log->update();
    return true;
}

} // namespace fx::shared
