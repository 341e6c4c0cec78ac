#pragma once
// The mail settings without windows: the single SMTP row of TImpostEmail and the e-mail
// templates of TModelliEmail by recipient kind and name. The e-mail window of the job card
// reads what is written here (LeggiImpostazioniSmtp, CaricaModelli, LeggiModello of
// main/notices/email). The SMTP password is never read back: the window shows none, an
// empty box keeps the stored one and a typed one is stored sealed.
#include "main/notices/email/InvioEmail.h"
#include "platform/types/Value.h"

#include <QString>
#include <functional>
#include <map>
#include <optional>

namespace fx::db {
class Connection;
}

namespace fx::editors::posta {

// The longest texts the columns take.
inline constexpr int LunghezzaTesto = 255;
inline constexpr int LunghezzaNomeModello = 50;

// What the settings window shows of the row: the numbers as their decimal digits, no
// password.
struct ImpostazioniPosta {
    QString server;
    QString porta;
    bool ssl = false;
    QString utente;
    QString autenticazione;
    QString modoInvio;
    // Column -> value written as it is, in place of the text above: the load gives every
    // column it read, the window gives back those whose box still shows what it loaded (a
    // text or a blob an older release left in a number column is then kept).
    std::map<QString, Value> comeLetti = {};
};

// The first row of TImpostEmail; none when the table has no row.
std::optional<ImpostazioniPosta> LeggiImpostazioni(db::Connection& cn);

// The stored form of a password (the secret store's seal).
using Sigilla = std::function<QString(const QString& password)>;

// Writes the first row in one statement: the columns of comeLetti as they are, the port and
// the two codes as whole numbers (a text that is none throws ComError TypeMismatch before
// anything is written), the
// password sealed when one is given, kept as stored when it is empty. False when the
// table has no row: nothing is written.
bool SalvaImpostazioni(db::Connection& cn, const ImpostazioniPosta& valori, const QString& nuovaPassword, const Sigilla& sigilla);

// The recipient kinds of the option buttons, by index: "Committente", "Cliente",
// "CentroEsterno".
inline constexpr int NumeroDestinatari = 3;
QString TipoDestinatario(int indice);

// A name as the user typed it, made fit to store: its first 50 characters, apostrophes
// turned into backquotes (SqlSafe).
QString NomeModelloDigitato(const QString& risposta);

enum class EsitoNome { Fatto, NomeEsistente };
// The refusal of a name another template of the kind holds (letter case aside).
QString MessaggioNomeEsistente(const QString& nome);

// Adds an empty template of the kind, unless the name is taken.
EsitoNome AggiungiModello(db::Connection& cn, const QString& tipo, const QString& nome);
// Renames the template, unless another template of the kind holds the new name.
EsitoNome RinominaModello(db::Connection& cn, const QString& tipo, const QString& vecchio, const QString& nuovo);
void EliminaModello(db::Connection& cn, const QString& tipo, const QString& nome);
// Writes the five texts into the template in one statement; false when it is gone.
bool SalvaModello(db::Connection& cn, const QString& tipo, const QString& nome, const email::ModelloEmail& m);

} // namespace fx::editors::posta
