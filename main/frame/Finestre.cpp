#include "main/frame/Finestre.h"

#include "main/frame/Satelliti.h"

#include <map>

namespace fx::frame {
namespace {

struct Voce {
    std::function<void()> mostra;
    std::function<void()> chiudi;
};

std::map<Finestra, Voce>& registro()
{
    static std::map<Finestra, Voce> r;
    return r;
}

std::function<void(const ParametriDescrizioni&)>& descrizioni()
{
    static std::function<void(const ParametriDescrizioni&)> d;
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

void Finestre::registra(Finestra f, std::function<void()> mostra, std::function<void()> chiudi)
{
    registro()[f] = {std::move(mostra), std::move(chiudi)};
}

void Finestre::registraDescrizioni(std::function<void(const ParametriDescrizioni&)> mostra)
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

bool Finestre::mostraDescrizioni(const ParametriDescrizioni& p)
{
    if (!descrizioni())
        return false;
    descrizioni()(p);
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
    const Satellite s = *SatelliteDelComando(c);
    return avviaProgrammaOAvvisa(PercorsoSatellite(cartellaProgramma, s.programma), CampiAvvio(s, strConn, cartellaProgramma));
}

} // namespace fx::frame
