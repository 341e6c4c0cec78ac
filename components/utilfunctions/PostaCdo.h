#pragma once
// The e-mail sender behind SendCdoMail: one message built from the 15-field parameter
// string (HTML and text bodies, subject, From, To, CC, BCC, attachments) and sent over
// SMTP through libcurl, or written as an .eml file into the pickup folder.
//
// Over the network the server's certificate is always verified: implicit TLS when the SSL
// field is True, otherwise STARTTLS whenever the server offers it. Header values never
// carry CR or LF, the subject and non-ASCII names are encoded (RFC 2047), and the BCC
// recipients go only into the envelope. The password is handed to libcurl and to nothing
// else: no answer, message or log carries it.
#include <QString>

namespace fx::util {

struct OpzioniPosta {
    QString certificatiCa; // PEM file of trusted authorities; empty: the system's
    QString cartellaPrelievo; // folder of sending mode 1; empty: none configured
    long timeoutConnessioneMs = 30000; // connection, TLS and the server's greeting
    long timeoutRispostaS = 60; // each later answer of the server
};

// Keys of the settings store that configure the sender on this workstation.
inline const QString ChiaveCartellaPrelievo = QStringLiteral("Posta/CartellaPrelievo");
inline const QString ChiaveCertificatiCa = QStringLiteral("Posta/CertificatiCA");
// The options SendCdoMail uses, read from the settings store.
OpzioniPosta opzioniPostaInstallazione();

// "True|0| " when the message went, "False|<number>|<description>" when the send step
// failed. A parameter string that cannot be read (fewer than 15 fields, a Base64 field of
// a bad length, a number or truth value that is not one, an attachment that cannot be
// read) fails the call with fx::ComError before anything is sent.
QString InviaEmailCdo(const QString& strParams, const OpzioniPosta& opzioni);

// Numbers of the send step's failures (the message component's own).
namespace errori_posta {
constexpr int DestinatariMancanti = int(0x8004020CU);
constexpr int MittenteMancante = int(0x8004020DU);
constexpr int MittenteRifiutato = int(0x8004020EU);
constexpr int DestinatariRifiutati = int(0x8004020FU);
constexpr int InvioNonRiuscito = int(0x80040211U);
constexpr int ConnessioneNonRiuscita = int(0x80040213U);
constexpr int AccessoRifiutato = int(0x80040217U);
constexpr int ServerMancante = int(0x80040219U);
constexpr int ModoInvioNonValido = int(0x80040220U);
constexpr int CartellaPrelievo = int(0x80040222U);
} // namespace errori_posta

} // namespace fx::util
