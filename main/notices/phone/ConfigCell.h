#pragma once
// The phone settings of frmConfigCell without widgets: the row of TTelefono, the rewrite of
// `_gnokiirc`, the test with the phone and the automatic search of its serial port.
#include "shared/Avvisi.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace fx {
class ConsoleCmd;
}
namespace fx::db {
class Connection;
}

namespace fx::phone {

// The five phone parameters, as the boxes hold them.
struct ParametriTelefono {
    QString PortaCom;
    QString TipoModel;
    QString TipoConnection;
    QString SerialBaudRate;
    QString SmscTimeout;
};

struct ImpostazioniTelefono {
    ParametriTelefono telefono;
    QString NomeOperatoreAbilitato;
    QString MessaggioPredef;
};

// What the window shows before the load, and when TTelefono has no row.
ImpostazioniTelefono ImpostazioniPredefinite();

// "Select * From TTelefono": the first row, a Null column as empty text; the defaults
// when the table has no row.
ImpostazioniTelefono CaricaConfigurazione(fx::db::Connection& cn);
// Stores the operator name and the default text, and the five parameters too when
// conTelefono; the row is added when the table has none.
void SalvaConfigurazione(fx::db::Connection& cn, const ImpostazioniTelefono& valori, bool conTelefono);

// `_gnokiirc` ------------------------------------------------------------------------

// The file written when the user's home has none: the [global] section of an AT phone.
QByteArray ModelloGnokiirc();

// Each line that begins (exactly, from its first character) "port = ", "model =",
// "connection =", "serial_baudrate =" or "smsc_timeout =" becomes that key, " = " and the
// parameter; other lines stay as they are, each with its own line end. A key that no line
// has is added at the end of the [global] section (a [global] section is put first when
// there is none), so that the file always carries what was asked.
QByteArray RiscriviConfigurazione(const QByteArray& contenuto, const ParametriTelefono& p);
// The same for the port line alone.
QByteArray RiscriviPorta(const QByteArray& contenuto, const QString& porta);

// The file rewritten in place (created from the template when missing); a file that cannot
// be read or written throws std::runtime_error with the file system's text.
void ScriviConfigGnokii(const QString& percorso, const ParametriTelefono& p);
void ScriviPortaConfigGnokii(const QString& percorso, const QString& porta);

// The test: rewrites the file (the one Init("") reads) from the parameters, connects and reads the
// phone's identity. A failed step reports its code, a blank and its text (a plain message
// with the program's title) to `avvisi`; nullopt then. `ridisegna` runs after the file is
// written, so the window repaints.
std::optional<QString> ProvaCellulare(
    const QString& percorso, const ParametriTelefono& p, shared::Avvisi& avvisi, const std::function<void()>& ridisegna = {});

// The automatic search of the phone's serial port.
class RicercaPorta {
public:
    RicercaPorta();
    ~RicercaPorta();
    RicercaPorta(const RicercaPorta&) = delete;
    RicercaPorta& operator=(const RicercaPorta&) = delete;

    // The serial devices of the machine: /dev/ttyACM*, /dev/ttyUSB*, then /dev/ttyS*,
    // each group in the order of its number.
    static QStringList DispositiviSeriali(const QString& cartellaDispositivi = QStringLiteral("/dev"));

    // The devices tried by CercaPorteCom; the machine's until set.
    void impostaPorteCandidate(const QStringList& porte) { candidate_ = porte; }
    QStringList porteCandidate() const;
    // The probe program; SP/SondaPorte of the installation until set.
    void impostaProgrammaSonda(const QString& percorso) { sonda_ = percorso; }
    QString programmaSonda() const;

    // The candidates that open as serial ports, in order; the port table of the search.
    QStringList CercaPorteCom();

    // Writes each port that opens into the file in turn and runs the probe, which reads the
    // file; the first port whose probe answers "True", or nullopt when none does (a probe
    // that cannot be started counts as a failure). `dopoScrittura` runs after each rewrite.
    std::optional<QString> Cerca(const QString& percorsoFile, const std::function<void()>& dopoScrittura = {});

    // The ports tried by the last search, in order.
    const QStringList& porteProvate() const { return provate_; }

private:
    std::optional<QStringList> candidate_;
    QString sonda_;
    QStringList provate_;
    std::unique_ptr<fx::ConsoleCmd> console_; // created at the first search
};

} // namespace fx::phone
