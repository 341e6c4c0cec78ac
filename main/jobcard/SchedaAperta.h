#pragma once
// What a tab of the job card needs of the window that holds it: the connection, the card
// shown, the loading state and the modified flag, the card's data as the boxes show it, and
// the steps that span the tabs (lookups, master-data windows, e-mails, the checklist).
// frmScheda is the one implementation; each tab keeps its own handlers over it.
#include "main/jobcard/CollegamentiScheda.h"
#include "main/jobcard/SchedaCore.h"

#include "main/frame/Contesto.h"
#include "main/frame/Diritti.h"
#include "main/frame/Finestre.h"

#include <QLatin1StringView>
#include <initializer_list>

class QLineEdit;

namespace fx::ui {
class Binding;
}

namespace fx::jobcard {

class modGestioneRicambi;

class SchedaAperta {
public:
    virtual db::Connection& connessione() const = 0;
    virtual frame::Contesto& contesto() const = 0;
    virtual const ProfiloScheda& profilo() const = 0;
    // The card shown; 0 for a card never saved.
    virtual long long idScheda() const = 0;
    // True while the window fills its controls: no reaction then.
    virtual bool inCaricamento() const = 0;
    virtual void setCaricamento(bool caricamento) = 0;
    virtual void SegnaModificato() = 0;
    virtual DatiScheda leggiDati() const = 0;
    // Puts the boxes' texts and tags of d on screen, reactions off.
    virtual void mostraCampi(const DatiScheda& d, std::initializer_list<QLatin1StringView> nomiCampi) = 0;
    // The card's controls by the names of its data.
    virtual ui::Binding& campi() = 0;
    virtual modGestioneRicambi& righeRicambi() = 0;

    // True when the card was saved.
    virtual bool salva() = 0;
    // Every field of the card whose serial is id, for the operator to amend.
    virtual void richiamaTutto(long long id) = 0;
    // A lookup box emptied by its keys: no link.
    virtual void svuotaCollegamento(QLineEdit* box) = 0;
    virtual void ricerca(Ricerca r) = 0;
    // The master-data window of p; false when the program has none.
    virtual bool descrizioni(const frame::ParametriDescrizioni& p) = 0;
    virtual void avviaEditor(frame::Comando programma, const QString& strConn) = 0;
    virtual void ComponiEmail(const QString& tipo) = 0;
    virtual void emailDaModello(const QString& tipo, const QString& primoDestinatario) = 0;
    // The checklist of the device type chosen, when the checklist is on.
    virtual void CaricaTestCQ() = 0;

protected:
    ~SchedaAperta() = default;
};

} // namespace fx::jobcard
