#pragma once
// The job card window "Scheda Apparecchio": one TApparecchi row with its customer, principal,
// service centre, attachments and quality-control results. The card's data, rules and save
// live in SchedaCore; this window shows them and turns the operator's edits into them.
#include "main/jobcard/CollegamentiScheda.h"
#include "main/jobcard/SchedaCore.h"

#include "main/frame/Clienti.h"
#include "main/frame/Contesto.h"
#include "main/frame/Diritti.h"
#include "main/frame/Finestre.h"
#include "main/frame/clsEnhTextBox.h"

#include <QDialog>
#include <array>
#include <map>
#include <memory>

class QLineEdit;
class QPushButton;

namespace fx::jobcard {

class SchedaTabAnnotazioni;
class SchedaTabCliente;
class SchedaTabComunicazioni;
class SchedaTabControlloQualita;
class SchedaTabIngresso;
class SchedaTabRicambi;
class SchedaTabRiparazione;
class SchedaTabVarie;
class SlotAllegato;

class frmScheda : public QDialog {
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
    void SegnaModificato();
    // True when the card was saved.
    bool cmdSalva_Click();
    // Print only after a successful save; the label prints what the boxes show.
    void cmdStampa_Click();
    void cmdStampaEtichetta_Click();
    void cmdChiudi_Click();
    void cmdGenera_Click();
    void cmdCodBarreFromImei_Click();

    // Notices: the quick e-mail, the e-mail from a template, the courtesy-device line in
    // the printed notes and the internal notes behind the master password.
    void cmdEmailCliente_Click();
    void cmdEmailCommittente_Click();
    void cmdEmailCentroAssistenza_Click();
    void cmdEmailDaModelloCliente_Click();
    void cmdEmailDaModelloCommittente_Click();
    void cmdEmailDaModelloCentroEsterno_Click();
    void cmdAppCortesiaNote_Click();
    void cmdScopriNoteInterne_Click();
    // "Avviso SMS al Cliente": the SMS compose window for the saved card.
    void cmdSendSms_Click();

    // Field reactions.
    void cboTipoApparecchio_Click();
    void cboStatoRip_Click();
    void chkAttivaCQ_Click();
    void chkRiconsegnato_Click();
    void chkisFarePreventivo_Click();
    void chkDaFatturare_Click();
    void cmdReinviareInFatturazione_Click();
    void cmdInserisciDataOra_Click();
    void txtSerialNumber_DblClick();
    void txtDataRiparazione_DblClick();
    void txtNumScheda_LostFocus();
    void ControllaScontrino();
    void txtCliente_NumeroTelefono_KeyDown();

    // Linked master data.
    void cmdSelezCliente_Click();
    void cmdInserisciCliente_Click();
    void cmdModificaCliente_Click();
    void cmdGestioneClienti_Click();
    void cmdTogliCliente_Click();
    void cmdSelezCommittente_Click();
    void cmdGestioneCommittenti_Click();
    void cmdCercaCentroAssistenza_Click();
    void cmdGestioneCentriAss_Click();
    void cmdCercaLocazione_Click();
    void cmdGestioneUbicazioni_Click();
    void cmdCercaLavorazione_Click();
    void cmdGestioneLavorazioni_Click();
    void cmdGestioneApparecchi_Click();
    void cmdGestioneMarchi_Click();
    void cmdArchivioRicambi_Click();

    // Runs before each write step of the save (tests make a step fail there).
    void setPassoSalvataggio(std::function<void(Passo)> f) { passoSalvataggio_ = std::move(f); }

    // Spare-part lines, attachments and the spare-part codes list.
    void cmdCercaArticoli_Click();
    void cmdEliminaRiga_Click();
    void FG_BeforeEdit(int row, int col, bool* cancel);
    void FG_AfterEdit(int row, int col);
    void txtListinoPredefinito_LostFocus();
    void cmdSfogliaAttachment_Click(int index);
    void cmdApriAttachment_Click(int index);
    void cmdEliminaAttachment_Click(int index);
    void cmdAggiungiCodiceRicambio_Click();
    void cmdEliminaCodiceRicambio_Click();
    void cmdCopyMemoryRicambio_Click();
    const modGestioneRicambi& ricambi() const { return ricambi_; }

    bool blnModificato = false;
    bool blnCaricamento = false;
    int intStatoCaricato = 0;
    int intStatoPredefinito = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void costruisci();
    // The window's size and place on the screen.
    void dimensiona();
    void collegaComandi();
    void ImpostaScheda();
    void CaricaComboMarche();
    void CaricaComboTipi();
    void CaricaComboStati();
    void SelezionaOperatore(const QString& nome);
    void mostraDati(const DatiScheda& d);
    DatiScheda leggiDati() const;
    void txtCodBarreW_Changed();
    void txtSerialNumberW_Changed();
    void txtSerialNumber2W_Changed();
    void Form_Unload();
    void collegaNotifiche();
    void ComponiEmail(const QString& tipo);
    QString CampiModelloEmail() const;
    void emailDaModello(const QString& tipo, const QString& primoDestinatario);
    void CaricaTestCQ();
    void riempiCQ(const std::vector<RigaCQ>& righe);
    // Puts the boxes' texts and tags of d on screen, reactions off.
    void mostraCampi(const DatiScheda& d, std::initializer_list<QLatin1StringView> campi);
    void richiamaTutto(long long id);
    void ricerca(Ricerca r);
    void cliente(int idCliente);
    void descrizioni(const frame::ParametriDescrizioni& p);
    void avviaEditor(frame::Comando programma, const QString& strConn);
    // A lookup box emptied by its keys: no link.
    void svuotaCollegamento(QLineEdit* box);

    void collegaRicambiEAllegati();
    void InizializzaRicambi();
    void mostraRicambi();
    void mostraCliente(const DatiScheda& d);
    // The device type's and brand's lists on the codes of d.
    void scegliTipoEMarca(const DatiScheda& d);
    modGestioneRicambi::Domande domandeRicambi();

    // The control that a name of the card's data stands for (NomiControlli.h); null for
    // the names that no single control shows.
    QWidget* ctl(const QString& nome) const;
    frame::clsEnhTextBox* wrapper(QLineEdit* box, const QString& tipo, bool obbligo, bool selAll);
    QString operatore() const { return contesto_.NomeOperatoreCorrente; }
    // The opener's own captions of a few controls.
    void testiVista();
    frame::ProfiloClienti profiloClienti() const
    {
        return profilo_.clientiCompleti ? frame::ProfiloClienti::Principale : frame::ProfiloClienti::Vista;
    }

    frame::Contesto& contesto_;
    const ProfiloScheda profilo_;
    SchedaTabIngresso* ingresso_;
    SchedaTabRiparazione* riparazione_;
    SchedaTabRicambi* ricambiTab_;
    SchedaTabVarie* varie_;
    SchedaTabAnnotazioni* annotazioni_;
    SchedaTabCliente* cliente_;
    SchedaTabComunicazioni* comunicazioni_;
    SchedaTabControlloQualita* cq_;
    QPushButton* cmdStampa_;
    QPushButton* cmdSalva_;
    QPushButton* cmdChiudi_;
    std::array<SlotAllegato*, 6> allegati_{};
    std::map<QString, QWidget*> controlli_;
    std::unique_ptr<db::Connection> conn_;
    ImpostazioniScheda imp_;
    DatiScheda dati_;
    QString codBarreIniziale_; // the last accepted barcode, put back when a code is refused
    int intTipoPrecedente_ = -1; // the device type selected before the operator's choice
    QString strUltimoSeriale2; // the second serial last asked about for the print notes
    std::function<void(Passo)> passoSalvataggio_;
    // The card's lines; their changed flag is this window's, cleared at load and by a save.
    modGestioneRicambi ricambi_;
};

// Lets the main window close an open job card (before the database file is copied or
// rebuilt), as its title bar would: nothing is asked.
void RegistraScheda();

} // namespace fx::jobcard
