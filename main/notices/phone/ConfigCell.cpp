/*
 * Keeps the phone settings in the row of TTelefono and in the gnokii configuration file, and uses
 * the file to test the phone or to find its port. Each change to the file takes the same path:
 * leggiOModello gets the bytes, riscrivi applies a list of rules to them in memory, and scrivi
 * stores the result. ProvaCellulare and RicercaPorta::Cerca both write the file before they go to
 * the phone, because the port is read from there. The table and the file are independent here:
 * saving one does not touch the other.
 */
#include "main/notices/phone/ConfigCell.h"

#include "main/notices/phone/GnokiiPhone.h"

#include "components/console/ConsoleCmd.h"
#include "platform/db/Connection.h"
#include "platform/os/Files.h"
#include "platform/os/System.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSerialPort>
#include <algorithm>
#include <stdexcept>

namespace fx::phone {

namespace {

const QString kSelezione = QStringLiteral("Select * From TTelefono");

// The probe answers within its own limit; this one only guards against a probe that hangs.
constexpr int kLimiteSondaMs = 60000;

QString testo(const fx::db::Recordset& rs, const char* colonna)
{
    const Value& v = rs.value(QString::fromLatin1(colonna));
    return v.isMissing() ? QString() : v.toString();
}

struct Riga {
    QByteArray testo;
    QByteArray fine; // "\r\n", "\n", "\r" or empty for a last line without one
};

// Text and line end are kept apart, so joining all the pairs gives back the same bytes. "a\r\nb"
// becomes {"a", "\r\n"} and {"b", ""}; a final line end does not produce an extra empty line, and
// empty content gives no lines.
std::vector<Riga> righe(const QByteArray& contenuto)
{
    std::vector<Riga> r;
    qsizetype i = 0;
    while (i < contenuto.size()) {
        qsizetype j = i;
        while (j < contenuto.size() && contenuto[j] != '\n' && contenuto[j] != '\r') ++j;
        Riga riga{contenuto.mid(i, j - i), {}};
        if (j < contenuto.size()) {
            // The bound on j + 1 lets a "\r" that is the last byte count as a line end of its own.
            const bool crlf = contenuto[j] == '\r' && j + 1 < contenuto.size() && contenuto[j + 1] == '\n';
            riga.fine = crlf ? QByteArray("\r\n") : contenuto.mid(j, 1);
            j += crlf ? 2 : 1;
        }
        r.push_back(riga);
        i = j;
    }
    return r;
}

// The recognised beginning is separate from the key because they differ in detail: "port = " needs
// the blank after the sign, while "model =" also accepts "model =AT".
struct Regola {
    const char* inizio; // the beginning that recognises the line
    const char* chiave; // the line written: chiave + " = " + value
    QString valore;
};

QByteArray riscrivi(const QByteArray& contenuto, const std::vector<Regola>& regole)
{
    std::vector<Riga> r = righe(contenuto);
    // Added lines take the line end of the first line that has one, and "\r\n" when there is none,
    // as in an empty file.
    QByteArray fineTipica = "\r\n";
    for (const Riga& riga : r)
        if (!riga.fine.isEmpty()) {
            fineTipica = riga.fine;
            break;
        }
    std::vector<bool> trovata(regole.size(), false);
    for (Riga& riga : r) {
        // The search goes over all lines, so a key repeated in a later section is rewritten there
        // too. For one line the first matching rule wins.
        for (size_t k = 0; k < regole.size(); ++k) {
            if (riga.testo.startsWith(regole[k].inizio)) {
                riga.testo = QByteArray(regole[k].chiave) + " = " + regole[k].valore.toUtf8();
                trovata[k] = true;
                break;
            }
        }
    }
    // Without this a key added after an unfinished last line would be joined to it. It is done
    // even when no key is missing.
    if (!r.empty() && r.back().fine.isEmpty())
        r.back().fine = fineTipica;

    std::vector<Riga> mancanti;
    for (size_t k = 0; k < regole.size(); ++k)
        if (!trovata[k])
            mancanti.push_back({QByteArray(regole[k].chiave) + " = " + regole[k].valore.toUtf8(), fineTipica});
    if (!mancanti.empty()) {
        auto globale = std::find_if(r.begin(), r.end(), [](const Riga& x) { return x.testo.trimmed() == "[global]"; });
        if (globale == r.end()) {
            // The header goes in front of the missing keys and the whole block before the first
            // line, so the existing lines follow the new section unchanged.
            mancanti.insert(mancanti.begin(), Riga{"[global]", fineTipica});
            r.insert(r.begin(), mancanti.begin(), mancanti.end());
        } else {
            // After the last line of the section that is not blank.
            auto fine = globale + 1;
            while (fine != r.end() && !fine->testo.trimmed().startsWith('[')) ++fine;
            // Steps back over blank lines, so the keys stay above the gap before the next section.
            // With [global], port, a blank line and [logging], fine is at index 3 and dopo ends at
            // 2. The limit keeps it below the [global] line.
            auto dopo = fine;
            while (dopo != globale + 1 && (dopo - 1)->testo.trimmed().isEmpty()) --dopo;
            r.insert(dopo, mancanti.begin(), mancanti.end());
        }
    }

    QByteArray uscita;
    for (const Riga& riga : r) uscita += riga.testo + riga.fine;
    return uscita;
}

// The order matters only for missing keys, which are added in this sequence.
std::vector<Regola> regoleTelefono(const ParametriTelefono& p)
{
    return {{"port = ", "port", p.PortaCom}, {"model =", "model", p.TipoModel}, {"connection =", "connection", p.TipoConnection},
        {"serial_baudrate =", "serial_baudrate", p.SerialBaudRate}, {"smsc_timeout =", "smsc_timeout", p.SmscTimeout}};
}

QByteArray leggiOModello(const QString& percorso)
{
    // Only a missing file is replaced by the template. One that exists but cannot be read is an
    // error, otherwise the user's own lines would be overwritten.
    if (!QFile::exists(percorso))
        return ModelloGnokiirc();
    QString errore;
    const auto contenuto = fx::os::readWholeFile(percorso, &errore);
    if (!contenuto)
        throw std::runtime_error(errore.toStdString());
    return *contenuto;
}

void scrivi(const QString& percorso, const QByteArray& contenuto)
{
    QString errore;
    if (!fx::os::writeFileAtomically(percorso, contenuto, &errore))
        throw std::runtime_error(errore.toStdString());
}

void mostraErroreTelefono(shared::Avvisi& avvisi, std::int32_t codice)
{
    avvisi.avvisa(QString::number(codice) + QLatin1Char(' ') + GnokiiPhone::GetErrorText(codice), shared::Tono::Semplice);
}

} // namespace

ImpostazioniTelefono ImpostazioniPredefinite()
{
    ImpostazioniTelefono v;
    v.telefono = {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("AT"), QStringLiteral("serial"), QStringLiteral("19200"),
        QStringLiteral("10")};
    return v;
}

ImpostazioniTelefono CaricaConfigurazione(fx::db::Connection& cn)
{
    const auto rs = cn.openRecordset(kSelezione);
    if (rs->eof())
        return ImpostazioniPredefinite();
    ImpostazioniTelefono v;
    v.telefono.PortaCom = testo(*rs, "PortaCom");
    v.telefono.TipoModel = testo(*rs, "TipoModel");
    v.telefono.TipoConnection = testo(*rs, "TipoConnection");
    v.telefono.SerialBaudRate = testo(*rs, "SerialBaudRate");
    v.telefono.SmscTimeout = testo(*rs, "SmscTimeout");
    v.NomeOperatoreAbilitato = testo(*rs, "NomeOperatoreAbilitato");
    v.MessaggioPredef = testo(*rs, "MessaggioPredef");
    return v;
}

void SalvaConfigurazione(fx::db::Connection& cn, const ImpostazioniTelefono& valori, bool conTelefono)
{
    const auto rs = cn.openRecordset(kSelezione, fx::db::CursorType::Updatable);
    // A new row and an existing one then share the same assignments, and update() stores either.
    if (rs->eof())
        rs->addNew();
    // When skipped, an existing row keeps its phone columns and a new row gets no values for them
    // from here.
    if (conTelefono) {
        rs->setValue(QStringLiteral("PortaCom"), valori.telefono.PortaCom);
        rs->setValue(QStringLiteral("TipoModel"), valori.telefono.TipoModel);
        rs->setValue(QStringLiteral("TipoConnection"), valori.telefono.TipoConnection);
        rs->setValue(QStringLiteral("SerialBaudRate"), valori.telefono.SerialBaudRate);
        rs->setValue(QStringLiteral("SmscTimeout"), valori.telefono.SmscTimeout);
    }
    rs->setValue(QStringLiteral("NomeOperatoreAbilitato"), valori.NomeOperatoreAbilitato);
    rs->setValue(QStringLiteral("MessaggioPredef"), valori.MessaggioPredef);
    rs->update();
}

QByteArray ModelloGnokiirc()
{
    return "# Collegamento con il cellulare per l'invio degli SMS, scritto da Fixora.\r\n"
           "[global]\r\n"
           "port = /dev/ttyUSB0\r\n"
           "model = AT\r\n"
           "connection = serial\r\n"
           "serial_baudrate = 19200\r\n"
           "smsc_timeout = 10\r\n"
           "use_locking = no\r\n";
}

QByteArray RiscriviConfigurazione(const QByteArray& contenuto, const ParametriTelefono& p)
{
    return riscrivi(contenuto, regoleTelefono(p));
}

QByteArray RiscriviPorta(const QByteArray& contenuto, const QString& porta)
{
    return riscrivi(contenuto, {{"port = ", "port", porta}});
}

void ScriviConfigGnokii(const QString& percorso, const ParametriTelefono& p)
{
    scrivi(percorso, RiscriviConfigurazione(leggiOModello(percorso), p));
}

void ScriviPortaConfigGnokii(const QString& percorso, const QString& porta)
{
    scrivi(percorso, RiscriviPorta(leggiOModello(percorso), porta));
}

std::optional<QString> ProvaCellulare(
    const QString& percorso, const ParametriTelefono& p, shared::Avvisi& avvisi, const std::function<void()>& ridisegna)
{
    // Must come before Init, which reads the port and the model from the file.
    ScriviConfigGnokii(percorso, p);
    if (ridisegna)
        ridisegna();
    GnokiiPhone telefono;
    if (const auto codice = telefono.Init(QString()); codice != 0) {
        mostraErroreTelefono(avvisi, codice);
        return std::nullopt;
    }
    if (const auto codice = telefono.Connect(); codice != 0) {
        mostraErroreTelefono(avvisi, codice);
        return std::nullopt;
    }
    const QString crlf = QStringLiteral("\r\n");
    // The identity is read while the phone is still connected, so the text is complete before
    // Disconnect.
    const QString info = QStringLiteral("Imei: ") + telefono.GetImei() + crlf + QStringLiteral("Modello: ") + telefono.GetModel()
        + crlf + QStringLiteral("Produttore: ") + telefono.GetManufacturer() + crlf + QStringLiteral("Versione: ")
        + telefono.GetRevision() + crlf;
    telefono.Disconnect();
    return info;
}

RicercaPorta::RicercaPorta() = default;
RicercaPorta::~RicercaPorta() = default;

QStringList RicercaPorta::DispositiviSeriali(const QString& cartellaDispositivi)
{
    // Numeric mode puts ttyS2 before ttyS10; a plain comparison of characters would reverse them.
    QCollator ordine;
    ordine.setNumericMode(true);
    QStringList tutti;
    const QDir dir(cartellaDispositivi);
    for (const char* gruppo : {"ttyACM*", "ttyUSB*", "ttyS*"}) {
        // Device nodes are not regular files, and QDir lists them only with the System filter.
        QStringList nomi = dir.entryList({QString::fromLatin1(gruppo)}, QDir::System | QDir::Files | QDir::NoDotAndDotDot);
        // The wildcard also lets through names such as ttyUSBx; only those ending in a number
        // after the prefix are kept.
        static const QRegularExpression numerati(QStringLiteral("^tty(ACM|USB|S)[0-9]+$"));
        nomi.removeIf([](const QString& n) { return !numerati.match(n).hasMatch(); });
        std::sort(nomi.begin(), nomi.end(), ordine);
        for (const QString& n : nomi) tutti << dir.filePath(n);
    }
    return tutti;
}

QStringList RicercaPorta::porteCandidate() const
{
    // A list that was set but is empty means no ports at all. Only when none was set is the
    // machine scanned, anew at each call.
    return candidate_ ? *candidate_ : DispositiviSeriali();
}

QString RicercaPorta::programmaSonda() const
{
    return sonda_.isEmpty() ? fx::os::installationDir() + QStringLiteral("/SP/SondaPorte") : sonda_;
}

QStringList RicercaPorta::CercaPorteCom()
{
    QStringList aperte;
    for (const QString& porta : porteCandidate()) {
        QSerialPort p;
        p.setPortName(porta);
        if (p.open(QIODevice::ReadWrite)) {
            aperte << porta;
            // The port has to be released here, since the probe opens it later.
            p.close();
        }
    }
    return aperte;
}

std::optional<QString> RicercaPorta::Cerca(const QString& percorsoFile, const std::function<void()>& dopoScrittura)
{
    // Cleared before anything else, so porteProvate() does not show an earlier search even when no
    // port opens this time.
    provate_.clear();
    // The ports are collected before the file is touched, so without any the loop does not run and
    // the file stays as it was.
    const QStringList porte = CercaPorteCom();
    if (!console_)
        console_ = fx::makeConsoleCmd();
    const QString sonda = programmaSonda();
    for (const QString& porta : porte) {
        // The probe is started without arguments and learns the port from the file, so this write
        // must precede it. If no probe succeeds, the file keeps the last port tried.
        ScriviPortaConfigGnokii(percorsoFile, porta);
        provate_ << porta;
        if (dopoScrittura)
            dopoScrittura();
        const QString risposta = console_->GetCommandOutputArgs({sonda}, true, false, true, kLimiteSondaMs);
        // Surrounding blanks, line ends and letter case do not matter. Any other output, an empty
        // one included, moves on to the next port.
        if (risposta.trimmed().compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0)
            return porta;
    }
    return std::nullopt;
}

} // namespace fx::phone
