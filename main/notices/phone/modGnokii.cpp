#include "main/notices/phone/modGnokii.h"

#include "platform/ui/Dialogs.h"
#include "main/notices/phone/GnokiiPhone.h"

#include <gnokii.h>
#include <memory>

namespace fx::phone {

namespace {
std::unique_ptr<GnokiiPhone> g_telefono;
int g_finestreConfigurazione = 0;

void mostraErrore(std::int32_t codice)
{
    fx::ui::MsgBox(QStringLiteral("Errore ") + QString::number(codice) + QLatin1Char(' ') +
                       GnokiiPhone::GetErrorText(codice),
                   fx::ui::OkOnly);
}
} // namespace

std::int32_t ApriCellulare()
{
    g_telefono = std::make_unique<GnokiiPhone>();
    const std::int32_t init = g_telefono->Init(QString());
    if (init != 0) mostraErrore(init);
    const std::int32_t connessione = g_telefono->Connect();
    if (connessione != 0) mostraErrore(connessione);
    return connessione;
}

std::int32_t InviaSmsCellulare(const QString& numero, const QString& testo)
{
    const std::int32_t codice = g_telefono ? g_telefono->SendSms(numero, testo, 0, 0, 0) : GN_ERR_NOTREADY;
    if (codice != 0) mostraErrore(codice);
    return codice;
}

void ChiudiCellulare()
{
    if (!g_telefono) return;
    const std::int32_t codice = g_telefono->Disconnect();
    if (codice != 0) mostraErrore(codice);
    g_telefono.reset();
}

bool cellulareAperto()
{
    return g_telefono != nullptr;
}

bool cellulareInUso()
{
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
