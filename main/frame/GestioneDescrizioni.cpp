/*
 * Builds and runs the SQL for tables that pair a code with a description, on the connection the
 * caller passes, and keeps no state between calls. Table and column names come from a
 * TabellaDescrizioni and are joined into the statement text, since an SQL parameter cannot stand
 * for a name. Inserting and deleting each do their read and their write inside one write
 * transaction. SalvaValore does not look for duplicate codes, so the caller converts the typed
 * text with CodiceDaTesto and asks CodiceGiaUsato before it saves.
 */
#include "main/frame/GestioneDescrizioni.h"

#include "platform/db/Connection.h"
#include "platform/types/ItalianFormat.h"
#include "platform/types/TypedText.h"

#include <stdexcept>
#include <utility>

namespace fx::frame {

namespace {

// What the columns' kinds hold at most, as their defined sizes say it.
int DimensioneDefinita(const fx::db::ColumnDef& c)
{
    switch (c.kind) {
    case fx::db::ColumnKind::Text:
        return c.size;
    case fx::db::ColumnKind::Integer:
        return 4; // a long integer
    default:
        return 0;
    }
}

int DimensioneColonna(fx::db::Connection& cn, const QString& tabella, const QString& colonna)
{
    for (const fx::db::ColumnDef& c : cn.catalog().columns(tabella))
        if (c.name.compare(colonna, Qt::CaseInsensitive) == 0)
            return DimensioneDefinita(c);
    // A wrong column name throws instead of giving 0, which would look like a column whose kind
    // has no size here.
    throw fx::db::DbError(fx::db::DbError::NoSuchColumn, QStringLiteral("Campo inesistente: ") + tabella + u'.' + colonna);
}

} // namespace

QString QueryElencoDescrizioni(const TabellaDescrizioni& t)
{
    // The aliases give the list the same column names whatever the table: for TMarche, Marca is
    // read as Descrizione.
    return QStringLiteral("Select ID, ") + t.campoCodice + QStringLiteral(" as Codice, ") + t.campoDescrizione
        + QStringLiteral(" as Descrizione From ") + t.tabella + QStringLiteral(" Order by ") + t.campoDescrizione;
}

NuovaRigaDescrizione InserisciRigaDescrizione(fx::db::Connection& cn, const TabellaDescrizioni& t)
{
    NuovaRigaDescrizione nuova;
    cn.writeTransaction([&] {
        // The lock comes before the maximum is read: with the lock taken later, two workstations
        // could both read 12 and both insert 13.
        cn.lockCounter(t.tabella);
        const Value massimo
            = cn.scalar(QStringLiteral("Select Max(") + t.campoCodice + QStringLiteral(") as MaxCodice From ") + t.tabella);
        // Max over an empty table still returns one row, holding null, hence the test for a
        // missing value. Codes 12 and 5 give 13; gaps below the maximum are not filled.
        nuova.codice = massimo.isMissing() ? 1 : int(massimo.toInt()) + 1;
        nuova.id = int(cn.insertGetId(QStringLiteral("Insert Into ") + t.tabella + QStringLiteral(" (") + t.campoCodice
            + QStringLiteral(", ") + t.campoDescrizione + QStringLiteral(") Values (") + QString::number(nuova.codice)
            + QStringLiteral(", 'X')")));
    });
    return nuova;
}

QString ColonnaRiferimentoSchede(const QString& tabella)
{
    static const std::pair<const char*, const char*> riferimenti[] = {
        {"TTipiApparecchi", "Cod_TipoApparecchio"},
        {"TMarche", "Cod_Marca"},
        {"TLavorazioni", "Comunicazioni"},
        {"TUbicazioni", "Cod_Ubicazione"},
    };
    for (const auto& [t, colonna] : riferimenti)
        if (tabella.compare(QLatin1String(t), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(colonna);
    throw std::invalid_argument("nessuna colonna delle schede si riferisce alla tabella " + tabella.toStdString());
}

bool RigaUsataDaSchede(fx::db::Connection& cn, const TabellaDescrizioni& t, int codice)
{
    // Comunicazioni is compared as text, so code 7 becomes '7' and matches only a card whose whole
    // value is that; "17 pezzi" does not count as code 17.
    const bool comeTesto = t.tabella.compare(QLatin1String("TLavorazioni"), Qt::CaseInsensitive) == 0;
    const QString valore = comeTesto ? u'\'' + QString::number(codice) + u'\'' : QString::number(codice);
    const auto rs = cn.openRecordset(QStringLiteral("Select ID From TApparecchi Where ") + ColonnaRiferimentoSchede(t.tabella)
        + QStringLiteral(" = ") + valore);
    return !rs->eof();
}

bool EliminaRigaDescrizione(fx::db::Connection& cn, const TabellaDescrizioni& t, int id, int codice)
{
    bool eliminata = false;
    cn.writeTransaction([&] {
        // The check uses codice and the delete uses id, so both must belong to the same row.
        // Sharing the transaction keeps the two steps together, and a table unknown to
        // ColonnaRiferimentoSchede throws here, before the delete.
        eliminata = !RigaUsataDaSchede(cn, t, codice);
        if (eliminata)
            cn.execute(QStringLiteral("Delete From ") + t.tabella + QStringLiteral(" Where ID = ") + QString::number(id));
    });
    return eliminata;
}

ValoreDescrizione CaricaValore(fx::db::Connection& cn, const TabellaDescrizioni& t, int idRecord)
{
    ValoreDescrizione v;
    // The sizes come from the catalog and not from the row, so they are filled in even when
    // idRecord finds nothing and the other fields stay at their defaults.
    v.lunghezzaCodice = DimensioneColonna(cn, t.tabella, t.campoCodice);
    v.lunghezzaDescrizione = DimensioneColonna(cn, t.tabella, t.campoDescrizione);
    const auto rs = cn.openRecordset(
        QStringLiteral("Select * From ") + t.tabella + QStringLiteral(" Where ID = ") + QString::number(idRecord));
    if (!rs->eof()) {
        v.codiceLetto = rs->value(t.campoCodice);
        v.descrizioneLetta = rs->value(t.campoDescrizione);
        v.codice = fx::italian::text(v.codiceLetto);
        v.descrizione = v.descrizioneLetta.toString();
    }
    return v;
}

std::optional<int> CodiceDaTesto(const QString& testo)
{
    // The code column is a Long; a typed number goes to the nearest whole one, halves to even.
    const std::optional<long long> n
        = fx::tryWholeNumber(testo, fx::WholeNumberRule::within<qint32>(fx::WholeNumberRule::Decimals::Rounded));
    if (!n)
        return std::nullopt;
    // The rule above already limits the number to 32 bits, so the cast keeps its value.
    return int(*n);
}

bool CodiceGiaUsato(fx::db::Connection& cn, const TabellaDescrizioni& t, int codice, int idRecord)
{
    // The row being edited is left out, so keeping its own code is not a duplicate.
    const auto rs = cn.openRecordset(QStringLiteral("Select ID From ") + t.tabella + QStringLiteral(" Where ") + t.campoCodice
        + QStringLiteral(" = ") + QString::number(codice) + QStringLiteral(" and ID <> ") + QString::number(idRecord));
    return !rs->eof();
}

void SalvaValore(fx::db::Connection& cn, const TabellaDescrizioni& t, int idRecord, const Value& codice, const Value& descrizione)
{
    // The values are bound in the order of the question marks, and an apostrophe in a description
    // needs no doubling.
    const QString sql = QStringLiteral("Update ") + t.tabella + QStringLiteral(" Set ") + t.campoCodice + QStringLiteral(" = ?, ")
        + t.campoDescrizione + QStringLiteral(" = ? Where ID = ?");
    // No row updated means that the ID is gone, which would otherwise pass for a successful save.
    if (cn.execute(sql, {codice, descrizione, idRecord}) == 0)
        throw fx::db::DbError(fx::db::DbError::NoCurrentRecord,
            QStringLiteral("La riga non esiste più: è stata eliminata da un'altra postazione."), sql);
}

} // namespace fx::frame
