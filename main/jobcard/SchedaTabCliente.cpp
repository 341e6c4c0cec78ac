#include "main/jobcard/SchedaTabCliente.h"

#include "main/jobcard/NomiControlli.h"
#include "main/jobcard/SchedaModulo.h"

#include "platform/ui/Kit.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace fx::jobcard {

SchedaTabCliente::SchedaTabCliente(QWidget* padre) : QWidget(padre)
{
    auto* t = new QFormLayout(this);
    QFormLayout* f = nullptr;
    QGroupBox* g = cornice(this, t, QStringLiteral("FrameCliente"), QString(), &f);
    auto campo = [&](QLatin1StringView nome, const QString& etichetta) {
        QLineEdit* e = riga(f, etichetta, ui::box(g, nome, 50));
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
    cmdSelezCliente = riga(t, QString(), ui::button(this, QStringLiteral("cmdSelezCliente"), QStringLiteral("Seleziona")));
    cmdInserisciCliente = riga(t, QString(), ui::button(this, QStringLiteral("cmdInserisciCliente"), QStringLiteral("Inserisci")));
    cmdModificaCliente = riga(t, QString(), ui::button(this, QStringLiteral("cmdModificaCliente"), QStringLiteral("Modifica")));
    cmdTogliCliente = riga(t, QString(), ui::button(this, QStringLiteral("cmdTogliCliente"), QStringLiteral("Togli Cliente")));
    cmdGestioneClienti = riga(t, QString(), ui::button(this, QStringLiteral("cmdGestioneClienti"), QStringLiteral("+")));
    cmdGestioneClienti->setToolTip(QStringLiteral("Gestione archivio clienti"));
    cmdEmailCliente = riga(t, QString(), ui::button(this, QStringLiteral("cmdEmailCliente"), QStringLiteral("@")));
    cmdEmailCliente->hide();
    nota(this, t,
         QStringLiteral("Puoi caricare i dati del cliente da una precedente scheda, facendo una ricerca con il numero di cellulare "
                        "precedentemente inserito."));
    nota(this, t,
         QStringLiteral("Ricorda che se fai lavorazioni per conto terzi allora è meglio inserire il nome del committente (nella "
                        "sezione Varie) invece del nome del cliente. Questo non limita il fatto di poterli inserire comunque entrambi."));
}

} // namespace fx::jobcard
