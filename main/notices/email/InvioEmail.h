#pragma once
// The e-mail from a template without its window: the templates of a recipient kind, the
// placeholder substitution, the checks before sending, the SMTP settings with their
// password opened from the secret store, the parameter string of SendCdoMail and the
// reading of its answer.
#include <QString>
#include <QStringList>
#include <optional>

namespace fx {
class UtilFunctions;
namespace db {
class Connection;
}
namespace os {
class SecretStore;
}
} // namespace fx

namespace fx::email {

// The separator of CampiDatiDinanici's items and the one of key and value.
inline const QString SeparatoreCampi = QStringLiteral("|,| ");
inline const QString SeparatoreValore = QStringLiteral(" = ");

struct ModelloEmail {
    QString mittente, cc, bcc, oggetto, corpo;
};

// NomeModello of every template of that recipient kind, in the order the rows come.
QStringList CaricaModelli(db::Connection& cn, const QString& tipoDestinatario);
// The first template of that kind and name; none when it is gone. Null reads as empty text.
std::optional<ModelloEmail> LeggiModello(db::Connection& cn, const QString& tipoDestinatario, const QString& nomeModello);

// Replaces, in the body and then in the subject, every occurrence of each item's key
// (exact letter case) by its value, item after item, so a value holding a later key has
// that key replaced too. The key is the text before the item's first " = ", the value all
// the rest; an item without " = " or with an empty key is passed over.
void SostituisciSegnaposto(const QString& campiDatiDinanici, QString& oggetto, QString& corpo);

struct ImpostazioniSmtp {
    QString server;
    QString porta;
    QString utente;
    QString password; // opened from its stored form; never shown or logged
    QString ssl; // "True" or "False"
    QString autenticazione;
    QString modoInvio;
};
// The first row of TImpostEmail; none when the table has no row.
std::optional<ImpostazioniSmtp> LeggiImpostazioniSmtp(db::Connection& cn, const os::SecretStore& segreti);

struct DatiEmail {
    QString mittente, destinatario, cc, bcc, oggetto, corpo;
};

// The message of the first check that fails, empty when the texts may go: subject, body,
// recipient, then any address that holds "|", which would shift the fields of the
// parameter string.
QString ControllaEmail(const DatiEmail& d);
// The message when a setting holds "|" (a password is named, never shown); empty otherwise.
QString ControllaImpostazioni(const ImpostazioniSmtp& s);

// The 15 fields of SendCdoMail joined by "|": body twice and subject in Base64, the
// addresses as they stand, the settings (fields 8 to 14 empty without them), no attachments.
QString ParametriInvio(UtilFunctions& u, const DatiEmail& d, const std::optional<ImpostazioniSmtp>& s);

struct EsitoInvio {
    bool inviato = false;
    QString messaggio; // "Errore su invio email. Errore <number> <description>" when not sent
};
EsitoInvio LeggiEsito(const QString& risposta);

} // namespace fx::email
