/*
 * Drives one phone through the gnokii C library: it loads a configuration into a state machine,
 * opens the link, reads the phone's identity and sends SMS. Init has to succeed before Connect,
 * and Connect before the identity getters or SendSms; called too early, these give an empty text
 * or an error code. The state machine and the open flag in Stato are shared by all of them.
 * Results are gnokii codes, which GetErrorText turns into Italian text.
 */
#include "main/notices/phone/GnokiiPhone.h"

#include "platform/os/System.h"

#include <QFile>
#include <cstdlib>
#include <cstring>
#include <gnokii.h>

namespace fx::phone {

QString percorsoConfigurazioneGnokii()
{
    return fx::os::userProfileDir() + QStringLiteral("/_gnokiirc");
}

// sm is null until Init has loaded a configuration. connesso is true only while the link on sm is
// open, so sm must not be freed while it is set.
struct GnokiiPhone::Stato {
    gn_statemachine* sm = nullptr;
    bool connesso = false;
};

GnokiiPhone::GnokiiPhone() : s_(std::make_unique<Stato>()) { }

GnokiiPhone::~GnokiiPhone()
{
    // The close works on the state machine, so it has to come before the free.
    Disconnect();
    if (s_->sm)
        gn_lib_phoneprofile_free(&s_->sm);
}

std::int32_t GnokiiPhone::Init(const QString& configurazione)
{
    // The old link and state machine go first, so the object can take another configuration; if
    // the new load fails, the former link is gone as well.
    Disconnect();
    if (s_->sm)
        gn_lib_phoneprofile_free(&s_->sm);
    const QString percorso = configurazione.isEmpty() ? percorsoConfigurazioneGnokii() : configurazione;
    // gnokii only warns about a file it cannot read and then reads none: tell it here.
    if (!QFile::exists(percorso))
        return GN_ERR_NOCONFIG;
    const QByteArray file = QFile::encodeName(percorso);
    // gnokii keeps the configuration it read in one process-wide list, and looks a section
    // up there before any newer copy: forget the old one so the file as it is now counts.
    gn_lib_library_free();
    gn_statemachine* sm = nullptr;
    const gn_error e = gn_lib_phoneprofile_load_from_file(file.constData(), nullptr, &sm);
    // An error may come with a state machine already allocated: it is released here, and s_
    // receives only one that loaded without error.
    if (e != GN_ERR_NONE) {
        if (sm)
            gn_lib_phoneprofile_free(&sm);
        return e;
    }
    s_->sm = sm;
    return GN_ERR_NONE;
}

// On an open link this returns success without touching the phone. After a failure the
// configuration stays loaded, so Connect can be tried again without a new Init.
std::int32_t GnokiiPhone::Connect()
{
    if (!s_->sm)
        return GN_ERR_NOCONFIG;
    if (s_->connesso)
        return GN_ERR_NONE;
    const gn_error e = gn_lib_phone_open(s_->sm);
    s_->connesso = e == GN_ERR_NONE;
    return e;
}

std::int32_t GnokiiPhone::Disconnect()
{
    if (!s_->connesso)
        return GN_ERR_NONE;
    // Cleared before the close, so the object counts as disconnected whatever gnokii returns, and
    // a second Disconnect does nothing.
    s_->connesso = false;
    return gn_lib_phone_close(s_->sm);
}

bool GnokiiPhone::connesso() const
{
    return s_->connesso;
}

namespace {
QString testoTelefono(const char* t)
{
    return t ? QString::fromUtf8(t).trimmed() : QString();
}
} // namespace

QString GnokiiPhone::GetModel() const
{
    // The flag is tested first, so gnokii is not asked about a null or closed state machine; the
    // other identity getters do the same.
    return s_->connesso ? testoTelefono(gn_lib_get_phone_model(s_->sm)) : QString();
}

QString GnokiiPhone::GetManufacturer() const
{
    return s_->connesso ? testoTelefono(gn_lib_get_phone_manufacturer(s_->sm)) : QString();
}

QString GnokiiPhone::GetRevision() const
{
    return s_->connesso ? testoTelefono(gn_lib_get_phone_revision(s_->sm)) : QString();
}

QString GnokiiPhone::GetImei() const
{
    return s_->connesso ? testoTelefono(gn_lib_get_phone_imei(s_->sm)) : QString();
}

std::int32_t GnokiiPhone::SendSms(const QString& numero, const QString& testo, std::int32_t, std::int32_t, std::int32_t)
{
    if (!s_->connesso)
        return GN_ERR_NOTREADY;

    gn_sms sms;
    // sms is a plain C structure with indeterminate content until this call fills in the defaults
    // for an outgoing message.
    gn_sms_default_submit(&sms);
    const QByteArray num = numero.trimmed().toUtf8();
    // The >= keeps one byte for the terminating zero, which the memcpy copies along with the
    // number.
    if (num.isEmpty() || num.size() >= static_cast<qsizetype>(sizeof(sms.remote.number)))
        return GN_ERR_WRONGDATAFORMAT;
    std::memcpy(sms.remote.number, num.constData(), static_cast<size_t>(num.size()) + 1);
    sms.remote.type = num.startsWith('+') ? GN_GSM_NUMBER_International : GN_GSM_NUMBER_Unknown;

    // The phone's own message centre, as the phone has it set.
    gn_data data;
    gn_data_clear(&data);
    gn_sms_message_center centro;
    std::memset(&centro, 0, sizeof centro);
    centro.id = 1;
    data.message_center = &centro;
    // A failed read does not stop the send: the centre number stays as the defaults left it, and a
    // type of 0 becomes Unknown below.
    if (gn_sm_functions(GN_OP_GetSMSCenter, &data, s_->sm) == GN_ERR_NONE) {
        std::memcpy(sms.smsc.number, centro.smsc.number, sizeof sms.smsc.number);
        sms.smsc.type = centro.smsc.type;
    }
    if (!sms.smsc.type)
        sms.smsc.type = GN_GSM_NUMBER_Unknown;
    data.message_center = nullptr;

    // gnokii converts the text from the encoding it is told, not from the locale's.
    gn_char_set_encoding("UTF-8");
    const QByteArray t = testo.toUtf8();
    // The limit counts UTF-8 bytes, not characters: an è takes two. A text too long for one SMS is
    // not refused here, since gnokii splits it into parts.
    if (t.size() >= static_cast<qsizetype>(sizeof(sms.user_data[0].u.text)))
        return GN_ERR_ENTRYTOOLONG;
    sms.user_data[0].type = GN_SMS_DATA_Text;
    std::memcpy(sms.user_data[0].u.text, t.constData(), static_cast<size_t>(t.size()) + 1);
    sms.user_data[0].length = static_cast<unsigned int>(t.size());
    // One character outside the GSM alphabet, such as a Cyrillic letter, puts the whole message in
    // UCS-2.
    if (!gn_char_def_alphabet(sms.user_data[0].u.text))
        sms.dcs.u.general.alphabet = GN_SMS_DCS_UCS2;
    // Ends the list of user data blocks, which gnokii reads up to this type.
    sms.user_data[1].type = GN_SMS_DATA_None;

    data.sms = &sms;
    const gn_error e = gn_sms_send(&data, s_->sm);
    // gnokii allocates the references while sending and leaves them to the caller, so they are
    // freed whether or not the send succeeded.
    std::free(sms.reference);
    return e;
}

QString GnokiiPhone::GetErrorText(std::int32_t codice)
{
    switch (codice) {
    case GN_ERR_NONE:
        return QStringLiteral("Nessun errore.");
    case GN_ERR_FAILED:
        return QStringLiteral("Comando non riuscito.");
    case GN_ERR_UNKNOWNMODEL:
        return QStringLiteral("Modello di telefono sconosciuto o non supportato.");
    case GN_ERR_NOTIMPLEMENTED:
    case GN_ERR_NOTSUPPORTED:
        return QStringLiteral("Funzione non supportata dal telefono.");
    case GN_ERR_UNKNOWN:
        return QStringLiteral("Errore sconosciuto.");
    case GN_ERR_MEMORYFULL:
        return QStringLiteral("Memoria del telefono piena.");
    case GN_ERR_NOLINK:
        return QStringLiteral("Impossibile stabilire il collegamento con il telefono.");
    case GN_ERR_TIMEOUT:
        return QStringLiteral("Il telefono non ha risposto in tempo.");
    case GN_ERR_NOTREADY:
        return QStringLiteral("Telefono non pronto.");
    case GN_ERR_BUSY:
        return QStringLiteral("Telefono occupato.");
    case GN_ERR_ENTRYTOOLONG:
        return QStringLiteral("Testo troppo lungo.");
    case GN_ERR_WRONGDATAFORMAT:
        return QStringLiteral("Formato dei dati non valido.");
    case GN_ERR_SIMPROBLEM:
        return QStringLiteral("SIM mancante o danneggiata.");
    case GN_ERR_CODEREQUIRED:
        return QStringLiteral("È richiesto il codice PIN o PUK.");
    case GN_ERR_NOTAVAILABLE:
        return QStringLiteral("Informazione non disponibile.");
    case GN_ERR_NOCONFIG:
        return QStringLiteral("File di configurazione non trovato.");
    case GN_ERR_NOPHONE:
        return QStringLiteral("Sezione del telefono non trovata nella configurazione.");
    case GN_ERR_NOMODEL:
        return QStringLiteral("Modello del telefono non indicato nella configurazione.");
    case GN_ERR_NOPORT:
        return QStringLiteral("Porta non indicata nella configurazione.");
    case GN_ERR_NOCONNECTION:
        return QStringLiteral("Tipo di connessione non indicato nella configurazione.");
    case GN_ERR_LOCKED:
        return QStringLiteral("La porta è bloccata da un altro programma.");
    default:
        break;
    }
    // Codes without a case above take gnokii's own message. The range check keeps values such as
    // -7 or 100000 from being cast to gn_error and passed on.
    if (codice > GN_ERR_NONE && codice <= GN_ERR_ASYNC)
        return QString::fromUtf8(gn_error_print(static_cast<gn_error>(codice)));
    return QStringLiteral("Errore sconosciuto.");
}

} // namespace fx::phone
