/*
 * Passes the send run's phone calls to the functions of the phone layer, with the same Avvisi for
 * opening, sending and closing; the two checks ask afresh at each call, as no link state is kept
 * here.
 */
#include "main/notices/sms/CanaleGnokii.h"

#include "main/notices/phone/GnokiiPhone.h"
#include "main/notices/phone/modGnokii.h"

#include <QFile>

namespace fx::sms {

std::int32_t CanaleGnokii::ApriCellulare()
{
    return phone::ApriCellulare(avvisi_);
}

std::int32_t CanaleGnokii::InviaSmsCellulare(const QString& numero, const QString& testo)
{
    return phone::InviaSmsCellulare(numero, testo, avvisi_);
}

void CanaleGnokii::ChiudiCellulare()
{
    phone::ChiudiCellulare(avvisi_);
}

bool CanaleGnokii::configurato() const
{
    return QFile::exists(phone::percorsoConfigurazioneGnokii());
}

bool CanaleGnokii::portaOccupata() const
{
    return phone::finestraConfigurazioneAperta();
}

} // namespace fx::sms
