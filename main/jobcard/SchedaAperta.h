#pragma once
// What a tab of the job card needs of the window that holds it: the connection, the card
// shown, the loading state and the modified flag, the card's data as the boxes show it, the
// steps that span the tabs (the save, the card recalled, the checklist) and the windows the
// tabs open (ServiziScheda). frmScheda is the one implementation; each tab keeps its own
// handlers over it.
#include "main/jobcard/CollegamentiScheda.h"
#include "main/jobcard/SchedaCore.h"

#include "main/frame/Contesto.h"
#include "main/frame/Diritti.h"
#include "main/frame/Finestre.h"

#include <QLatin1StringView>
#include <initializer_list>

namespace fx::ui {
class Binding;
}

namespace fx::jobcard {

class modGestioneRicambi;
class ServiziScheda;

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
    // The lookups, master-data windows, editors and e-mails the tabs open.
    virtual ServiziScheda& servizi() = 0;
    // The checklist of the device type chosen, when the checklist is on.
    virtual void CaricaTestCQ() = 0;

protected:
    ~SchedaAperta() = default;
};

} // namespace fx::jobcard
