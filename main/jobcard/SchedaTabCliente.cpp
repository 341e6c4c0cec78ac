#include "main/jobcard/SchedaTabCliente.h"

#include "main/jobcard/NomiControlli.h"
#include "main/jobcard/SchedaModulo.h"

#include "platform/ui/Form.h"
#include "platform/ui/Kit.h"

#include <QLineEdit>
#include <QPushButton>

namespace fx::jobcard {

// The customer's boxes with the commands that choose or edit the customer below them; the
// hints beside.
SchedaTabCliente::SchedaTabCliente(QWidget* padre) : QWidget(padre)
{
    ui::Form pagina(this, 2);
    ui::Form t = pagina.block();
    ui::Form f = t.group(QStringLiteral("FrameCliente"), QString());
    QWidget* g = f.owner();
    auto campo = [&](QLatin1StringView nome, const QString& etichetta) {
        QLineEdit* e = f.row(etichetta, ui::box(g, nome, 50));
        const bool cellulare = nome == nomi::txtCliente_NumeroTelefono;
        e->setReadOnly(!cellulare);
        sfondo(e, cellulare ? GialloChiaro : VerdeChiaro);
        return e;
    };
    txtCliente_NomeCognome = campo(nomi::txtCliente_NomeCognome, QStringLiteral("Nome del Cliente"));
    txtCliente_Indirizzo = campo(nomi::txtCliente_Indirizzo, QStringLiteral("Indirizzo"));
    txtCliente_Citta = campo(nomi::txtCliente_Citta, QStringLiteral("Città"));
    txtCliente_NumeroTelefono = campo(nomi::txtCliente_NumeroTelefono, QStringLiteral("Cellulare"));
    txtCliente_TelFisso = campo(nomi::txtCliente_TelFisso, QStringLiteral("Fisso"));
    txtCliente_Email = campo(nomi::txtCliente_Email, QStringLiteral("Email"));
    cmdSelezCliente = ui::button(this, QStringLiteral("cmdSelezCliente"), QStringLiteral("Seleziona"));
    cmdInserisciCliente = ui::button(this, QStringLiteral("cmdInserisciCliente"), QStringLiteral("Inserisci"));
    cmdModificaCliente = ui::button(this, QStringLiteral("cmdModificaCliente"), QStringLiteral("Modifica"));
    cmdTogliCliente = ui::button(this, QStringLiteral("cmdTogliCliente"), QStringLiteral("Togli Cliente"));
    cmdGestioneClienti = ui::button(this, QStringLiteral("cmdGestioneClienti"), QStringLiteral("+"));
    cmdGestioneClienti->setToolTip(QStringLiteral("Gestione archivio clienti"));
    cmdEmailCliente = ui::button(this, QStringLiteral("cmdEmailCliente"), QStringLiteral("@"));
    cmdEmailCliente->hide();
    t.rowOf(QString(),
        {cmdSelezCliente, cmdInserisciCliente, cmdModificaCliente, cmdTogliCliente, cmdGestioneClienti, cmdEmailCliente});
    pagina.nextColumn();
    ui::Form suggerimenti = pagina.block();
    suggerimenti.note(QStringLiteral(
        "Puoi caricare i dati del cliente da una precedente scheda, facendo una ricerca con il numero di cellulare "
        "precedentemente inserito."));
    suggerimenti.note(QStringLiteral(
        "Ricorda che se fai lavorazioni per conto terzi allora è meglio inserire il nome del committente (nella "
        "sezione Varie) invece del nome del cliente. Questo non limita il fatto di poterli inserire comunque entrambi."));
}

} // namespace fx::jobcard
