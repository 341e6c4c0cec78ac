// The run of an import, step by step: the file read (the plan's reading pass), the turn, the
// tables read and the lines matched (the plan), the write, the report.
#include "card_import/Importazione.h"

#include "card_import/Piano.h"
#include "card_import/Resoconto.h"
#include "card_import/Scrittura.h"
#include "card_import/Turno.h"
#include "platform/db/Connection.h"
#include "platform/types/Error.h"

#include <limits>

namespace fx::cardimport {

using namespace importazione;

namespace {

SosteImportazione& soste()
{
    static SosteImportazione s;
    return s;
}

void sosta(const std::function<void()>& punto)
{
    if (punto)
        punto();
}

} // namespace

void impostaSoste(SosteImportazione s)
{
    soste() = std::move(s);
}

EsitoImportazione importaPratiche(db::Connection& cn, const FileCsv& file, const std::vector<RigaMappatura>& mappatura,
    const QDate& oggi, const ScriviStato& stato, const Avanzamento& avanzamento, const InizioFase& fase)
{
    EsitoImportazione esito;
    if (file.righe.isEmpty())
        return esito;
    Resoconto resoconto(stato);
    const auto annullata = [&] {
        resoconto.annullato();
        esito.annullata = true;
        return esito;
    };
    const auto inizia = [&](Fase f) {
        if (fase)
            fase(f);
    };
    // Everything the file holds is read and checked before the run waits for its turn.
    inizia(Fase::Controllo);
    const FileLetto letto = leggiFile(cn, file, mappatura, resoconto, avanzamento);
    if (letto.annullato)
        return annullata();

    Piano piano;
    std::unique_ptr<Scrittura> scrittura;
    try {
        // Imports take turns, to their commit; saves go on meanwhile.
        inizia(Fase::Preparazione);
        Turno turno(cn, stato, avanzamento, letto.totale);
        if (!turno.perLeggere())
            return annullata();
        sosta(soste().dopoTurno);
        piano.prepara(cn);
        sosta(soste().dopoLettura);
        piano.riserva(letto.righe.size());
        for (const RigaLetta& r : letto.righe) piano.aggiungi(r);
        if (!turno.perScrivere())
            return annullata();
        inizia(Fase::Scrittura);
        scrittura = std::make_unique<Scrittura>(cn, piano, oggi, avanzamento, letto.totale, soste());
        if (scrittura->scrivi() == db::TransactionEnd::Cancel)
            return annullata();
        turno.concludi();
    } catch (const std::exception& e) {
        // The notes of the lines before the failing one stay told; no card went in.
        const qsizetype corrente = scrittura ? scrittura->corrente() : 0;
        resoconto.righe(piano.prendiAvvisi());
        resoconto.fallito(corrente > 0 ? corrente : std::numeric_limits<qsizetype>::max());
        const QString dove = corrente > 0 ? QStringLiteral("Riga %1 del file: ").arg(corrente) : QString();
        QString perche = errorDescription(e);
        if (perche.endsWith(u'.'))
            perche.chop(1); // the refusal's own full stop, before the run's
        throw Error(errorNumber(e), Fonte, dove + perche + NessunaScheda);
    }
    esito.inserite = piano.inserite();
    resoconto.righe(piano.prendiAvvisi());
    resoconto.concluso(piano.noteDelleSchede(), esito.inserite);
    return esito;
}

EsitoImportazione importaPratiche(db::Connection& cn, const QStringList& righe, const std::vector<RigaMappatura>& mappatura,
    const QDate& oggi, const ScriviStato& stato, const Avanzamento& avanzamento, const InizioFase& fase)
{
    return importaPratiche(cn, FileCsv{righe, {}}, mappatura, oggi, stato, avanzamento, fase);
}

EsitoImportazione importaFileCsv(db::Connection& cn, const QString& percorso, const std::vector<RigaMappatura>& mappatura,
    const QDate& oggi, const ScriviStato& stato, const Avanzamento& avanzamento, const InizioFase& fase)
{
    if (percorso.isEmpty())
        return {};
    return importaPratiche(cn, leggiFileCsv(percorso), mappatura, oggi, stato, avanzamento, fase);
}

} // namespace fx::cardimport
