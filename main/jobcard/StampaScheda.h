#pragma once
// The job card's prints without its window: "Stampa" (the job sheet, the small receipt or a
// receipt module started in its place) and the barcode label.
#include "main/cardprints/rptEtichetta.h"
#include "main/jobcard/ProfiloScheda.h"

#include "platform/db/Connection.h"

#include <QString>
#include <functional>
#include <memory>

namespace fx::jobcard {

// Asked when a print goes straight to a printer and none is available; the message names
// the printer. True: the preview instead (printing from it to another printer or a file).
using SenzaStampante = std::function<bool(const QString& messaggio)>;

// What the print command did.
enum class EsitoStampa { SchedaAssistenza, RicevutaMini, Nulla, ModuloAccettazione, ModuloRiconsegna };

// A named switch of TConfig: "1" (any non-zero number, "True") on; "0", "False" and an empty
// or missing value off. Any other text is a TypeMismatch ComError.
bool interruttoreAttivo(const QString& valore);

// The program file of a receipt module: a bare file name that exists in
// SP/ModuliStampaRicevute below the program folder. Anything else (empty, a path, a missing
// file) is a FileNotFound ComError and nothing is started.
QString percorsoModuloRicevuta(const QString& cartellaProgramma, const QString& nomeModulo);

class StampaScheda {
public:
    // strConnessioneDB goes to a receipt module without any password item. The profile says
    // whether receipt modules may print in place of the reports and which job sheet prints.
    StampaScheda(db::Connection& conn, QString strConnessioneDB, QString cartellaProgramma,
        ProfiloScheda profilo = ProfiloScheda::principale())
        : conn_(conn),
          strConn_(std::move(strConnessioneDB)),
          cartella_(std::move(cartellaProgramma)),
          profilo_(std::move(profilo))
    {
    }

    // Prints the saved card `idScheda`: writes the print queue (two copies, one with
    // NoDoppiaCopia), then starts the receipt module the settings switch on for a card taken
    // in (riconsegnato false) or returned, or prints the built-in report TipoRicevuta names
    // (0 the job sheet, 1 the small receipt, other values nothing), in a modal preview
    // when MostraAnteprimaStampa is set, else straight to the printer. Each report is fed
    // from the card itself, never from the queue. Throws on failure (DbError, ComError,
    // report::ReportError); what was done before stays done.
    EsitoStampa stampa(long long idScheda, bool riconsegnato);
    void setSenzaStampante(SenzaStampante chiedi) { senzaStampante_ = std::move(chiedi); }

private:
    db::Connection& conn_;
    QString strConn_;
    QString cartella_;
    ProfiloScheda profilo_;
    SenzaStampante senzaStampante_;
};

// The label settings, the single row of TImpostEtichette.
struct ImpostazioniEtichetta {
    QString stampante; // StampantePredef
    QString orientamento; // OrientamentoCarta: "Orizzontale" (exact case) turns the label
    Value larghezzaMm; // LarghezzaCarta
    Value altezzaMm; // AltezzaCarta
};
ImpostazioniEtichetta leggiImpostazioniEtichetta(db::Connection& conn);

// The label's page in twips: width × 56.7, height × 58.96 per millimetre (the two factors
// in single precision), each rounded to a 16-bit whole number, halves to even; swapped for
// "Orizzontale". A Null size is an InvalidCall ComError, a result beyond 32767 an Overflow.
struct PaginaEtichetta {
    int larghezza = 0;
    int altezza = 0;
};
PaginaEtichetta paginaEtichetta(const ImpostazioniEtichetta& imp);

// What the card's boxes show when the label is printed, saved or not.
struct TestiEtichetta {
    QString codBarre;
    QString dataIngresso;
    QString numScheda;
    QString nomeCliente;
    QString modello;
    QString seriale;
    QString testoLibero;
};

// A fresh label report with its printer, paper (A4 when no size is stored), texts and barcode.
std::unique_ptr<joblist::rptEtichetta> preparaEtichetta(const ImpostazioniEtichetta& imp, const TestiEtichetta& testi);
// cmdStampaEtichetta: straight to the label printer, or a modal preview.
void stampaEtichetta(
    db::Connection& conn, const TestiEtichetta& testi, bool senzaAnteprima, const SenzaStampante& senzaStampante = {});

} // namespace fx::jobcard
