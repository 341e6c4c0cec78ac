/*
 * Holds the functions with which other subsystems show and close their windows, and runs them when
 * the main window asks. Registration has to come first: until then the show calls return false and
 * leave it to the caller to tell the user. It also keeps the fixed texts of the code tables and
 * starts the satellite programs with their fields.
 */
#include "main/frame/Finestre.h"

#include "main/frame/Satelliti.h"
#include "platform/types/Error.h"

#include <map>

namespace fx::frame {
namespace {

struct Voce {
    std::function<void()> mostra;
    std::function<void()> chiudi;
};

// Being local to the function, the map is built at the first call, so a registration works however
// early it comes. The three functions below do the same for the single hooks.
std::map<Finestra, Voce>& registro()
{
    static std::map<Finestra, Voce> r;
    return r;
}

std::function<bool(const ParametriDescrizioni&)>& descrizioni()
{
    static std::function<bool(const ParametriDescrizioni&)> d;
    return d;
}

std::function<void(const ParametriScheda&, QWidget*)>& scheda()
{
    static std::function<void(const ParametriScheda&, QWidget*)> s;
    return s;
}

std::function<void(const QString&)>& invioSms()
{
    static std::function<void(const QString&)> s;
    return s;
}

} // namespace

const std::vector<ParametriDescrizioni>& TabelleDescrizioni()
{
    // Each row follows the field order of ParametriDescrizioni: window title, frame title, code
    // column, description column, table.
    static const std::vector<ParametriDescrizioni> tabelle = {
        {QStringLiteral("Gestione Marchi degli apparecchi"), QStringLiteral("Elenco dei marchi inseriti"),
            QStringLiteral("Codice"), QStringLiteral("Marca"), QStringLiteral("TMarche")},
        {QStringLiteral("Gestione Ubicazioni"), QStringLiteral("Elenco Ubicazioni delle Apparecchiature"),
            QStringLiteral("Codice"), QStringLiteral("Ubicazione"), QStringLiteral("TUbicazioni")},
        {QStringLiteral("Gestione Lavorazioni"), QStringLiteral("Elenco Lavorazioni di riparazione"), QStringLiteral("Codice"),
            QStringLiteral("Lavorazione"), QStringLiteral("TLavorazioni")},
    };
    return tabelle;
}

const ParametriDescrizioni& DescrizioniDellaTabella(const QString& tabella)
{
    // The name must match exactly: "TMarche" gives the first row, "tmarche" reaches the throw. The
    // reference returned points into the static list and stays valid.
    for (const ParametriDescrizioni& p : TabelleDescrizioni())
        if (p.pblNomeTabella == tabella)
            return p;
    throw Error(5, QStringLiteral("Finestre"), QStringLiteral("Tabella dei codici sconosciuta: %1").arg(tabella));
}

void Finestre::registra(Finestra f, std::function<void()> mostra, std::function<void()> chiudi)
{
    // A second registration of the same window replaces both functions, so leaving out chiudi the
    // second time drops the earlier one.
    registro()[f] = {std::move(mostra), std::move(chiudi)};
}

void Finestre::registraDescrizioni(std::function<bool(const ParametriDescrizioni&)> mostra)
{
    descrizioni() = std::move(mostra);
}

void Finestre::registraScheda(std::function<void(const ParametriScheda&, QWidget*)> mostra)
{
    scheda() = std::move(mostra);
}

void Finestre::registraInvioSms(std::function<void(const QString&)> mostra)
{
    invioSms() = std::move(mostra);
}

void Finestre::azzera()
{
    registro().clear();
    descrizioni() = {};
    scheda() = {};
    invioSms() = {};
}

bool Finestre::mostra(Finestra f)
{
    const auto it = registro().find(f);
    // An entry whose mostra is empty counts as not registered, since calling an empty
    // std::function throws.
    if (it == registro().end() || !it->second.mostra)
        return false;
    it->second.mostra();
    return true;
}

void Finestre::chiudi(Finestra f)
{
    const auto it = registro().find(f);
    if (it != registro().end() && it->second.chiudi)
        it->second.chiudi();
}

bool Finestre::mostraDescrizioni(const ParametriDescrizioni& p, bool* caricata)
{
    if (!descrizioni())
        return false;
    // Two results are kept apart: the return value says that a window was registered, caricata how
    // its list ended. With no window registered, caricata is left untouched.
    const bool c = descrizioni()(p);
    if (caricata)
        *caricata = c;
    return true;
}

bool Finestre::mostraScheda(const ParametriScheda& p, QWidget* padre)
{
    if (!scheda())
        return false;
    scheda()(p, padre);
    return true;
}

bool Finestre::mostraInvioSms(const QString& strIDSchede)
{
    if (!invioSms())
        return false;
    invioSms()(strIDSchede);
    return true;
}

bool Finestre::avviaSatellite(Comando c, const QString& strConn, const QString& cartellaProgramma)
{
    // The result is dereferenced at once, so the caller must pass a command that has a satellite.
    const Satellite s = *SatelliteDelComando(c);
    return avviaProgrammaOAvvisa(PercorsoSatellite(cartellaProgramma, s.programma), CampiAvvio(s, strConn, cartellaProgramma));
}

} // namespace fx::frame
