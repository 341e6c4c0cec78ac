#pragma once
// For tests: a temporary home folder (HOME points at it while the object lives, then the
// old value is back), where `_gnokiirc` can be written for a simulated modem.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace fx::phone::testing {

class CasaDiProva {
public:
    CasaDiProva();
    ~CasaDiProva();
    CasaDiProva(const CasaDiProva&) = delete;
    CasaDiProva& operator=(const CasaDiProva&) = delete;

    QString cartella() const { return dir_.path(); }
    QString percorsoGnokiirc() const;
    // Writes `_gnokiirc` for an AT phone on `porta` (serial, 19200 baud, no lock files).
    void scriviGnokiirc(const QString& porta) const;
    void scriviGnokiircTesto(const QByteArray& contenuto) const;
    QByteArray leggiGnokiirc() const;

private:
    QTemporaryDir dir_;
    QByteArray homePrecedente_;
    bool avevaHome_ = false;
};

} // namespace fx::phone::testing
