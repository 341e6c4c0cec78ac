#pragma once
// The job card window "Scheda Apparecchio": one TApparecchi row with its customer, principal,
// service centre, attachments and quality-control results. The card's data, rules and save
// live in SchedaCore; each tab (SchedaTab*) keeps its controls with their handlers; this
// window keeps what spans the tabs: the load, the save, the print and the modified flag.
#include "main/jobcard/PagineScheda.h"
#include "main/jobcard/SchedaAperta.h"
#include "main/jobcard/ServiziScheda.h"
#include "main/jobcard/modGestioneRicambi.h"

#include "platform/db/ConnectionOwner.h"
#include "platform/ui/Binding.h"
#include "shared/programma/clsEnhTextBox.h"

#include <QDialog>
#include <functional>
#include <memory>

class QPushButton;

namespace fx::jobcard {

// The card open in the window: its connection, its settings, its data as loaded or last
// saved, the save's step hook and the spare-part lines.
struct StatoScheda {
    // Opened at the load, closed when the window closes; a use after a failure opens it again.
    mutable db::ConnectionOwner conn;
    ImpostazioniScheda imp;
    DatiScheda dati;
    std::function<void(Passo)> passoSalvataggio;
    // The card's lines; their changed flag is the window's, cleared at load and by a save.
    modGestioneRicambi ricambi;
};

class frmScheda : public QDialog, private SchedaAperta {
    Q_OBJECT
public:
    // The connection, the operator and the rights come from the context; p names the card
    // (0: a new one); the profile says which card it is (the main program's or the opener's).
    frmScheda(frame::Contesto& contesto, const frame::ParametriScheda& p, QWidget* parent = nullptr,
        ProfiloScheda profilo = ProfiloScheda::principale());
    ~frmScheda() override;

    // The card shown: the opener's, or the new card's once saved. Read only.
    long long IDScheda = 0;

    // Room for the longest tab without scrolling, the tab bar and the buttons.
    QSize sizeHint() const override;

    // Opens the connection and shows the card; a failure reaches the opener.
    void Form_Load();
    void SegnaModificato() override;
    // True when the card was saved.
    bool cmdSalva_Click();
    // Print only after a successful save.
    void cmdStampa_Click();
    void cmdChiudi_Click();

    // Runs before each write step of the save (tests make a step fail there).
    void setPassoSalvataggio(std::function<void(Passo)> f) { stato_.passoSalvataggio = std::move(f); }
    const modGestioneRicambi& ricambi() const { return stato_.ricambi; }

    bool blnModificato = false;
    bool blnCaricamento = false;
    int intStatoCaricato = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void costruisci();
    void ImpostaScheda();
    void mostraDati(const DatiScheda& d);
    void Form_Unload();

    // What the tabs need of the card (SchedaAperta).
    db::Connection& connessione() const override;
    frame::Contesto& contesto() const override { return contesto_; }
    const ProfiloScheda& profilo() const override { return profilo_; }
    long long idScheda() const override { return IDScheda; }
    bool inCaricamento() const override { return blnCaricamento; }
    void setCaricamento(bool caricamento) override { blnCaricamento = caricamento; }
    DatiScheda leggiDati() const override;
    void mostraCampi(const DatiScheda& d, std::initializer_list<QLatin1StringView> nomiCampi) override;
    ui::Binding& campi() override { return campi_; }
    modGestioneRicambi& righeRicambi() override { return stato_.ricambi; }
    bool salva() override { return cmdSalva_Click(); }
    void richiamaTutto(long long id) override;
    ServiziScheda& servizi() override { return servizi_; }
    void CaricaTestCQ() override;

    frame::Contesto& contesto_;
    const ProfiloScheda profilo_;
    PagineScheda pagine_;
    QPushButton* cmdStampa_;
    QPushButton* cmdSalva_;
    QPushButton* cmdChiudi_;
    // The card's data names its fields by these controls' names (NomiControlli.h).
    ui::Binding campi_;
    StatoScheda stato_;
    ServiziScheda servizi_;
};

// Lets the main window close an open job card (before the database file is copied or
// rebuilt), as its title bar would: nothing is asked.
void RegistraScheda();

} // namespace fx::jobcard
