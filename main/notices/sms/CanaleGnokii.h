#pragma once
// The send run's phone: the program's one gnokii connection (modGnokii), busy while the
// phone settings window holds the serial port. Its errors go to the Avvisi it was given.
#include "main/notices/sms/CodaSms.h"

namespace fx::sms {

class CanaleGnokii : public CanaleCellulare {
public:
    explicit CanaleGnokii(shared::Avvisi& avvisi) : avvisi_(avvisi) { }
    std::int32_t ApriCellulare() override;
    std::int32_t InviaSmsCellulare(const QString& numero, const QString& testo) override;
    void ChiudiCellulare() override;
    bool portaOccupata() const override;
    bool configurato() const override;

private:
    shared::Avvisi& avvisi_;
};

} // namespace fx::sms
