#include "transport_documents/Riepilogo.h"

#include "platform/db/Connection.h"
#include "shared/SqlLiterals.h"

namespace fx::bolle {

void preparaRiepilogo(db::Connection& cn, const std::vector<RigaDDT>& righe)
{
    try {
        cn.execute(QStringLiteral("Drop Table tmp_StampaAppXCommittente"));
    } catch (const db::DbError&) {
        // Not there yet: the usual case on a fresh connection.
    }
    // The principal column is as wide as TCommittenti.Committente can ever be, so no name
    // is cut.
    cn.execute(QStringLiteral("Create Table tmp_StampaAppXCommittente (ID AUTOINCREMENT CONSTRAINT ID PRIMARY KEY,"
                              "Committente TEXT(255) WITH COMPRESSION DEFAULT \"\", "
                              "Descrizione TEXT(100) WITH COMPRESSION DEFAULT \"\", NumScheda INTEGER)"));
    for (const RigaDDT& r : righe) {
        bool ok = false;
        const long long n = r.numScheda.trimmed().toLongLong(&ok);
        if (!ok)
            continue;
        const Value committente = cn.scalar(QStringLiteral("Select Committente From TApparecchi Left Join TCommittenti ON "
                                                           "TApparecchi.Cod_Committente = TCommittenti.Codice Where "
                                                           "TApparecchi.NumeroScheda = ?"),
            {Value(n)});
        // Stored with the quote filter, as every text of the summary was.
        cn.execute(QStringLiteral("Insert Into tmp_StampaAppXCommittente (Committente,Descrizione,NumScheda) Values (?, ?, ?)"),
            {Value(shared::SostituisciApici(committente)), Value(shared::SostituisciApici(Value(r.descrizione.left(100)))),
                Value(n)});
    }
}

QString sqlRiepilogo()
{
    return QStringLiteral("Select * From tmp_StampaAppXCommittente Order By Committente, NumScheda");
}

QString riferimentoRiepilogo(const QString& sigla, const QString& num, const QString& dataDoc)
{
    return sigla + u' ' + num + QStringLiteral(" del ") + dataDoc;
}

} // namespace fx::bolle
