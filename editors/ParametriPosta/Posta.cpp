/*
 * Reads and writes the mail settings row and the e-mail templates, over a connection the caller
 * owns. Settings travel as texts plus a map of raw column values: LeggiImpostazioni fills both,
 * and SalvaImpostazioni takes the raw value wherever the map still holds one, converting the text
 * otherwise. AggiungiModello and RinominaModello look for a clash of names and write within one
 * write transaction, and report a taken name as a result, not as an exception.
 */
#include "editors/ParametriPosta/Posta.h"

#include "platform/db/Connection.h"
#include "platform/types/ComError.h"
#include "platform/types/ItalianFormat.h"
#include "platform/types/SqlText.h"
#include "platform/types/TypedText.h"

namespace fx::editors::posta {

namespace {

const QString Modulo = QStringLiteral("ParametriPosta");

QString testo(const Value& v)
{
    return v.isMissing() ? QString() : v.toString();
}

// A number as its decimal digits; what an older release left there that is none (a text, a
// blob) as it is, so that the box shows it and a save keeps it.
QString numeroTesto(const Value& v)
{
    if (v.isMissing())
        return QString();
    // A numeric 587 gives "587"; anything else that is not missing goes through italian::text and
    // is never forced into a number.
    return v.isNumeric() ? QString::number(v.toInt()) : italian::text(v);
}

// A box's text as a whole number, as the settings store it.
qint32 intero(const QString& testo)
{
    return wholeNumber32(testo, Modulo);
}

// True when another template of the kind, other than the one named `escluso`, holds the
// name. Letter case does not tell two names apart: on the list they would read the same.
bool nomePreso(db::Connection& cn, const QString& tipo, const QString& nome, const QString& escluso = QString())
{
    // The names are compared here and not in the Where clause, so the answer does not depend on
    // how the database compares letter case.
    for (auto rs = cn.openRecordset(QStringLiteral("Select NomeModello From TModelliEmail Where TipoDestinatario = ?"),
             db::CursorType::ForwardOnly, {tipo});
         !rs->eof(); rs->moveNext()) {
        const QString n = testo(rs->value(0));
        // The exclusion is exact while the clash ignores case: renaming "offerta" to "Offerta"
        // skips the template's own row and passes, but a second template called "OFFERTA" still
        // blocks it.
        if (n != escluso && n.compare(nome, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

std::optional<ImpostazioniPosta> LeggiImpostazioni(db::Connection& cn)
{
    // Ordering by ID makes the first row the one with the lowest ID, the same row
    // SalvaImpostazioni picks with Min(ID).
    auto rs = cn.openRecordset(QStringLiteral("Select ServerSMTP, ServerSMTPPort, UseSSL, ServerSMTPUsername, "
                                              "ServerSMTPAuthMethod, MailSendMethod From TImpostEmail Order By ID"));
    if (rs->eof())
        return std::nullopt;
    ImpostazioniPosta s;
    // Values are fetched by position, so these names must stay in the order of the Select list,
    // and the loop bound must follow their number.
    const char* colonne[]
        = {"ServerSMTP", "ServerSMTPPort", "UseSSL", "ServerSMTPUsername", "ServerSMTPAuthMethod", "MailSendMethod"};
    for (int i = 0; i < 6; ++i) s.comeLetti[QString::fromLatin1(colonne[i])] = rs->value(i);
    s.server = testo(rs->value(0));
    s.porta = numeroTesto(rs->value(1));
    const Value ssl = rs->value(2);
    // A missing UseSSL counts as off; toBool is not asked for a missing value.
    s.ssl = !ssl.isMissing() && ssl.toBool();
    s.utente = testo(rs->value(3));
    s.autenticazione = numeroTesto(rs->value(4));
    s.modoInvio = numeroTesto(rs->value(5));
    return s;
}

bool SalvaImpostazioni(db::Connection& cn, const ImpostazioniPosta& valori, const QString& nuovaPassword, const Sigilla& sigilla)
{
    // Picks what a column is written with. The conversion runs only when the map lacks the column:
    // an edited port "587" goes through intero, while an untouched text in that column is returned
    // raw and cannot cause a refusal.
    const auto colonna = [&](const char* nome, const std::function<Value()>& daTesto) {
        const auto it = valori.comeLetti.find(QString::fromLatin1(nome));
        return it != valori.comeLetti.end() ? it->second : daTesto();
    };
    // Every conversion before the statement: a refusal writes nothing.
    const Value server = colonna("ServerSMTP", [&] { return Value(valori.server.left(LunghezzaTesto)); });
    const Value porta = colonna("ServerSMTPPort", [&] { return Value(intero(valori.porta)); });
    const Value ssl = colonna("UseSSL", [&] { return Value(valori.ssl); });
    const Value utente = colonna("ServerSMTPUsername", [&] { return Value(valori.utente.left(LunghezzaTesto)); });
    const Value autenticazione = colonna("ServerSMTPAuthMethod", [&] { return Value(intero(valori.autenticazione)); });
    const Value modoInvio = colonna("MailSendMethod", [&] { return Value(intero(valori.modoInvio)); });
    // The parameters are bound by position, so the pushes below must follow the question marks:
    // the optional password comes between the user name and the two codes.
    Params p{server, porta, ssl, utente};
    QString sql = QStringLiteral("Update TImpostEmail Set ServerSMTP = ?, ServerSMTPPort = ?, UseSSL = ?, "
                                 "ServerSMTPUsername = ?, ");
    if (!nuovaPassword.isEmpty()) {
        sql += QStringLiteral("ServerSMTPPassword = ?, ");
        // The cut comes before the seal; cutting the sealed form would lose part of it.
        p.push_back(sigilla(nuovaPassword.left(LunghezzaTesto)));
    }
    sql += QStringLiteral("ServerSMTPAuthMethod = ?, MailSendMethod = ? "
                          "Where ID = (Select Min(ID) From TImpostEmail)");
    p.push_back(autenticazione);
    p.push_back(modoInvio);
    // With an empty table Min(ID) is null, the Where matches no row, and the count of 0 becomes
    // false.
    return cn.execute(sql, p) > 0;
}

QString TipoDestinatario(int indice)
{
    // These are the values stored in the TipoDestinatario column, not the captions of the option
    // buttons. Index 0 and every index outside 1 and 2 give "Committente".
    switch (indice) {
    case 1:
        return QStringLiteral("Cliente");
    case 2:
        return QStringLiteral("CentroEsterno");
    default:
        return QStringLiteral("Committente");
    }
}

QString NomeModelloDigitato(const QString& risposta)
{
    return sqltext::quoteFilter(risposta.left(LunghezzaNomeModello));
}

QString MessaggioNomeEsistente(const QString& nome)
{
    return QStringLiteral("Esiste già un modello di nome \"") + nome
        + QStringLiteral("\" per questo destinatario. Scegliere un altro nome.");
}

EsitoNome AggiungiModello(db::Connection& cn, const QString& tipo, const QString& nome)
{
    EsitoNome esito = EsitoNome::Fatto;
    // Check and insert belong in the same transaction: apart, another client could add the name
    // between them.
    cn.writeTransaction([&] {
        if (nomePreso(cn, tipo, nome)) {
            esito = EsitoNome::NomeEsistente;
            // Leaves only the lambda, before the insert; the outcome reaches the caller through
            // esito, captured by reference.
            return;
        }
        cn.execute(QStringLiteral("Insert Into TModelliEmail (TipoDestinatario, NomeModello) Values (?, ?)"), {tipo, nome});
    });
    return esito;
}

EsitoNome RinominaModello(db::Connection& cn, const QString& tipo, const QString& vecchio, const QString& nuovo)
{
    EsitoNome esito = EsitoNome::Fatto;
    cn.writeTransaction([&] {
        // The old name is passed as the one to skip, otherwise a change of letter case alone would
        // clash with the template itself.
        if (nomePreso(cn, tipo, nuovo, vecchio)) {
            esito = EsitoNome::NomeEsistente;
            return;
        }
        cn.execute(QStringLiteral("Update TModelliEmail Set NomeModello = ? Where TipoDestinatario = ? and NomeModello = ?"),
            {nuovo, tipo, vecchio});
    });
    return esito;
}

void EliminaModello(db::Connection& cn, const QString& tipo, const QString& nome)
{
    // Removes every row with this kind and name; when there is none, nothing happens.
    cn.execute(QStringLiteral("Delete From TModelliEmail Where NomeModello = ? and TipoDestinatario = ?"), {nome, tipo});
}

// The four short texts are cut to 255 characters, the body is written whole.
bool SalvaModello(db::Connection& cn, const QString& tipo, const QString& nome, const email::ModelloEmail& m)
{
    // The first template of the pair, the one the e-mail window loads.
    return cn.execute(QStringLiteral("Update TModelliEmail Set Mittente = ?, DestinatarioCC = ?, DestinatarioBCC = ?, "
                                     "Oggetto = ?, CorpoMail = ? Where ID = (Select Min(ID) From TModelliEmail "
                                     "Where TipoDestinatario = ? and NomeModello = ?)"),
               {m.mittente.left(LunghezzaTesto), m.cc.left(LunghezzaTesto), m.bcc.left(LunghezzaTesto),
                   m.oggetto.left(LunghezzaTesto), m.corpo, tipo, nome})
        > 0;
}

} // namespace fx::editors::posta
