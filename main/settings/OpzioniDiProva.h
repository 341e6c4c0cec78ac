/*
 * Seeds a test database from one table of controls and reads it back through the same table. SetUp
 * readies the base fixture, then the key, the picture and the receipt modules, and after that
 * sends each row of the table to memorizza. The descriptor found by CampoDi decides there which
 * store receives the value and whether it is sealed first. A test can then change or save settings
 * and call controllaMemorizzati, which looks up the same descriptors and compares by kind of
 * field.
 */
#pragma once
// Test fixture of the settings: a database at the current schema whose four stores hold a
// distinct value for every control of the settings window (texts with apostrophes,
// backslashes and addresses, secrets sealed, numbers with decimals), an installation folder
// with a logo picture and receipt modules, and the key of the sealed secrets.
#include "main/settings/Opzioni.h"
#include "shared/modFixora.h"
#include "testsupport/SchemaTest.h"

#include "platform/os/SecretStore.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace fx::test {

// A control, the value its store holds and the text or tick the window shows.
struct CasoControllo {
    // The key that CampoDi looks up. It is converted as Latin-1, so it has to stay plain ASCII.
    const char* controllo;
    // Secrets stand here in clear text; memorizza seals them before they reach the store. A check
    // box row holds either a bool or the text "1" or "0".
    Value memorizzato;
    const char* mostrato; // box text; "1"/"0" for a check box
};

// The table is built on the first call and shared by later ones, so the returned reference stays
// valid for the whole run.
inline const std::vector<CasoControllo>& CasiControlli()
{
    static const std::vector<CasoControllo> v = {
        {"chkMostraElencoSchede", false, "0"},
        {"chkMostraAnteprimaStampa", true, "1"},
        {"chkNascondiAppCortesia", true, "1"},
        {"chkNascondiAcconto", false, "0"},
        {"chkNascondiConsegnaPrevista", true, "1"},
        {"chkNoDoppiaCopia", true, "1"},
        {"chkNascondiFirmaRitiro", false, "0"},
        {"chkStampaNomeCommittente", true, "1"},
        {"chkNoteInterneConPassword", true, "1"},
        {"chkisStampaRiparatiConDifetto", true, "1"},
        {"chkInserisciDescrRiparazione", true, "1"},
        {"chkStampaTecnicoRiparatore", false, "0"},
        {"chkAppCortesiaAutomaticoNote", true, "1"},
        {"chkCaricaTuttiDatiSchedaPrec", true, "1"},
        {"chkUploadListinoRicambi", true, "1"},
        {"chkUtilizzaNotePerStampaCQ", true, "1"},
        {"chkTutteDescrMaiusc", true, "1"},
        {"chkEscludiRiconsegnati", true, "1"},
        {"chkStampaCheckOnLine", true, "1"},
        {"chkGestioneOperatori", true, "1"},
        {"chkAuthUserPerAction", true, "1"},
        {"chkSMSUsaInfoBip", true, "1"},
        {"chkClickatell", false, "0"},
        {"chkAttivaRicevutaAccettazione", "1", "1"},
        {"chkAttivaRicevutaRiconsegna", "0", "0"},
        {"chkPSWSAggiornaGiacenza", "1", "1"},
        {"chkSincroOrdiniWeb", "1", "1"},
        {"chkSincroInvioFatture", "0", "0"},
        {"chkSerialeSoloIMEIValido", "1", "1"},
        {"txtInfoSchedaManut", "Garanzia di 12 mesi sull'intervento.\nRicevute in C:\\Ricevute\\", nullptr},
        {"txtIndirizzoTelScheda", "Via dell'Olmo 3\nTel. 02/123456", nullptr},
        {"txtPSWSAddress", "https://shop.example/api?ws_key=1&x='y'", nullptr},
        {"txtScriptDownloadOrdini", "https://web.example/ordini.php?a=1&b=2", nullptr},
        {"txtScriptConfermaDownloadOrdini", "https://web.example/conferma.php", nullptr},
        {"txtScriptInvioRiparazioniFattura", "https://web.example/fatture\\invio.php", nullptr},
        {"txtOnLineWebBaseAddress", "https://stato.example/", nullptr},
        {"txtAvvisoControllaStatoRiparazione", "Segui l'avanzamento su https://stato.example/", nullptr},
        {"txtMittenteInfoBip", "Officina'1", nullptr},
        {"txtUsernameInfoBip", "mario\\ib", nullptr},
        {"txtsmsUserName", "clk'user", nullptr},
        {"txtsmsAPIID", "3456789", nullptr},
        {"txtsmsFromNumber", "+393331234567", nullptr},
        {"txtSiglaDDT", "B", nullptr},
        {"txtMessaggioPredefSMS", "Gentile cliente, l'apparecchio è pronto.", nullptr},
        {"txtDefaultEmailCliente", "Pronto: [Marca] [Modello]\nSaluti", nullptr},
        {"txtDefaultEmailCommittente", "Per il committente: [Seriale] C:\\dir", nullptr},
        {"txtDefaultEmailCentroAss", "Al centro: l'apparecchio [Modello]", nullptr},
        {"txtEtichTestoPredefinito", "Lab d'Angelo", nullptr},
        {"txtMatriceBarCode", "FX00000", nullptr},
        {"txtPSWSKey", "K3y'\\ws", nullptr},
        {"txtPasswordScripts", "p@ss'w\\d", nullptr},
        {"txtPasswordInfoBip", "ib'Segreto", nullptr},
        {"txtsmsPassword", "clk\\Segreto", nullptr},
        {"txtGiorniConsegnaPrevista", 7, "7"},
        {"txtAliqIvaAcquistoPredef", 10, "10"},
        {"txtAliqIvaVenditaPredef", 4, "4"},
        {"txtOnLineIntervalloMinuti", 15, "15"},
        {"txtOnLineUltimiMesi", 6, "6"},
        {"txtDimFontElencoSchede", 8.25, "8,25"},
        {"txtEvidEntrataGG1", 7, "7"},
        {"txtEvidEntrataGG2", 30, "30"},
        {"txtUltNumDDT", 123, "123"},
        {"txtEtichLarghezza", 62, "62"},
        {"txtEtichAltezza", 29, "29"},
        {"txtContatoreBarCode", 41, "41"},
    };
    return v;
}

// What a control of the table shows.
inline QString Mostrato(const CasoControllo& c)
{
    // A null mostrato means that the stored value's own text is shown. An explicit one wins where
    // the two differ: 8.25 is shown as "8,25", with a decimal comma.
    return c.mostrato ? QString::fromUtf8(c.mostrato) : c.memorizzato.toString();
}

inline QString TabellaDi(const settings::Campo& c)
{
    // Any store other than Impostazioni falls to the label table, Config included, so callers must
    // deal with Config before they ask for a table.
    return c.archivio == settings::Archivio::Impostazioni ? QStringLiteral("TImpostazioni") : QStringLiteral("TImpostEtichette");
}

// GoogleTest makes a new instance for each test, so the key folder and the secret store are never
// shared between two tests.
class OpzioniDiProva : public SchemaTest {
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone; without this check
        // the steps below would run on a database that is not ready.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(chiavi_.isValid());
        // The store has to exist before the table is written, because memorizza seals the secrets
        // with it.
        segreti = std::make_unique<os::SecretStore>(chiavi_.filePath(QStringLiteral("fixora.key")));
        cartella = database().install().root();
        ASSERT_TRUE(immagine(cartella + QStringLiteral("/logo.png")));
        // The first two names are the modules chosen in the settings below; the others add a name
        // with dots and an .exe ending and one that covers both receipts.
        for (const char* modulo :
            {"Modulo_Accettazione1", "Modulo_Riconsegna1", "ACCETTAZIONE.Grande.exe", "AccettazioneERiconsegna"})
            database().install().writeFile(QStringLiteral("SP/ModuliStampaRicevute/") + QString::fromLatin1(modulo), "x");
        // An unknown control ends its own memorizza call and marks a fatal failure. The loop goes
        // on to the next row, but GoogleTest then skips the test body.
        for (const CasoControllo& c : CasiControlli()) memorizza(c);
        // These columns have no row in the table and are set directly. The colours are 0x123456
        // and 0x654321, whose unequal bytes make a swapped order visible. The fixture writes
        // logo.png but no manca.gif.
        db().execute(
            QStringLiteral("Update TImpostazioni Set TipoRicevuta = 1, ID_StatoRipPredefinito = 2, ID_StatoPerRiconsegna = 4, "
                           "EvidEntrataColor1 = 1193046, EvidEntrataColor2 = 6636321, FileLogo = 'logo.png', "
                           "FileIntestazioneDDT = 'manca.gif'"));
        db().execute(
            QStringLiteral("Update TImpostEtichette Set OrientamentoCarta = 'Orizzontale', StampantePredef = 'Zebra ZD420'"));
        shared::ScriviSetting(QStringLiteral("ModuloRicevutaAccettazione"), QStringLiteral("Modulo_Accettazione1"), db());
        shared::ScriviSetting(QStringLiteral("ModuloRicevutaRiconsegna"), QStringLiteral("Modulo_Riconsegna1"), db());
    }

    // Writes a picture file; false when it cannot.
    static bool immagine(const QString& percorso, const QColor& colore = Qt::red)
    {
        // 60 by 10 keeps the six-to-one shape advised for the logo. The folder is made before
        // saving, and the file type follows the extension.
        QImage figura(60, 10, QImage::Format_RGB32);
        figura.fill(colore);
        return QDir().mkpath(QFileInfo(percorso).path()) && figura.save(percorso);
    }

    void memorizza(const CasoControllo& c)
    {
        const settings::Campo* campo = settings::CampoDi(QString::fromLatin1(c.controllo));
        ASSERT_NE(campo, nullptr) << c.controllo;
        // Sealing comes before the choice of store, so a secret is written sealed in a table
        // column and in a named setting alike.
        const Value valore
            = campo->genere == settings::Genere::Segreto ? Value(segreti->seal(c.memorizzato.toString())) : c.memorizzato;
        // Named settings are written as text. In the other branch the table and column names are
        // inserted in the statement, while the value is bound, so apostrophes and backslashes need
        // no escaping.
        if (campo->archivio == settings::Archivio::Config)
            shared::ScriviSetting(campo->colonna, valore.toString(), db());
        else
            db().execute(QStringLiteral("Update %1 Set %2 = ?").arg(TabellaDi(*campo), campo->colonna), {valore});
    }

    // The stored value of a control's column or named setting.
    Value memorizzato(const QString& controllo)
    {
        // The control must be a known one, since the descriptor is used without a null check. A
        // secret comes back sealed, as stored.
        const settings::Campo* campo = settings::CampoDi(controllo);
        if (campo->archivio == settings::Archivio::Config)
            return Value(shared::LeggiSetting(campo->colonna, db()));
        return db().scalar(QStringLiteral("Select %2 From %1").arg(TabellaDi(*campo), campo->colonna));
    }

    // Every control's store holds the fixture's value again.
    void controllaMemorizzati()
    {
        for (const CasoControllo& c : CasiControlli()) {
            const QString nome = QString::fromLatin1(c.controllo);
            const settings::Campo* campo = settings::CampoDi(nome);
            const Value v = memorizzato(nome);
            switch (campo->genere) {
            case settings::Genere::Spunta:
                // Compared as truth values, so a tick passes however its column represents it.
                EXPECT_EQ(v.toBool(), c.memorizzato.toBool()) << c.controllo;
                break;
            case settings::Genere::Segreto:
                // Checked before opening, so a secret saved in clear text fails here even if its
                // words are right.
                EXPECT_TRUE(os::SecretStore::isSealed(v.toString())) << c.controllo;
                EXPECT_EQ(segreti->open(v.toString()), c.memorizzato.toString()) << c.controllo;
                break;
            case settings::Genere::Testo:
            case settings::Genere::Interruttore:
                EXPECT_EQ(v.toString(), c.memorizzato.toString()) << c.controllo;
                break;
            default:
                // Numbers are compared as doubles, which lets whole numbers and 8.25 share one
                // branch.
                EXPECT_DOUBLE_EQ(v.toDouble(), c.memorizzato.toDouble()) << c.controllo;
                break;
            }
        }
    }

    std::unique_ptr<os::SecretStore> segreti;
    QString cartella;

private:
    // Holds the key file and is deleted together with the fixture.
    QTemporaryDir chiavi_;
};

} // namespace fx::test
