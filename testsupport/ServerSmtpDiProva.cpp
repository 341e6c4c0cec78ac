/*
 * Runs a Python SMTP server as a child process for each object and reads back what it received.
 * The constructor builds the command line, starts the interpreter and waits for a "PORTA <number>"
 * line on its output; a failure is not thrown but left in errore_, with porta_ still 0. Messages
 * do not pass through that pipe: messaggi() reads them from numbered files in cartella_, the
 * directory named on the command line. The TLS modes first need the certificates, which the
 * openssl tool creates once for the whole program.
 */
#include "testsupport/ServerSmtpDiProva.h"

#include "testsupport/BuildPaths.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace fx::test {

namespace {

// Runs one openssl command inside cartella, so the arguments can name files without a path. A tool
// that cannot be started, takes over 30 seconds, crashes or exits with another code than 0 gives
// false.
bool openssl(const QString& cartella, const QStringList& argomenti)
{
    QProcess p;
    p.setWorkingDirectory(cartella);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("openssl"), argomenti);
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Makes a self-signed authority: -x509 has req write a certificate instead of a request, and
// -nodes leaves the key unencrypted, so that no passphrase is asked for. With nome "ca" the
// results are ca.key and ca.pem.
bool autorita(const QString& cartella, const QString& nome, const QString& soggetto)
{
    return openssl(cartella,
        {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
            QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
            QStringLiteral("-keyout"), nome + QStringLiteral(".key"), QStringLiteral("-out"), nome + QStringLiteral(".pem"),
            QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), soggetto, QStringLiteral("-addext"),
            QStringLiteral("basicConstraints=critical,CA:TRUE"), QStringLiteral("-addext"),
            QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")});
}

// The commands depend on each other's files: the last one signs server.csr with ca.pem and ca.key.
// The && chain keeps that order and stops at the first failure, which gives empty paths, so
// validi() is false.
CertificatiSmtp crea(const QTemporaryDir& dir)
{
    const QString c = dir.path();
    QFile est(dir.filePath(QStringLiteral("server.ext")));
    if (!est.open(QIODevice::WriteOnly))
        return {};
    // A client that connects by address compares it with the IP entry, not with a DNS one, so both
    // forms are listed.
    est.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
              "keyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\n");
    // Closing writes the buffered text out before openssl, another process, reads the file.
    est.close();
    const bool ok = autorita(c, QStringLiteral("ca"), QStringLiteral("/CN=Fixora Prova CA"))
        && autorita(c, QStringLiteral("altra"), QStringLiteral("/CN=Fixora Altra CA"))
        && openssl(c,
            {QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                QStringLiteral("server.key"), QStringLiteral("-out"), QStringLiteral("server.csr"), QStringLiteral("-subj"),
                QStringLiteral("/CN=127.0.0.1")})
        && openssl(c,
            {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), QStringLiteral("server.csr"),
                QStringLiteral("-CA"), QStringLiteral("ca.pem"), QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
                QStringLiteral("-CAcreateserial"), QStringLiteral("-out"), QStringLiteral("server.pem"), QStringLiteral("-days"),
                QStringLiteral("2"), QStringLiteral("-extfile"), QStringLiteral("server.ext")});
    if (!ok)
        return {};
    // The order is that of the fields: autorita, certificato, chiave, altraAutorita.
    return {dir.filePath(QStringLiteral("ca.pem")), dir.filePath(QStringLiteral("server.pem")),
        dir.filePath(QStringLiteral("server.key")), dir.filePath(QStringLiteral("altra.pem"))};
}

} // namespace

// Tells a header that is present with an empty value from an absent one; intestazione() returns an
// empty string for both.
bool MessaggioRicevuto::ha(const QString& nome) const
{
    for (const auto& [n, v] : intestazioni)
        if (n.compare(nome, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString MessaggioRicevuto::intestazione(const QString& nome) const
{
    for (const auto& [n, v] : intestazioni)
        if (n.compare(nome, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

// The pointer leads into parti, so it holds only while this message exists and its vector is
// unchanged: keep the result of messaggi() in a variable first. The type is compared exactly,
// letter case included.
const ParteRicevuta* MessaggioRicevuto::parte(const QString& t) const
{
    for (const ParteRicevuta& p : parti)
        if (p.tipo == t)
            return &p;
    return nullptr;
}

const CertificatiSmtp& CertificatiSmtp::get()
{
    // The directory must outlive the paths that point into it, hence static too, and it is built
    // first because crea() writes there. Both are initialised once, so a failed creation is also
    // kept and later calls get the same empty result.
    static QTemporaryDir dir;
    static const CertificatiSmtp certificati = dir.isValid() ? crea(dir) : CertificatiSmtp{};
    return certificati;
}

ServerSmtpDiProva::ServerSmtpDiProva(const Opzioni& opzioni)
{
    QStringList argomenti{
        sourceDir() + QStringLiteral("/testsupport/smtp_di_prova.py"), QStringLiteral("--cartella"), cartella_.path()};
    if (opzioni.modo != Modo::Plain) {
        // Only here are certificates asked for, so Plain works without the openssl tool.
        const CertificatiSmtp& c = CertificatiSmtp::get();
        if (!c.validi()) {
            errore_ = QStringLiteral("certificati di prova non creati (openssl)");
            return;
        }
        argomenti << QStringLiteral("--modo") << (opzioni.modo == Modo::Tls ? QStringLiteral("tls") : QStringLiteral("starttls"))
                  << QStringLiteral("--certificato") << c.certificato << QStringLiteral("--chiave") << c.chiave;
    }
    if (!opzioni.utente.isEmpty())
        argomenti << QStringLiteral("--utente") << opzioni.utente << QStringLiteral("--password") << opzioni.password;
    // The child's error output goes to the test's own, which leaves standard output for the port
    // line.
    processo_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Debian's interpreter, which has python3-aiosmtpd, whatever else is first on the path.
    processo_.start(QStringLiteral("/usr/bin/python3"), argomenti);
    // The line may arrive in pieces, so they are joined up to the newline. The wait also ends
    // after 15 seconds without data or when the process is gone; what was read until then fails
    // the check below.
    QByteArray riga;
    while (!riga.endsWith('\n') && processo_.waitForReadyRead(15000)) riga += processo_.readLine();
    if (!riga.startsWith("PORTA ")) {
        errore_ = QStringLiteral("il server SMTP di prova non è partito: ") + QString::fromUtf8(riga) + processo_.errorString();
        return;
    }
    // Skips the 6 characters of "PORTA ": "PORTA 40123\n" gives 40123.
    porta_ = riga.mid(6).trimmed().toInt();
}

ServerSmtpDiProva::~ServerSmtpDiProva()
{
    if (processo_.state() == QProcess::NotRunning)
        return;
    // The child sees the end of its standard input and has 5 seconds to finish before it is
    // killed. The process is waited for here, while cartella_, which is destroyed after processo_,
    // still exists.
    processo_.closeWriteChannel();
    if (!processo_.waitForFinished(5000)) {
        processo_.kill();
        processo_.waitForFinished(5000);
    }
}

std::vector<MessaggioRicevuto> ServerSmtpDiProva::messaggi() const
{
    std::vector<MessaggioRicevuto> elenco;
    // Counts from 1 and ends at the first number that lacks one of its three files, so a message
    // still being written is left for a later call. Each call reads everything again.
    for (int n = 1;; ++n) {
        QFile dati(cartella_.filePath(QString::number(n) + QStringLiteral(".eml")));
        QFile busta(cartella_.filePath(QString::number(n) + QStringLiteral(".env")));
        QFile analisi(cartella_.filePath(QString::number(n) + QStringLiteral(".json")));
        if (!dati.open(QIODevice::ReadOnly) || !busta.open(QIODevice::ReadOnly) || !analisi.open(QIODevice::ReadOnly))
            break;
        MessaggioRicevuto m;
        m.dati = dati.readAll();
        const QStringList righe = QString::fromUtf8(busta.readAll()).split(u'\n', Qt::SkipEmptyParts);
        if (!righe.isEmpty()) {
            m.mittente = righe.first();
            m.destinatari = righe.mid(1);
        }
        // Unreadable JSON gives an empty object: the message still enters the list, with its raw
        // data but no headers or parts.
        const QJsonObject o = QJsonDocument::fromJson(analisi.readAll()).object();
        for (const QJsonValue& i : o.value(QStringLiteral("intestazioni")).toArray())
            m.intestazioni.emplace_back(i.toArray().at(0).toString(), i.toArray().at(1).toString());
        m.tipo = o.value(QStringLiteral("tipo")).toString();
        for (const QJsonValue& v : o.value(QStringLiteral("parti")).toArray()) {
            const QJsonObject p = v.toObject();
            m.parti.push_back({p.value(QStringLiteral("tipo")).toString(), p.value(QStringLiteral("charset")).toString(),
                p.value(QStringLiteral("nomeFile")).toString(), p.value(QStringLiteral("testo")).toString(),
                QByteArray::fromBase64(p.value(QStringLiteral("base64")).toString().toLatin1())});
        }
        for (const QJsonValue& d : o.value(QStringLiteral("difetti")).toArray()) m.difetti << d.toString();
        elenco.push_back(std::move(m));
    }
    return elenco;
}

} // namespace fx::test
