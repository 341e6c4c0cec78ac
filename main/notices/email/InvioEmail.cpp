/*
 * Prepares an e-mail for sending and reads the outcome. Templates and SMTP settings come from the
 * database, placeholders are filled into subject and body, and the two check functions return the
 * first problem as a message, or an empty string if they find none. ParametriInvio then joins
 * everything into one text separated by "|", and LeggiEsito takes apart an answer of the same
 * form. The checks should come before the joining, because a "|" inside a value would shift all
 * the fields after it.
 */
#include "main/notices/email/InvioEmail.h"

#include "components/utilfunctions/UtilFunctions.h"
#include "platform/db/Connection.h"
#include "platform/os/SecretStore.h"

namespace fx::email {

namespace {

// A missing database value becomes an empty text, so callers need not tell the two apart.
QString testo(const Value& v)
{
    return v.isMissing() ? QString() : v.toString();
}

} // namespace

QStringList CaricaModelli(db::Connection& cn, const QString& tipoDestinatario)
{
    QStringList nomi;
    auto rs = cn.openRecordset(QStringLiteral("Select NomeModello From TModelliEmail Where TipoDestinatario = ? Order By ID"),
        db::CursorType::ForwardOnly, {tipoDestinatario});
    for (; !rs->eof(); rs->moveNext()) nomi << testo(rs->value(QStringLiteral("NomeModello")));
    return nomi;
}

// If several templates share a name, the one with the lowest ID is used. No match gives nullopt.
std::optional<ModelloEmail> LeggiModello(db::Connection& cn, const QString& tipoDestinatario, const QString& nomeModello)
{
    auto rs = cn.openRecordset(
        QStringLiteral("Select * From TModelliEmail Where TipoDestinatario = ? And NomeModello = ? Order By ID"),
        db::CursorType::ForwardOnly, {tipoDestinatario, nomeModello});
    if (rs->eof())
        return std::nullopt;
    return ModelloEmail{testo(rs->value(QStringLiteral("Mittente"))), testo(rs->value(QStringLiteral("DestinatarioCC"))),
        testo(rs->value(QStringLiteral("DestinatarioBCC"))), testo(rs->value(QStringLiteral("Oggetto"))),
        testo(rs->value(QStringLiteral("CorpoMail")))};
}

// Replaces each key with its value, in the order given and in every place where it occurs. A later
// key is also replaced inside text that an earlier value brought in. With no data, both texts stay
// as they are.
void SostituisciSegnaposto(const QString& campiDatiDinanici, QString& oggetto, QString& corpo)
{
    if (campiDatiDinanici.isEmpty())
        return;
    for (const QString& voce : campiDatiDinanici.split(SeparatoreCampi)) {
        const qsizetype uguale = voce.indexOf(SeparatoreValore);
        // Skips an entry without a separator (-1) and one with an empty key (0), which would match
        // at every position of the text.
        if (uguale <= 0)
            continue;
        const QString chiave = voce.left(uguale);
        // Only the first separator divides the entry, so a value may itself contain one.
        const QString valore = voce.mid(uguale + SeparatoreValore.size());
        corpo.replace(chiave, valore, Qt::CaseSensitive);
        oggetto.replace(chiave, valore, Qt::CaseSensitive);
    }
}

// Only the row with the lowest ID counts; an empty table gives nullopt, which ParametriInvio
// accepts.
std::optional<ImpostazioniSmtp> LeggiImpostazioniSmtp(db::Connection& cn, const os::SecretStore& segreti)
{
    auto rs = cn.openRecordset(QStringLiteral("Select * from TImpostEmail Order By ID"));
    if (rs->eof())
        return std::nullopt;
    const auto numero = [&](const char* colonna) {
        const Value v = rs->value(QString::fromLatin1(colonna));
        return v.isMissing() ? QString() : QString::number(v.toInt());
    };
    ImpostazioniSmtp s;
    s.server = testo(rs->value(QStringLiteral("ServerSMTP")));
    s.porta = numero("ServerSMTPPort");
    s.utente = testo(rs->value(QStringLiteral("ServerSMTPUsername")));
    s.password = segreti.open(testo(rs->value(QStringLiteral("ServerSMTPPassword"))));
    const Value ssl = rs->value(QStringLiteral("UseSSL"));
    // A missing value counts as "False" and any number other than zero as "True", so -1 also turns
    // SSL on.
    s.ssl = !ssl.isMissing() && ssl.toInt() != 0 ? QStringLiteral("True") : QStringLiteral("False");
    s.autenticazione = numero("ServerSMTPAuthMethod");
    s.modoInvio = numero("MailSendMethod");
    return s;
}

QString ControllaEmail(const DatiEmail& d)
{
    if (d.oggetto.isEmpty())
        return QStringLiteral("Inserisci l'oggetto");
    if (d.corpo.isEmpty())
        return QStringLiteral("Inserisci il testo dell'email");
    if (d.destinatario.isEmpty())
        return QStringLiteral("Inserisci il destinatario");
    // Subject and body are left out because they travel as Base64, whose alphabet has no "|". The
    // addresses are sent as typed.
    const std::pair<const char*, const QString*> campi[] = {{"Mittente", &d.mittente}, {"Destinatario", &d.destinatario},
        {"Destinatario In Copia (CC)", &d.cc}, {"Destinatario In Copia Nascosta (BCC)", &d.bcc}};
    for (const auto& [nome, valore] : campi)
        if (valore->contains(u'|'))
            return QStringLiteral("Il campo \"") + QString::fromLatin1(nome)
                + QStringLiteral("\" contiene il carattere \"|\", che non è ammesso in un indirizzo. Correggere il campo e "
                                 "inviare di nuovo.");
    return QString();
}

QString ControllaImpostazioni(const ImpostazioniSmtp& s)
{
    // Only the free texts are checked: the other settings are numbers turned into text, or "True"
    // and "False".
    const std::pair<const char*, const QString*> campi[]
        = {{"il server SMTP", &s.server}, {"il nome utente SMTP", &s.utente}, {"la password SMTP", &s.password}};
    for (const auto& [nome, valore] : campi)
        if (valore->contains(u'|'))
            return QStringLiteral("Nei parametri di posta ") + QString::fromUtf8(nome)
                + QStringLiteral(" contiene il carattere \"|\", che non è ammesso. Correggere i parametri di posta.");
    return QString();
}

QString ParametriInvio(UtilFunctions& u, const DatiEmail& d, const std::optional<ImpostazioniSmtp>& s)
{
    const ImpostazioniSmtp vuote;
    // Without stored settings, default ones fill the same places, so the number of fields does not
    // change.
    const ImpostazioniSmtp& i = s ? *s : vuote;
    const QString corpo = u.EncodeBase64(d.corpo);
    // The order is fixed, as the fields are told apart only by position. There are 15: the encoded
    // body fills the first two, and the last is empty, so the text ends with "|".
    return QStringList{corpo, corpo, u.EncodeBase64(d.oggetto), d.mittente, d.destinatario, d.cc, d.bcc, i.server, i.porta,
        i.utente, i.password, i.ssl, i.autenticazione, i.modoInvio, QString()}
        .join(u'|');
}

// Only an exact "True" in the first field is success. "False|5|timeout" gives "Errore su invio
// email. Errore 5 timeout". value() returns an empty text for a field that is not there, so a
// short answer still gives a message.
EsitoInvio LeggiEsito(const QString& risposta)
{
    const QStringList campi = risposta.split(u'|');
    if (campi.value(0) == QLatin1String("True"))
        return {true, QString()};
    return {false, QStringLiteral("Errore su invio email. Errore ") + campi.value(1) + u' ' + campi.value(2)};
}

} // namespace fx::email
