#pragma once
// The general settings of the suite without widgets: the single row of TImpostazioni, the
// single row of TImpostEtichette, the job-list columns of TColonneElenco and the named
// settings of TConfig, loaded into one value object that the settings window shows and
// hands back to be checked and stored.
//
// The save checks every value before it writes anything and then writes the four stores in
// one write transaction, so a refused value or a failure stores nothing. The two counters
// that other programs advance while the window is open (UltNumDDT, ContatoreBarCode) are
// written only when the operator changed them, and only while the stored value is still
// the one the window loaded. Gateway passwords and the web-service secrets are kept sealed
// by the secret store; the master password in the login's one-way form.
#include "platform/db/ConnectionOwner.h"
#include "platform/types/ValoreLetto.h"

#include <QString>
#include <QStringList>
#include <QTime>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace fx::db {
class Connection;
}
namespace fx::os {
class SecretStore;
}
namespace fx::sms {
class InternetSms;
}

namespace fx::settings {

// Where a control's value is stored.
enum class Archivio { Impostazioni, Etichette, Config };

// How a control shows and stores its value.
enum class Genere {
    Spunta, // Boolean column, check box
    Interruttore, // TConfig switch, check box, stored "0" or "1"
    Testo, // text as typed
    Segreto, // text as typed, stored sealed
    Intero32, // whole number (32-bit), box text
    Intero16, // whole number (16-bit), box text
    Aliquota, // whole number (32-bit), box text; a text with decimals is refused, not rounded
    Decimale, // single-precision number, box text
};

struct Campo {
    QString controllo; // objectName of the control
    Archivio archivio;
    QString colonna; // column, or NomeSetting for TConfig
    Genere genere;
    QString etichetta; // the caption a refusal names
};

// Every check box and text box of the window that maps straight onto one stored value.
const std::vector<Campo>& Campi();
const Campo* CampoDi(const QString& controllo);

struct StatoRiparazione {
    long long id = 0;
    QString descrBreve;
    QString stato;
    // "ID - DescrBreve - StatoRiparazione", the item of the default-state list.
    QString voce() const;
};

struct ColonnaElenco {
    long long id = 0;
    QString fieldName;
    QString nameInGrid;
    QString description;
    bool visible = false;
};

// Everything the window shows; the window writes the operator's changes back into it.
struct ValoriOpzioni {
    std::map<QString, bool> spunte; // check boxes of Campi(), by control name
    std::map<QString, QString> testi; // text boxes of Campi(), by control name, as shown

    int tipoRicevuta = 0; // OptionTipoRicevuta index; -1: neither selected
    std::vector<StatoRiparazione> stati;
    QString statoRipPredefinito; // text of the selected item of cboStatoRipPredefinito
    QString idStatoPerRiconsegna = QStringLiteral("0"); // tag of txtID_StatoPerRiconsegna
    QString statoPerRiconsegna; // its text
    std::uint32_t colore1 = 0x80FFFF; // EvidEntrataColor1 (Windows colour number)
    std::uint32_t colore2 = 0x8080FF;
    QString fileLogo; // txtFileImmagine: a bare name or a chosen path
    QString fileIntestazioneDDT;
    QString passwordMaster; // stored form, the tag of txtVecchiaPwd
    std::vector<ColonnaElenco> colonne; // grid order

    bool etichette = false; // TImpostEtichette has a row
    QString orientamento; // "" none selected
    QString stampante; // StampantePredef

    // By control: a value of the settings row or of the label settings as read and the text the
    // load showed for it, which a save writes back while the box still shows that text (an older
    // release's text in a number column); a Null is not kept, it shows empty.
    std::map<QString, ValoreLetto> letti;

    QStringList moduliAccettazione; // files of SP/ModuliStampaRicevute
    QStringList moduliRiconsegna;
    QString moduloAccettazione; // the chosen module names
    QString moduloRiconsegna;
};

// The module lists: every file of the folder whose lower-case name holds the keyword, named
// up to its first ".", in the order the file system lists them.
struct ModuliRicevute {
    QStringList accettazione;
    QStringList riconsegna;
};
ModuliRicevute CaricaModuliRicevute(const QString& cartellaProgramma);

// A picture text as a path: a bare or relative name stands for a file in the program folder.
QString PercorsoImmagine(const QString& cartellaProgramma, const QString& testo);
// True when the file reads as a picture.
bool eImmagine(const QString& percorso);

// The notice the receipts print: composed when the box is ticked, empty otherwise.
QString AvvisoControlloOnLine(bool spuntato, const QString& indirizzoWeb);
// The heading a cleared column name becomes: "Nome_" and the seconds since midnight.
QString NomeColonnaVuota(const QTime& ora);

struct EsitoSalvataggio {
    bool riuscito = false;
    QString messaggio; // the refused value or the failure, when not saved
};

class Opzioni {
public:
    // Each command takes the connection from its owner, which opens it again after a failure;
    // a save keeps the one it began its transaction on.
    Opzioni(db::ConnectionOwner& cn, const os::SecretStore& segreti, QString cartellaProgramma);

    // Reads every setting afresh; writes nothing. Throws on a database failure and when the
    // settings row is missing.
    ValoriOpzioni carica();

    // Empty when every value can be stored; otherwise the refusal naming the wrong value.
    QString valida(const ValoriOpzioni& v) const;

    // Checks, then writes the four stores and copies the chosen pictures in one write
    // transaction. A refusal or a failure stores nothing (a picture copied before a commit
    // that failed stays in the folder, under its own name).
    EsitoSalvataggio salva(const ValoriOpzioni& v);

private:
    void scrivi(db::Connection& cn, const ValoriOpzioni& v);
    // A counter as the window loaded it: the box's text and the value as stored (nullopt for
    // Null), which the save compares whatever its size.
    struct Contatore {
        QString testo;
        std::optional<long long> valore;
    };
    bool contatoreIntatto(const QString& controllo, const QString& testo) const;
    void scriviContatore(db::Connection& cn, const QString& tabella, const QString& colonna, long long id,
        const QString& etichetta, const QString& testo, const Contatore& caricato);
    QString copiaImmagine(const QString& testo) const;

    db::ConnectionOwner& cn_;
    const os::SecretStore& segreti_;
    QString cartella_;
    long long idImpostazioni_ = 0;
    long long idEtichette_ = 0;
    // The counters as loaded.
    Contatore ultNumDDT_;
    Contatore contatoreBarCode_;
    // Sealed values that did not open with this key: kept as stored while the box stays empty.
    std::map<QString, QString> illeggibili_;
};

// The master-password change: checks the old password against the stored form and the
// confirmation, then stores the new one in the login's form and reads it back.
struct EsitoCambioPassword {
    bool cambiata = false;
    QString messaggio;
    QString titolo;
    QString memorizzata; // the stored form now (the old one when not changed)
};
EsitoCambioPassword CambiaPasswordMaster(
    db::Connection& cn, const QString& memorizzata, const QString& vecchia, const QString& nuova, const QString& conferma);

// The credit captions from the gateways' answers. A failed request or a credit that is no
// number throws.
QString CreditiClickatell(const sms::InternetSms& gateway, const QString& apiId, const QString& utente, const QString& password);
QString CreditiInfoBip(const sms::InternetSms& gateway, const QString& utente, const QString& password);

} // namespace fx::settings
