/*
 * Keeps the phone object of a send run in one process-wide pointer and turns each failing step
 * into a message plus its code. ApriCellulare fills the pointer, InviaSmsCellulare uses it and
 * ChiudiCellulare empties it. A separate counter records how many settings windows are alive.
 */
#include "main/notices/phone/modGnokii.h"

#include "main/notices/phone/GnokiiPhone.h"

#include <gnokii.h>
#include <memory>

namespace fx::phone {

namespace {
std::unique_ptr<GnokiiPhone> g_telefono;
// A count and not a flag, so that when two lifetimes overlap the end of one does not clear the
// mark of the other.
int g_finestreConfigurazione = 0;

void mostraErrore(shared::Avvisi& avvisi, std::int32_t codice)
{
    avvisi.avvisa(QStringLiteral("Errore ") + QString::number(codice) + QLatin1Char(' ') + GnokiiPhone::GetErrorText(codice),
        shared::Tono::Semplice);
}
} // namespace

std::int32_t ApriCellulare(shared::Avvisi& avvisi)
{
    // The assignment destroys an object left from before, ahead of Init and Connect on the new
    // one.
    g_telefono = std::make_unique<GnokiiPhone>();
    const std::int32_t init = g_telefono->Init(QString());
    if (init != 0)
        mostraErrore(avvisi, init);
    const std::int32_t connessione = g_telefono->Connect();
    if (connessione != 0)
        mostraErrore(avvisi, connessione);
    return connessione;
}

std::int32_t InviaSmsCellulare(const QString& numero, const QString& testo, shared::Avvisi& avvisi)
{
    const std::int32_t codice = g_telefono ? g_telefono->SendSms(numero, testo, 0, 0, 0) : GN_ERR_NOTREADY;
    if (codice != 0)
        mostraErrore(avvisi, codice);
    return codice;
}

void ChiudiCellulare(shared::Avvisi& avvisi)
{
    if (!g_telefono)
        return;
    const std::int32_t codice = g_telefono->Disconnect();
    if (codice != 0)
        mostraErrore(avvisi, codice);
    g_telefono.reset();
}

bool cellulareAperto()
{
    return g_telefono != nullptr;
}

bool cellulareInUso()
{
    // After a failed Connect the object is still kept, so the pointer alone does not show that the
    // port is held.
    return g_telefono && g_telefono->connesso();
}

FinestraConfigurazioneAperta::FinestraConfigurazioneAperta()
{
    ++g_finestreConfigurazione;
}

FinestraConfigurazioneAperta::~FinestraConfigurazioneAperta()
{
    --g_finestreConfigurazione;
}

bool finestraConfigurazioneAperta()
{
    return g_finestreConfigurazione > 0;
}

} // namespace fx::phone
