#pragma once
// The phone component: one phone connection over the gnokii library (serial link, AT
// driver). Error codes are gnokii's own (0 = success); GetErrorText gives their text.
#include <QString>
#include <cstdint>
#include <memory>

namespace fx::phone {

class GnokiiPhone {
public:
    GnokiiPhone();
    ~GnokiiPhone();
    GnokiiPhone(const GnokiiPhone&) = delete;
    GnokiiPhone& operator=(const GnokiiPhone&) = delete;

    // Loads the configuration file; an empty text loads `_gnokiirc` in the user's home
    // (gnokii's own search paths are not used), with the content it has now.
    std::int32_t Init(const QString& configurazione);
    // Opens the link with the loaded configuration; 0 when the phone answers.
    std::int32_t Connect();
    std::int32_t Disconnect();

    // The phone's identity, read after a successful Connect (empty otherwise).
    QString GetModel() const;
    QString GetManufacturer() const;
    QString GetRevision() const;
    QString GetImei() const;

    // Sends one SMS in the GSM alphabet when the text fits it, otherwise in UCS-2. The text
    // is handed to gnokii as UTF-8 whatever the process locale. The three further values
    // are reserved and must be 0.
    std::int32_t SendSms(const QString& numero, const QString& testo, std::int32_t riservato1 = 0, std::int32_t riservato2 = 0,
        std::int32_t riservato3 = 0);

    static QString GetErrorText(std::int32_t codice);

    // Whether a link is open (between a successful Connect and Disconnect).
    bool connesso() const;

private:
    struct Stato;
    std::unique_ptr<Stato> s_;
};

// The configuration file that Init("") loads: `_gnokiirc` in the user's home.
QString percorsoConfigurazioneGnokii();

} // namespace fx::phone
