#pragma once
// Fixtures of the SMS tests: a database at the current schema on each engine, customers,
// cards and queue rows, the installation's secret store in a folder of the test, and a
// phone that records what it is asked to do.
#include "main/notices/sms/CodaSms.h"

#include "platform/os/SecretStore.h"
#include "testsupport/SchemaTest.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace fx::sms::test {

// The phone as the run sees it: codes to answer with, and every call recorded.
class TelefonoDiProva : public CanaleCellulare {
public:
    std::int32_t ApriCellulare() override
    {
        ++aperture;
        return esitoApertura;
    }
    std::int32_t InviaSmsCellulare(const QString& numero, const QString& testo) override
    {
        inviati.push_back({numero, testo});
        if (durante)
            durante(numero);
        return esitiInvio.empty() ? 0 : takeFirst();
    }
    void ChiudiCellulare() override { ++chiusure; }
    bool portaOccupata() const override { return occupata; }
    bool configurato() const override { return impostato; }

    struct Sms {
        QString numero, testo;
    };
    std::vector<Sms> inviati;
    std::vector<std::int32_t> esitiInvio; // one per send, then 0
    std::int32_t esitoApertura = 0;
    int aperture = 0;
    int chiusure = 0;
    bool occupata = false;
    bool impostato = true; // the phone settings saved
    std::function<void(const QString&)> durante; // runs while a message goes out

private:
    std::int32_t takeFirst()
    {
        const std::int32_t e = esitiInvio.front();
        esitiInvio.erase(esitiInvio.begin());
        return e;
    }
};

class DatabaseSms : public fx::test::SchemaTest {
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        ASSERT_TRUE(chiavi_.isValid());
        segreti = std::make_unique<os::SecretStore>(chiavi_.filePath(QStringLiteral("fixora.key")));
    }

    long long cliente(const QString& telefono)
    {
        return db().insertGetId(QStringLiteral("Insert Into TClienti (NomeCognome, NumeroTelefono) Values (?, ?)"),
            {QStringLiteral("CLIENTE"), telefono});
    }
    long long scheda(long long idCliente)
    {
        ++numero_;
        return db().insertGetId(
            QStringLiteral("Insert Into TApparecchi (NumeroScheda, ID_Cliente) Values (?, ?)"), {numero_, idCliente});
    }
    long long accoda(const QString& numero, const QString& testo, long long idScheda = 0, bool inviato = false)
    {
        return db().insertGetId(QStringLiteral("Insert Into TSmsOut (ID_Scheda, Destinatario, Messaggio, Inviato, DataInvioSms) "
                                               "Values (?, ?, ?, ?, #2000-01-01#)"),
            {idScheda, numero, testo, inviato});
    }
    bool inviato(long long id)
    {
        return db().scalar(QStringLiteral("Select Inviato From TSmsOut Where ID = ") + QString::number(id)).toBool();
    }
    QDateTime dataInvio(long long id)
    {
        return db().scalar(QStringLiteral("Select DataInvioSms From TSmsOut Where ID = ") + QString::number(id)).toDateTime();
    }
    // Gateway switches and credentials, the passwords sealed as the settings window stores them.
    void impostaGateway(bool clickatell, bool infoBip)
    {
        db().execute(QStringLiteral("Update TImpostazioni Set InviaSMSClickatell = ?, SMSUsaInfoBip = ?, smsAPIID = '3456', "
                                    "smsUserName = 'negozio', smsPassword = ?, smsFromNumber = 'Fixora', "
                                    "UsernameInfoBip = 'utente', PasswordInfoBip = ?, MittenteInfoBip = 'Negozio'"),
            {clickatell, infoBip, segreti->seal(QStringLiteral("Click&Pw")), segreti->seal(QStringLiteral("Info:Pw"))});
    }

    std::unique_ptr<os::SecretStore> segreti;

private:
    QTemporaryDir chiavi_;
    int numero_ = 0;
};

} // namespace fx::sms::test
