#pragma once
// For tests: a GSM modem on a pseudo-terminal. It answers the AT commands that gnokii's AT
// driver sends (identity, SMS centre, SMS sending in PDU mode) from its own thread, and
// decodes every SMS-SUBMIT that it receives, so that tests check what went out.
#include <QString>
#include <QStringList>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace fx::phone::testing {

struct IdentitaModem {
    QString imei = QStringLiteral("356938035643809");
    QString modello = QStringLiteral("GSM-3G");
    QString produttore = QStringLiteral("Modem di prova");
    QString revisione = QStringLiteral("R1.07");
    QString centroSms = QStringLiteral("+393359609600");
};

struct SmsRicevuto {
    QString numero; // the destination address, "+" before an international one
    QString testo; // the user data decoded (GSM 7-bit or UCS-2), parts joined
    int dcs = 0; // the data coding scheme octet of the first part
    int parti = 1;
    QString centroSms; // the SMS centre carried in the PDU, empty when none
};

// The SMS-SUBMIT that a PDU (hex text, with its SMS centre field) carries; parti counts
// this PDU alone. Concatenation data, when present, comes back in the last three values.
struct PduDecodificata {
    SmsRicevuto sms;
    bool valida = false;
    int riferimentoConcatenazione = -1;
    int totaleParti = 1;
    int numeroParte = 1;
};
PduDecodificata decodificaSmsSubmit(const QByteArray& esadecimale);

class SimulatedModem {
public:
    enum class Comportamento {
        Normale, // answers everything
        RifiutaInvio, // AT+CMGS is answered with "+CMS ERROR: 500"
        Errore, // every command is answered with "ERROR"
        Muto, // nothing is answered (only for tests that cut the wait short)
    };

    explicit SimulatedModem(IdentitaModem identita = {});
    ~SimulatedModem();
    SimulatedModem(const SimulatedModem&) = delete;
    SimulatedModem& operator=(const SimulatedModem&) = delete;

    // The device path of the pseudo-terminal (/dev/pts/N) to write into `port = `.
    QString porta() const { return porta_; }

    void impostaComportamento(Comportamento c) { comportamento_ = c; }

    // The messages that went out, in order of arrival.
    std::vector<SmsRicevuto> messaggi() const;
    // Every command line received (without its CR), in order.
    QStringList comandi() const;
    // How many command lines came in so far.
    int numeroComandi() const;

private:
    void ciclo();
    void gestisciRiga(const QByteArray& riga);
    void gestisciPdu(const QByteArray& pdu);
    void rispondi(const QByteArray& testo);

    IdentitaModem identita_;
    int master_ = -1;
    int slave_ = -1; // kept open so that the line lives between the program's openings
    QString porta_;
    std::atomic<Comportamento> comportamento_{Comportamento::Normale};
    std::atomic<bool> fine_{false};
    std::thread thread_;

    // Thread state.
    QByteArray buffer_;
    bool attesaPdu_ = false;
    bool eco_ = true; // ATZ and ATE1 switch the echo on, ATE0 off

    mutable std::mutex mutex_;
    QStringList comandi_;
    std::vector<SmsRicevuto> messaggi_;
    std::vector<PduDecodificata> partiInAttesa_;
};

} // namespace fx::phone::testing
