/*
 * Builds the boxes for destination, carrier, start and manner of transport, and fills in the usual
 * texts for three of them. No signals are connected here: frmEdit connects the three buttons,
 * writes the chosen addresses into the boxes and reads them back when it saves.
 */
#include "transport_documents/TabTrasporto.h"

#include "platform/ui/BoxLimit.h"
#include "platform/ui/Form.h"
#include "platform/ui/Kit.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace fx::bolle {

// QPlainTextEdit has no maximum length of its own as QLineEdit does, so the limit is applied
// through ui::setMaxLength.
void limitaTesto(QPlainTextEdit* box, int massimo)
{
    ui::setMaxLength(box, massimo);
}

TabTrasporto::TabTrasporto(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TabTrasporto"));
    // Makes a text area with its length limit. The scroll bar is always on, so the width left for
    // the text does not change as lines are added.
    auto area = [&](const char* nome, int massimo) {
        QPlainTextEdit* t = ui::sized(ui::textArea(this, QString::fromLatin1(nome)), 4);
        t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        limitaTesto(t, massimo);
        return t;
    };
    txtDestinazione = area("txtDestinazione", 1024);
    cmdCercaDestinazione = ui::button(this, QStringLiteral("cmdCercaDestinazione"), QStringLiteral("..."));
    txtTrasportoEseguitoDa = area("txtTrasportoEseguitoDa", 1024);
    cmdCercaVettore = ui::button(this, QStringLiteral("cmdCercaVettore"), QStringLiteral("..."));
    txtDataOraInizio = ui::sized(ui::box(this, QStringLiteral("txtDataOraInizio"), 50), 20);
    cmdInserisciOrario = ui::button(this, QStringLiteral("cmdInserisciOrario"), QStringLiteral("Data e Ora"));
    txtCausaleTrasporto = ui::box(this, QStringLiteral("txtCausaleTrasporto"), 50);
    // This text and those for the goods' appearance and the carriage terms are starting values;
    // frmEdit replaces them when it loads a stored document.
    txtCausaleTrasporto->setText(QStringLiteral("Riparazione"));
    txtAspettoBeni = ui::box(this, QStringLiteral("txtAspettoBeni"), 30);
    txtAspettoBeni->setText(QStringLiteral("Scatola"));
    txtPeso = ui::sized(ui::box(this, QStringLiteral("txtPeso"), 5), 5);
    txtPorto = ui::sized(ui::box(this, QStringLiteral("txtPorto"), 20), 20);
    txtPorto->setText(QStringLiteral("Franco"));
    txtAnnotazioni = area("txtAnnotazioni", 300);

    // Where the goods go and who carries them, beside how they travel.
    ui::Form g(this, 2);
    ui::Form chi = g.block();
    // The lookup of a text area stands at its top, beside its first line.
    const auto inAlto = [](ui::Form& f, QWidget* bottone) {
        // Only nested layouts can hold the button, so plain widget items are skipped. setAlignment
        // does nothing on a layout that lacks the button, which lets every row be tried. It must
        // run after the row is added, because before that no layout contains the button.
        for (int i = 0; i < f.layout()->count(); ++i)
            if (QLayout* riga = f.layout()->itemAt(i)->layout())
                riga->setAlignment(bottone, Qt::AlignTop);
    };
    chi.row(QStringLiteral("Destinazione"), txtDestinazione, {cmdCercaDestinazione});
    inAlto(chi, cmdCercaDestinazione);
    chi.row(QStringLiteral("Trasporto eseguito da"), txtTrasportoEseguitoDa, {cmdCercaVettore});
    inAlto(chi, cmdCercaVettore);
    g.nextColumn();
    ui::Form come = g.block();
    come.row(QStringLiteral("Data e ora di inizio del trasporto"), txtDataOraInizio, {cmdInserisciOrario});
    come.row(QStringLiteral("Causale del Trasporto"), txtCausaleTrasporto);
    come.row(QStringLiteral("Aspetto Beni"), txtAspettoBeni);
    come.row(QStringLiteral("Peso"), txtPeso);
    come.row(QStringLiteral("Porto"), txtPorto);
    come.row(QStringLiteral("Annotazioni"), txtAnnotazioni);
}

} // namespace fx::bolle
