#include "main/notices/sms/CanaleGnokii.h"

#include "main/notices/phone/modGnokii.h"

namespace fx::sms {

std::int32_t CanaleGnokii::ApriCellulare()
{
    return phone::ApriCellulare();
}

std::int32_t CanaleGnokii::InviaSmsCellulare(const QString& numero, const QString& testo)
{
    return phone::InviaSmsCellulare(numero, testo);
}

void CanaleGnokii::ChiudiCellulare()
{
    phone::ChiudiCellulare();
}

bool CanaleGnokii::portaOccupata() const
{
    return phone::finestraConfigurazioneAperta();
}

} // namespace fx::sms
