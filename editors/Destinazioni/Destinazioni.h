#pragma once
// Destinazioni: the delivery destinations of one owner, a principal or a service centre,
// named on the command line ("ID_Committente=5", "ID_CentroAssistenza=3"); one of them
// may be the owner's default.
#include "editors/common/frmEdit.h"
#include "editors/common/frmMain.h"
#include "shared/programma/AvvioSP.h"

#include <optional>

class QLineEdit;

namespace fx::editors {

const Descrizione& descrizioneDestinazioni();

struct Proprietario {
    long long idCommittente = 0;
    long long idCentroAssistenza = 0;
    // The owner's column in TDestinazioni and its ID.
    QString colonna() const;
    long long id() const { return idCommittente ? idCommittente : idCentroAssistenza; }
};
// Exactly one of the two keys (case as written) followed by decimal digits; nullopt else.
std::optional<Proprietario> leggiProprietario(const QString& campo);

class frmMainDestinazioni : public frmMain {
    Q_OBJECT
public:
    frmMainDestinazioni(Proprietario p, const frame::RigaAvvio& riga, QWidget* parent = nullptr);
    QLineEdit* txtAnagrafica;

protected:
    QString condizioneElenco() const override;
    void dopoApertura() override;

private:
    Proprietario p_;
};

class frmEditDestinazione : public frmEdit {
    Q_OBJECT
public:
    frmEditDestinazione(QString strConn, long long chiave, Proprietario p, QWidget* parent = nullptr);

protected:
    Valori valori() const override;
    void inPiu(db::Connection& cn, long long id) override;
    void caricati(const Valori& v) override;

private:
    long long ID_Committente = 0;
    long long ID_CentroAssistenza = 0;
    // A stored record's owner as it was read: written back as it stands.
    Valori proprietarioLetto_;
};

// The start: the owner from field 2, or no window at all.
// The program's list window in the window registry; field 2 names its owner.
void registraDestinazioni();
bool avviaDestinazioni(const frame::RigaAvvio& riga);

} // namespace fx::editors
