/*
 * Points HOME at a temporary folder for the object's lifetime and reads or writes `_gnokiirc`
 * inside it. HOME belongs to the whole process, so objects that overlap must be destroyed in
 * reverse order of creation, or the wrong value is put back.
 */
#include "main/notices/phone/testing/CasaDiProva.h"

#include <QFile>
#include <stdexcept>

namespace fx::phone::testing {

CasaDiProva::CasaDiProva()
{
    if (!dir_.isValid())
        throw std::runtime_error("cartella temporanea non disponibile");
    // An unset HOME and an empty one both read as an empty QByteArray, so this flag lets the
    // destructor choose between unsetting and restoring.
    avevaHome_ = qEnvironmentVariableIsSet("HOME");
    homePrecedente_ = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(dir_.path()));
}

CasaDiProva::~CasaDiProva()
{
    if (avevaHome_)
        qputenv("HOME", homePrecedente_);
    else
        qunsetenv("HOME");
}

QString CasaDiProva::percorsoGnokiirc() const
{
    return dir_.path() + QStringLiteral("/_gnokiirc");
}

void CasaDiProva::scriviGnokiirc(const QString& porta) const
{
    scriviGnokiircTesto("[global]\r\nport = " + QFile::encodeName(porta)
        + "\r\nmodel = AT\r\nconnection = serial\r\nserial_baudrate = 19200\r\n"
          "smsc_timeout = 10\r\nuse_locking = no\r\n");
}

void CasaDiProva::scriviGnokiircTesto(const QByteArray& contenuto) const
{
    QFile f(percorsoGnokiirc());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(contenuto) != contenuto.size())
        throw std::runtime_error("_gnokiirc non scrivibile");
}

QByteArray CasaDiProva::leggiGnokiirc() const
{
    QFile f(percorsoGnokiirc());
    // A file that cannot be opened reads as empty, just like an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace fx::phone::testing
