/*
 * Reads and changes the repair states in TStatoRip for a caller that owns the windows. Texts are
 * expected to pass through TagliaTestiStato first, since insert and update do not cut them. Each
 * text then goes into the SQL through letterale, so stored and searched texts are filtered alike.
 * Job cards refer to a state by its ID, which decides whether it can be deleted.
 */
#include "main/frame/StatiRiparazione.h"

#include "shared/SqlLiterals.h"

#include "platform/db/Connection.h"

namespace fx::frame {

namespace {

// Makes a quoted SQL literal. Apostrophes are replaced first, so the text cannot end the literal
// early: ATT'PEZZ is stored as ATT`PEZZ.
QString letterale(const QString& testo)
{
    return u'\'' + fx::shared::SostituisciApici(testo) + u'\'';
}

} // namespace

QString QueryElencoStati()
{
    return QStringLiteral("Select ID, DescrBreve as [Abbreviazione], StatoRiparazione as [Descrizione Stato] From "
                          "TStatoRip Order By ID");
}

TestiStato TagliaTestiStato(const QString& abbreviazione, const QString& descrizione)
{
    return {abbreviazione.left(kLunghezzaDescrBreve), descrizione.left(kLunghezzaStatoRiparazione)};
}

bool AbbreviazioneEsistente(fx::db::Connection& cn, const QString& abbreviazione, int escludiId)
{
    QString sql = QStringLiteral("Select * From TStatoRip Where DescrBreve = ") + letterale(abbreviazione);
    // A state being edited must not count as a duplicate of itself.
    if (escludiId != 0)
        sql += QStringLiteral(" and ID <> ") + QString::number(escludiId);
    return !cn.openRecordset(sql)->eof();
}

int InserisciStato(fx::db::Connection& cn, const TestiStato& testi)
{
    return int(cn.insertGetId(QStringLiteral("Insert Into TStatoRip (DescrBreve, StatoRiparazione) Values (")
        + letterale(testi.DescrBreve) + QStringLiteral(", ") + letterale(testi.StatoRiparazione) + u')'));
}

void ModificaStato(fx::db::Connection& cn, int id, const TestiStato& testi)
{
    const QString sql = QStringLiteral("Update TStatoRip Set DescrBreve = ") + letterale(testi.DescrBreve)
        + QStringLiteral(", StatoRiparazione = ") + letterale(testi.StatoRiparazione) + QStringLiteral(" Where ID = ")
        + QString::number(id);
    // No row changed means the state is gone; throwing keeps the caller from taking the change as
    // saved.
    if (cn.execute(sql) == 0)
        throw fx::db::DbError(fx::db::DbError::NoCurrentRecord,
            QStringLiteral("Lo stato non esiste più: è stato eliminato da un'altra postazione."), sql);
}

bool StatoUsatoDaSchede(fx::db::Connection& cn, int id)
{
    return !cn.openRecordset(QStringLiteral("Select ID From TApparecchi Where ID_StatoRip = ") + QString::number(id))->eof();
}

bool EliminaStato(fx::db::Connection& cn, int id)
{
    bool eliminato = false;
    cn.writeTransaction([&] {
        // Checked inside the transaction: before it, a card could enter the state between check
        // and delete.
        eliminato = !StatoUsatoDaSchede(cn, id);
        if (eliminato)
            cn.execute(QStringLiteral("Delete From TStatoRip Where ID = ") + QString::number(id));
    });
    return eliminato;
}

} // namespace fx::frame
