#pragma once
// Operators (TOperatori), the login, the identification by password alone and the master
// password, without windows.
#include <QString>
#include <array>

namespace fx::db {
class Connection;
}

namespace fx::frame {

constexpr int kRigheOperatori = 10;

struct RigaOperatore {
    QString nome;
    QString pwdMemorizzata; // the stored one-way form (or a legacy plain value); never shown
};

struct ElencoOperatori {
    std::array<RigaOperatore, kRigheOperatori> righe;
    bool soloProprie = false; // TImpostazioni.OperatoreSoloProprie
};

// Rows of TOperatori in the order of Codice, the n-th row in line n; rows beyond the tenth are not shown.
ElencoOperatori CaricaOperatori(fx::db::Connection& cn);

struct ModificheOperatori {
    std::array<QString, kRigheOperatori> nomi;
    std::array<QString, kRigheOperatori> passwordDigitate; // empty: keep the stored one
    bool soloProprie = false;
};

// Empty when the lines can be saved; otherwise the warning to show. A line with a name
// needs a password, typed now or stored before.
QString ValidaOperatori(const ElencoOperatori& caricati, const ModificheOperatori& modifiche);

// Rewrites the ten lines and OperatoreSoloProprie in one write transaction; the caller validated.
void SalvaOperatori(fx::db::Connection& cn, const ElencoOperatori& caricati, const ModificheOperatori& modifiche);

// The login: the first operator whose name equals the typed one (ignoring case) and whose
// password matches; returns the name as typed, or empty. A matching legacy plain password
// is replaced by its hash.
QString VerificaLogin(fx::db::Connection& cn, const QString& nomeDigitato, const QString& password);

// The first operator in the order of Codice with a name and this password; "-1" when none.
QString OperatoreConPassword(fx::db::Connection& cn, const QString& password);

// The master password of TImpostazioni.PasswordProtezione; an unset one accepts the empty answer.
// A matching legacy plain value is replaced by its hash.
bool VerificaPasswordMaster(fx::db::Connection& cn, const QString& risposta);

// Stores a new master password in its one-way form (empty: no master password).
void ImpostaPasswordMaster(fx::db::Connection& cn, const QString& nuova);

} // namespace fx::frame
