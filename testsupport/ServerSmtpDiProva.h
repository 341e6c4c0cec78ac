#pragma once
// A real SMTP server for the tests, on 127.0.0.1 at a port of its own: aiosmtpd run by
// python3 (smtp_di_prova.py), plain, with STARTTLS or over implicit TLS, with AUTH when a
// user is given. It is started by the constructor and stopped by the destructor.
// The certificates come from the openssl tool, made once per test program: a test
// authority, a server certificate it signed for 127.0.0.1 and localhost, and an unrelated
// authority.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <utility>
#include <vector>

namespace fx::test {

struct CertificatiSmtp {
    QString autorita; // PEM of the test authority
    QString certificato; // the server's certificate, signed by it
    QString chiave; // the server's key
    QString altraAutorita; // an authority that signed nothing the server shows
    bool validi() const { return !autorita.isEmpty(); }
    static const CertificatiSmtp& get();
};

struct ParteRicevuta {
    QString tipo; // "text/plain", "application/pdf", ...
    QString charset;
    QString nomeFile; // empty for a part that is not a file
    QString testo; // the decoded text of a text part
    QByteArray contenuto; // the decoded bytes
};

struct MessaggioRicevuto {
    QByteArray dati; // the message as sent, after the DATA command
    QString mittente; // MAIL FROM
    QStringList destinatari; // every RCPT TO
    // As Python's e-mail parser reads it: header values decoded (RFC 2047), leaf parts.
    std::vector<std::pair<QString, QString>> intestazioni;
    QString tipo; // the top content type
    std::vector<ParteRicevuta> parti;
    QStringList difetti; // what the parser found malformed

    bool ha(const QString& nome) const;
    // The value of the first header of that name (letter case ignored), empty when absent.
    QString intestazione(const QString& nome) const;
    // The first part of that type, or null.
    const ParteRicevuta* parte(const QString& tipo) const;
};

class ServerSmtpDiProva {
public:
    enum class Modo { Plain, StartTls, Tls };
    struct Opzioni {
        Modo modo = Modo::Plain;
        QString utente; // empty: no AUTH
        QString password;
    };
    explicit ServerSmtpDiProva(const Opzioni& opzioni);
    ServerSmtpDiProva() : ServerSmtpDiProva(Opzioni{}) { }
    ~ServerSmtpDiProva();
    ServerSmtpDiProva(const ServerSmtpDiProva&) = delete;
    ServerSmtpDiProva& operator=(const ServerSmtpDiProva&) = delete;

    // 0 when the server could not start (errore() says why).
    int porta() const { return porta_; }
    const QString& errore() const { return errore_; }
    // The messages received so far, in the order of arrival.
    std::vector<MessaggioRicevuto> messaggi() const;

private:
    QTemporaryDir cartella_;
    QProcess processo_;
    int porta_ = 0;
    QString errore_;
};

} // namespace fx::test
