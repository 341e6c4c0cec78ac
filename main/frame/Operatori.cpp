/*
 * Loads, checks and saves the ten-line operator list, and answers password questions for login,
 * for recognition by password alone and for the master password. A save needs the list from
 * CaricaOperatori: ValidaOperatori and SalvaOperatori take from it the passwords not retyped,
 * matched by line index. The three checks leave the comparison to VerificaPassword and write back
 * a hash when it reports a matching plain value.
 */
#include "main/frame/Operatori.h"

#include "main/frame/PasswordOperatore.h"
#include "shared/SqlLiterals.h"

#include "platform/db/Connection.h"

namespace fx::frame {

using fx::db::Connection;

ElencoOperatori CaricaOperatori(Connection& cn)
{
    ElencoOperatori out;
    auto rs = cn.openRecordset(QStringLiteral("Select * From TOperatori Order By Codice"));
    // Stops at the tenth row or at the end of the table; with fewer rows the remaining lines keep
    // empty strings, which the other functions read as unused.
    for (int i = 0; i < kRigheOperatori && !rs->eof(); ++i, rs->moveNext()) {
        out.righe[size_t(i)].nome = rs->value(QStringLiteral("NomeOperatore")).toString();
        out.righe[size_t(i)].pwdMemorizzata = rs->value(QStringLiteral("PwdOperatore")).toString();
    }
    rs.reset();
    out.soloProprie = cn.scalar(QStringLiteral("Select OperatoreSoloProprie From TImpostazioni")).toBool();
    return out;
}

QString ValidaOperatori(const ElencoOperatori& caricati, const ModificheOperatori& modifiche)
{
    for (size_t i = 0; i < size_t(kRigheOperatori); ++i) {
        // Refused only when a name has neither a typed nor a stored password. The row number in
        // the message is one-based: index 5 is reported as 6.
        if (!modifiche.nomi[i].isEmpty() && modifiche.passwordDigitate[i].isEmpty() && caricati.righe[i].pwdMemorizzata.isEmpty())
            return QStringLiteral("Inserire la password dell'operatore \"%1\" (riga %2).").arg(modifiche.nomi[i]).arg(i + 1);
    }
    return {};
}

void SalvaOperatori(Connection& cn, const ElencoOperatori& caricati, const ModificheOperatori& modifiche)
{
    // The delete, the ten inserts and the settings update succeed or fail together, so an error in
    // the last one brings the old list back.
    cn.writeTransaction([&] {
        cn.execute(QStringLiteral("Delete From TOperatori"));
        for (size_t i = 0; i < size_t(kRigheOperatori); ++i) {
            const QString pwd = modifiche.passwordDigitate[i].isEmpty() ? caricati.righe[i].pwdMemorizzata
                                                                        : HashPassword(modifiche.passwordDigitate[i]);
            cn.execute(QStringLiteral("Insert Into TOperatori (Codice,NomeOperatore,PwdOperatore) values (?,?,?)"),
                {int(i + 1), fx::shared::SostituisciApici(modifiche.nomi[i]), pwd});
        }
        cn.execute(QStringLiteral("Update TImpostazioni Set OperatoreSoloProprie = ?"), {modifiche.soloProprie});
    });
}

namespace {

void SostituisciPasswordOperatore(Connection& cn, const Value& codice, const QString& nome, const QString& password)
{
    // The name is the one read from the table, with its apostrophes already replaced, so it is
    // bound as it is.
    cn.execute(QStringLiteral("Update TOperatori Set PwdOperatore = ? Where Codice = ? And NomeOperatore = ?"),
        {HashPassword(password), codice, nome});
}

} // namespace

QString VerificaLogin(Connection& cn, const QString& nomeDigitato, const QString& password)
{
    // Names are stored with apostrophes replaced, so the typed one gets the same treatment:
    // D'Amico is looked up as D`Amico.
    auto rs = cn.openRecordset(QStringLiteral("Select Codice, NomeOperatore, PwdOperatore From TOperatori "
                                              "Where NomeOperatore = ? Order By Codice"),
        fx::db::CursorType::ForwardOnly, {fx::shared::SostituisciApici(nomeDigitato)});
    if (rs->eof())
        return {};
    const Value codice = rs->value(QStringLiteral("Codice"));
    const QString nome = rs->value(QStringLiteral("NomeOperatore")).toString();
    const EsitoVerifica esito = VerificaPassword(password, rs->value(QStringLiteral("PwdOperatore")).toString());
    rs.reset();
    if (!esito.corretta)
        return {};
    if (esito.daAggiornare)
        SostituisciPasswordOperatore(cn, codice, nome, password);
    return nomeDigitato;
}

// Each hash has its own salt, so SQL cannot search for the password; it is verified row by row
// until one matches.
QString OperatoreConPassword(Connection& cn, const QString& password)
{
    auto rs = cn.openRecordset(QStringLiteral("Select Codice, NomeOperatore, PwdOperatore From TOperatori Order By Codice"));
    for (; !rs->eof(); rs->moveNext()) {
        const QString nome = rs->value(QStringLiteral("NomeOperatore")).toString();
        if (nome.isEmpty())
            continue;
        const EsitoVerifica esito = VerificaPassword(password, rs->value(QStringLiteral("PwdOperatore")).toString());
        if (!esito.corretta)
            continue;
        const Value codice = rs->value(QStringLiteral("Codice"));
        // The recordset can be released inside the loop because this branch returns without
        // advancing it.
        rs.reset();
        if (esito.daAggiornare)
            SostituisciPasswordOperatore(cn, codice, nome, password);
        return nome;
    }
    return QStringLiteral("-1");
}

bool VerificaPasswordMaster(Connection& cn, const QString& risposta)
{
    auto rs = cn.openRecordset(QStringLiteral("Select ID, PasswordProtezione From TImpostazioni"));
    if (rs->eof())
        return risposta.isEmpty();
    const Value id = rs->value(QStringLiteral("ID"));
    const QString memorizzata = rs->value(QStringLiteral("PasswordProtezione")).toString();
    rs.reset();
    if (memorizzata.isEmpty())
        return risposta.isEmpty();
    const EsitoVerifica esito = VerificaPassword(risposta, memorizzata);
    // The flag is set only together with a match, so a wrong answer leaves the stored value alone.
    if (esito.daAggiornare)
        cn.execute(QStringLiteral("Update TImpostazioni Set PasswordProtezione = ? Where ID = ?"), {HashPassword(risposta), id});
    return esito.corretta;
}

void ImpostaPasswordMaster(Connection& cn, const QString& nuova)
{
    // An empty password is stored as an empty string, which VerificaPasswordMaster treats as
    // unset.
    cn.execute(
        QStringLiteral("Update TImpostazioni Set PasswordProtezione = ?"), {nuova.isEmpty() ? QString() : HashPassword(nuova)});
}

} // namespace fx::frame
