#include "platform/schema/LimitiValori.h"

#include "platform/db/Connection.h"
#include "platform/schema/Schema.h"

#include <QSet>
#include <algorithm>

namespace fx::schema {

namespace {

// Taken by the upgrade too: two workstations starting at once make each check once.
const QString Blocco = QStringLiteral("schema-upgrade");

const db::WholeRange Intero16 = db::WholeRange::of<qint16>();

// The columns that keep a secret sealed or hashed (main/frame/Segreti.cpp and the windows
// that write them): their size bounds what the operator types, while the stored form is
// longer (a seal of a 20-character PIN takes some 70), so the engine leaves their length be.
bool custodisceSegreto(const QString& tabella, const QString& colonna)
{
    static const std::vector<std::pair<QString, QString>> colonne{{QStringLiteral("TApparecchi"), QStringLiteral("CodicePIN")},
        {QStringLiteral("TApparecchi"), QStringLiteral("CodiceSblocco")},
        {QStringLiteral("TImpostazioni"), QStringLiteral("smsPassword")},
        {QStringLiteral("TImpostazioni"), QStringLiteral("PasswordInfoBip")},
        {QStringLiteral("TImpostazioni"), QStringLiteral("PasswordProtezione")},
        {QStringLiteral("TImpostEmail"), QStringLiteral("ServerSMTPPassword")},
        {QStringLiteral("TOperatori"), QStringLiteral("PwdOperatore")}};
    return std::any_of(colonne.cbegin(), colonne.cend(), [&](const auto& c) {
        return c.first.compare(tabella, Qt::CaseInsensitive) == 0 && c.second.compare(colonna, Qt::CaseInsensitive) == 0;
    });
}

db::ColumnDef comeControllata(const QString& tabella, db::ColumnDef def)
{
    if (def.kind == db::ColumnKind::Text && custodisceSegreto(tabella, def.name))
        def.size = 0;
    return def;
}

db::TableDef comeControllata(const Tabella& t)
{
    db::TableDef d;
    d.name = t.nome;
    for (const db::ColumnDef& c : t.colonneAttuali()) d.columns.push_back(comeControllata(t.nome, c));
    return d;
}

std::vector<std::pair<db::TableDef, std::vector<db::NarrowColumn>>> descrizione()
{
    std::vector<std::pair<db::TableDef, std::vector<db::NarrowColumn>>> v;
    for (const Tabella& t : tabelle()) v.emplace_back(comeControllata(t), colonneStrette(t.nome));
    return v;
}

} // namespace

db::TableDef tabellaControllata(const QString& tabella)
{
    return comeControllata(schema::tabella(tabella));
}

const std::vector<db::NarrowColumn>& colonneStrette(const QString& tabella)
{
    static const std::vector<db::NarrowColumn> impostazioni{{QStringLiteral("EvidEntrataGG1"), Intero16},
        {QStringLiteral("EvidEntrataGG2"), Intero16}, {QStringLiteral("TipoRicevuta"), Intero16}};
    static const std::vector<db::NarrowColumn> nessuna;
    return tabella.compare(QLatin1String("TImpostazioni"), Qt::CaseInsensitive) == 0 ? impostazioni : nessuna;
}

db::ColumnLimits limitiColonna(const QString& tabella, const QString& colonna)
{
    const Colonna& c = schema::colonna(tabella, colonna);
    db::ColumnLimits l = db::ColumnLimits::of(tabella, comeControllata(tabella, c.def));
    for (const db::NarrowColumn& n : colonneStrette(tabella))
        if (n.column.compare(colonna, Qt::CaseInsensitive) == 0)
            l.whole = n.range;
    return l;
}

void assicuraLimitiValori(db::Connection& conn)
{
    const auto tabelleDescritte = descrizione();
    // Only the names are composed: the statements, for the tables that lack their checks.
    const auto mancano = [&](const QStringList& presenti) {
        const QSet<QString> p(presenti.cbegin(), presenti.cend());
        for (const auto& [t, strette] : tabelleDescritte)
            for (const QString& n : db::checkNames(conn.engine(), t, strette))
                if (!p.contains(n.toLower()))
                    return true;
        // A check an older description made goes when its table's are made again.
        return false;
    };
    if (!mancano(db::presentChecks(conn)))
        return;
    conn.writeTransaction([&] {
        conn.lockCounter(Blocco);
        // Another workstation may have made them meanwhile.
        const QStringList presenti = db::presentChecks(conn);
        if (mancano(presenti))
            db::enforceLimits(conn, tabelleDescritte, presenti);
    });
}

void assicuraLimitiTabella(db::Connection& conn, const QString& tabella)
{
    db::enforceLimits(conn, tabellaControllata(tabella), colonneStrette(tabella));
}

} // namespace fx::schema
