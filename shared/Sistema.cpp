/*
 * Offers small system services, mostly by handing the call to the platform layer. What is added
 * here is the blank for a missing computer name, the event passes around a sleep, and the encoding
 * that builds the mail link.
 */
#include "shared/Sistema.h"

#include "platform/os/Desktop.h"
#include "platform/os/Files.h"
#include "platform/os/System.h"
#include "platform/types/PathText.h"

#include <QCoreApplication>
#include <QUrl>
#include <chrono>
#include <thread>

namespace fx::shared {

QString GetNomeFile(const QString& percorso)
{
    return pathtext::fileName(percorso);
}

QString GetPercorso(const QString& percorso)
{
    return pathtext::folder(percorso);
}

QString GetFileTemporaneo(const QString& prefisso, const QString& estensione)
{
    return os::temporaryName(prefisso, estensione);
}

QString ComputerNameIs()
{
    const QString nome = os::computerName();
    return nome.isEmpty() ? QStringLiteral(" ") : nome;
}

void Attendi(double secondi)
{
    QCoreApplication::processEvents();
    // Zero or a negative time skips the sleep, yet both event passes still run.
    if (secondi > 0)
        std::this_thread::sleep_for(std::chrono::duration<double>(secondi));
    QCoreApplication::processEvents();
}

namespace {

QString codifica(const QString& parte, const QByteArray& lascia = QByteArray())
{
    // Line breaks travel as CR LF, as the mail link's standard asks.
    QString testo = parte;
    // All breaks become LF first, so that an existing CR LF is not doubled: "a\r\nb\nc" turns into
    // "a\nb\nc" and then "a\r\nb\r\nc".
    testo.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    testo.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return QString::fromLatin1(QUrl::toPercentEncoding(testo, lascia));
}

} // namespace

QString ApriEmail(QWidget*, const QString& destinatario, const QString& oggetto, const QString& corpo, const QString&)
{
    // Only the recipient keeps "@" and ",".
    os::openWithDesktop(QStringLiteral("mailto:") + codifica(destinatario, "@,") + QStringLiteral("?subject=") + codifica(oggetto)
        + QStringLiteral("&body=") + codifica(corpo));
    return QString();
}

} // namespace fx::shared
