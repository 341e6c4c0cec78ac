/*
 * Reads the SMS settings and the queue, and sends the unsent rows through the phone or one of two
 * gateways. The settings decide the channel once per InvioSms; a run then takes a snapshot of the
 * queue and, row by row, yields, claims, sends and marks. Both the run and the single message go
 * through the same private send step, where 0 means success on every channel. Callbacks link the
 * run to its window, and guard objects close the phone and clear the running flag on every way
 * out.
 */
#include "main/notices/sms/CodaSms.h"

#include "platform/db/Connection.h"
#include "platform/os/SecretStore.h"
#include "platform/types/Error.h"
#include "platform/types/ItalianFormat.h"

#include <cmath>
#include <exception>

namespace fx::sms {

namespace {

// The gateway methods answer with these texts; invia turns them into 0 and -1, so its callers test
// gateway and phone alike.
const QString Inviato = QStringLiteral("0");
const QString NonInviato = QStringLiteral("-1");

QString chiave(long long id)
{
    return QString::number(id);
}

// Closes the phone when the run or the single message opened it, on every way out.
class ChiusuraCellulare {
public:
    explicit ChiusuraCellulare(CanaleCellulare& c) : c_(c) { }
    ~ChiusuraCellulare()
    {
        if (aperto)
            c_.ChiudiCellulare();
    }
    // A copy would close the phone a second time.
    ChiusuraCellulare(const ChiusuraCellulare&) = delete;
    ChiusuraCellulare& operator=(const ChiusuraCellulare&) = delete;
    // Set before the opening call, so that a phone whose opening throws is closed as well.
    bool aperto = false;

private:
    CanaleCellulare& c_;
};

void erroreInvio(shared::Avvisi& avvisi)
{
    avvisi.avvisa(QStringLiteral("Errore, invio non effettuato."), shared::Tono::Critico, QStringLiteral("Errore"));
}

} // namespace

CanaleInvio ImpostazioniSms::canale() const
{
    if (SMSUsaInfoBip)
        return CanaleInvio::InfoBip;
    return InviaSMSClickatell ? CanaleInvio::Clickatell : CanaleInvio::Cellulare;
}

ImpostazioniSms ImpostazioniSms::leggi(db::Connection& connessione)
{
    ImpostazioniSms i;
    auto rs = connessione.openRecordset(QStringLiteral("Select * From TImpostazioni"));
    // Without a settings row both switches stay off, which selects the phone.
    if (rs->eof())
        return i;
    auto testo = [&](const char* campo) { return rs->value(QString::fromLatin1(campo)).toString(); };
    i.InviaSMSClickatell = rs->value(QStringLiteral("InviaSMSClickatell")).toBool();
    i.SMSUsaInfoBip = rs->value(QStringLiteral("SMSUsaInfoBip")).toBool();
    i.smsAPIID = testo("smsAPIID");
    i.smsUserName = testo("smsUserName");
    i.smsPassword = testo("smsPassword");
    i.smsFromNumber = testo("smsFromNumber");
    i.UsernameInfoBip = testo("UsernameInfoBip");
    i.PasswordInfoBip = testo("PasswordInfoBip");
    i.MittenteInfoBip = testo("MittenteInfoBip");
    return i;
}

QString SqlCoda()
{
    // LeggiCoda reads these columns by position, 0 to 5, so a change of order here must be made
    // there too.
    return QStringLiteral("Select ID, Destinatario, Messaggio, Inviato, DataInvioSms as [Data Invio], ID_Scheda "
                          "From TSmsOut Order By ID DESC");
}

std::vector<RigaCoda> LeggiCoda(db::Connection& connessione)
{
    std::vector<RigaCoda> righe;
    // Sent rows are included, because the list serves the whole queue; the send run skips them
    // itself.
    for (auto rs = connessione.openRecordset(SqlCoda()); !rs->eof(); rs->moveNext())
        righe.push_back({rs->value(0).toInt(), rs->value(1).toString(), rs->value(2).toString(), rs->value(3).toBool(),
            rs->value(4).toDateTime(), rs->value(5).toInt()});
    return righe;
}

QString DataOraInvio(const QDateTime& quando)
{
    return quando.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString TestoDaInviare(const QString& memorizzato)
{
    QString t = memorizzato;
    // Every backquote is changed, wherever it stands in the text.
    return t.replace(QLatin1Char('`'), QLatin1Char('\''));
}

QString TestoCrediti(const ImpostazioniSms& i, const InternetSms& gateway, const os::SecretStore& segreti)
{
    try {
        switch (i.canale()) {
        case CanaleInvio::InfoBip: {
            // A balance of 47 gives 47 / 7.0 = 6.71, rounded to 7, and the label then shows one
            // less: 6.
            const double n = std::nearbyint(gateway.InfoBipCredito(i.UsernameInfoBip, segreti.open(i.PasswordInfoBip)) / 7.0);
            return QStringLiteral("SMS Disponibili: ") + QString::number(static_cast<long long>(n) - 1);
        }
        case CanaleInvio::Clickatell: {
            // The comma is needed both for the label and for the Italian number parser below.
            // "12.5" becomes "12,5", is read as 12.5, and 12.5 / 1.5 = 8.33 is shown as 8.
            const QString c = gateway.ClickatellCredito(i.smsAPIID, i.smsUserName, segreti.open(i.smsPassword))
                                  .replace(QLatin1Char('.'), QLatin1Char(','));
            const std::optional<double> v = italian::parseNumber(c);
            if (!v)
                return {};
            return QStringLiteral("Crediti: ") + c + QStringLiteral(" (")
                + QString::number(static_cast<long long>(std::nearbyint(*v / 1.5))) + QStringLiteral(" sms circa)");
        }
        case CanaleInvio::Cellulare:
            break;
        }
    } catch (const std::exception&) {
        // No credit to show: the window opens all the same.
    }
    return {};
}

void EliminaSms(db::Connection& connessione, const std::vector<long long>& id)
{
    // An exception at one key leaves the earlier rows deleted and the later ones in place.
    for (long long n : id) connessione.execute(QStringLiteral("Delete From TSmsOut Where ID = ") + chiave(n));
}

// Only the settings are held by value; the other arguments are kept as references and must outlive
// this object. A later change in TImpostazioni is not seen by an existing InvioSms.
InvioSms::InvioSms(db::ConnectionOwner& connessione, ImpostazioniSms impostazioni, const InternetSms& gateway,
    CanaleCellulare& cellulare, const os::SecretStore& segreti, AvvisiInvio& avvisi)
    : connessione_(connessione),
      impostazioni_(std::move(impostazioni)),
      gateway_(gateway),
      cellulare_(cellulare),
      segreti_(segreti),
      avvisi_(avvisi),
      adesso_([] { return QDateTime::currentDateTime(); })
{
}

void InvioSms::cedi(int volte) const
{
    if (eventi_.cedi)
        eventi_.cedi(volte);
}

bool InvioSms::attivo() const
{
    // Without a callback sending counts as switched on.
    return !eventi_.attivo || eventi_.attivo();
}

void InvioSms::disattiva() const
{
    if (eventi_.disattiva)
        eventi_.disattiva();
}

// Only the answer "OK" counts as taken. An exception from the request is not caught here and
// reaches the caller.
QString InvioSms::InviaTramiteClickatell(const QString& numero, const QString& testo) const
{
    const ImpostazioniSms& i = impostazioni_;
    return gateway_.ClickatellInviaSms(i.smsAPIID, i.smsUserName, segreti_.open(i.smsPassword), numero, testo, i.smsFromNumber)
            == QLatin1String("OK")
        ? Inviato
        : NonInviato;
}

QString InvioSms::InviaTramiteInfoBip(const QString& numero, const QString& testo) const
{
    const ImpostazioniSms& i = impostazioni_;
    // Text, sender and number are all plain strings in a row, so a swapped pair would still
    // compile.
    return gateway_.InfoBipInviaSms(
               AutorizzazioneInfoBip(i.UsernameInfoBip, segreti_.open(i.PasswordInfoBip)), testo, i.MittenteInfoBip, numero)
            == QLatin1String("OK")
        ? Inviato
        : NonInviato;
}

std::int32_t InvioSms::invia(const QString& numero, const QString& testo)
{
    // Done here, so queued rows and the single message get their apostrophes back on every
    // channel.
    const QString t = TestoDaInviare(testo);
    switch (impostazioni_.canale()) {
    case CanaleInvio::Cellulare:
        return cellulare_.InviaSmsCellulare(numero, t);
    case CanaleInvio::Clickatell:
        return InviaTramiteClickatell(numero, t).toInt();
    case CanaleInvio::InfoBip:
        return InviaTramiteInfoBip(numero, t).toInt();
    }
    // Reached only by a value outside the enumerators, and then counted as a failed send.
    return -1;
}

QString InvioSms::MotivoNonAttivabile() const
{
    if (impostazioni_.canale() != CanaleInvio::Cellulare || cellulare_.configurato())
        return {};
    return QStringLiteral("Il cellulare per l'invio degli SMS non è configurato: salvare le impostazioni in "
                          "\"Configurazione Cellulare per Invio SMS\" e attivare di nuovo l'invio.");
}

// Works on the list read at the start: a row queued during the run waits for the next one, and so
// does a row whose sending failed.
void InvioSms::InviaCodaSms()
{
    // The yields below let other events run, and one of them may call this method again.
    if (invioInCorso_ == 1)
        return;
    const bool perCellulare = impostazioni_.canale() == CanaleInvio::Cellulare;
    // The switch stays on here, so a later round can go ahead once the port is free.
    if (perCellulare && cellulare_.portaOccupata())
        return;
    invioInCorso_ = 1;
    // Declared before the phone guard and therefore destroyed after it: the flag still reads 1
    // while the phone is being closed.
    struct Fine {
        int& segno;
        ~Fine() { segno = 0; }
    } fine{invioInCorso_};

    // The last stage reached, shown if the run breaks off: 1 a failed send, 2 a message out, 3 a
    // row marked. It is not reset for each row, so an exception while sending the row after a
    // marked one shows 3.
    int PassoInvio = -1;
    const std::vector<RigaCoda> righe = LeggiCoda(*connessione_);
    bool daInviare = false;
    // Checked first, so that a queue with nothing to send does not open the phone.
    for (const RigaCoda& r : righe) daInviare = daInviare || !r.inviato;
    if (!daInviare)
        return;

    ChiusuraCellulare cellulare(cellulare_);
    if (perCellulare) {
        cellulare.aperto = true;
        if (cellulare_.ApriCellulare() != 0) {
            // The phone has shown its error; trying again every few seconds would only repeat it.
            cellulare.aperto = false;
            disattiva();
            return;
        }
    }

    try {
        for (const RigaCoda& r : righe) {
            // The yield comes before the check of the switch and before the claim, so a switch
            // turned off meanwhile stops the run with no row half done.
            cedi(4);
            if (!attivo())
                break;
            if (r.inviato)
                continue;
            // The claim re-reads the flag: a row sent meanwhile, or deleted, is passed over.
            if (connessione_->execute(QStringLiteral("Update TSmsOut Set Inviato = True Where ID = ") + chiave(r.id)
                    + QStringLiteral(" And Inviato = False"))
                != 1)
                continue;
            std::int32_t esito = -1;
            try {
                esito = invia(r.destinatario, r.messaggio);
            } catch (...) {
                // Without this the row would stay flagged as sent and no later run would pick it
                // up.
                connessione_->execute(QStringLiteral("Update TSmsOut Set Inviato = False Where ID = ") + chiave(r.id));
                throw;
            }
            if (esito != 0) {
                // Released before the message boxes, so the row is not held while the operator
                // makes up their mind.
                connessione_->execute(QStringLiteral("Update TSmsOut Set Inviato = False Where ID = ") + chiave(r.id));
                erroreInvio(avvisi_);
                if (avvisi_.conferma(QStringLiteral("Fermare l'esecuzione?"), QStringLiteral("Uscire"))) {
                    disattiva();
                    break;
                }
                PassoInvio = 1;
                cedi(1);
                continue;
            }
            PassoInvio = 2;
            const QDateTime quando = adesso_();
            QString errore;
            // The message is already out, so a failure from here on must not reach the outer
            // handler, which would show only a stage number and not name the row.
            try {
                if (connessione_->execute(QStringLiteral("Update TSmsOut Set Inviato = True, DataInvioSms = #")
                        + DataOraInvio(quando) + QStringLiteral("# Where ID = ") + chiave(r.id))
                    != 1)
                    errore = QStringLiteral("il messaggio non è più nella coda");
            } catch (const std::exception& e) {
                errore = errorDescription(e);
            }
            if (!errore.isEmpty()) {
                // The row stays claimed, so it is never sent again.
                avvisi_.avvisa(QStringLiteral("Il messaggio n. ") + chiave(r.id) + QStringLiteral(" per ") + r.destinatario
                        + QStringLiteral(" è stato inviato ma non è stato possibile segnarlo come inviato: ") + errore,
                    shared::Tono::Critico, QStringLiteral("Errore"));
                // Ends this run only; the switch is left as it is.
                break;
            }
            PassoInvio = 3;
            if (eventi_.inviata)
                eventi_.inviata(r, quando);
            cedi(1);
        }
    } catch (const std::exception&) {
        // Errors in claiming, sending or releasing a row end up here, as do those thrown by the
        // callbacks.
        avvisi_.avvisa(QString::number(PassoInvio), shared::Tono::Semplice);
        disattiva();
    }
}

void InvioSms::InvioSingolo()
{
    ChiusuraCellulare cellulare(cellulare_);
    if (impostazioni_.canale() == CanaleInvio::Cellulare) {
        cellulare.aperto = true;
        // Opened before the questions, so the operator types nothing for a phone that does not
        // answer.
        if (cellulare_.ApriCellulare() != 0)
            return;
    }
    const QString numero
        = avvisi_.chiedi(QStringLiteral("Inserisci il Numero di Cellulare"), QStringLiteral("Numero"), QString());
    const QString testo = avvisi_.chiedi(QStringLiteral("Messaggio"), QStringLiteral("Messaggio"), QStringLiteral("Prova sms"));
    // A cancelled box gives an empty text too; the guard closes the phone on this return.
    if (testo.isEmpty())
        return;
    if (invia(numero, testo) != 0)
        erroreInvio(avvisi_);
}

} // namespace fx::sms
