#include "transport_documents/TabTrasporto.h"

#include "platform/ui/Kit.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace fx::bolle {

void limitaTesto(QPlainTextEdit* box, int massimo)
{
    QObject::connect(box, &QPlainTextEdit::textChanged, box, [box, massimo] {
        const QString t = box->toPlainText();
        if (t.size() > massimo) {
            box->setPlainText(t.left(massimo));
            box->moveCursor(QTextCursor::End);
        }
    });
}

TabTrasporto::TabTrasporto(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TabTrasporto"));
    auto* g = new QGridLayout(this);
    auto area = [&](const char* nome, int massimo) {
        QPlainTextEdit* t = ui::textArea(this, QString::fromLatin1(nome));
        t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        limitaTesto(t, massimo);
        return t;
    };
    auto etichetta = [&](const QString& testo, int riga) { g->addWidget(new QLabel(testo, this), riga, 0); };
    txtDestinazione = area("txtDestinazione", 1024);
    cmdCercaDestinazione = ui::button(this, QStringLiteral("cmdCercaDestinazione"), QStringLiteral("..."));
    txtTrasportoEseguitoDa = area("txtTrasportoEseguitoDa", 1024);
    cmdCercaVettore = ui::button(this, QStringLiteral("cmdCercaVettore"), QStringLiteral("..."));
    txtDataOraInizio = ui::box(this, QStringLiteral("txtDataOraInizio"), 50);
    cmdInserisciOrario = ui::button(this, QStringLiteral("cmdInserisciOrario"), QStringLiteral("Data e Ora"));
    txtCausaleTrasporto = ui::box(this, QStringLiteral("txtCausaleTrasporto"), 50);
    txtCausaleTrasporto->setText(QStringLiteral("Riparazione"));
    txtAspettoBeni = ui::box(this, QStringLiteral("txtAspettoBeni"), 30);
    txtAspettoBeni->setText(QStringLiteral("Scatola"));
    txtPeso = ui::box(this, QStringLiteral("txtPeso"), 5);
    txtPorto = ui::box(this, QStringLiteral("txtPorto"), 20);
    txtPorto->setText(QStringLiteral("Franco"));
    txtAnnotazioni = area("txtAnnotazioni", 300);

    etichetta(QStringLiteral("Destinazione"), 0);
    g->addWidget(txtDestinazione, 0, 1);
    g->addWidget(cmdCercaDestinazione, 0, 2, Qt::AlignTop);
    etichetta(QStringLiteral("Trasporto eseguito da"), 1);
    g->addWidget(txtTrasportoEseguitoDa, 1, 1);
    g->addWidget(cmdCercaVettore, 1, 2, Qt::AlignTop);
    etichetta(QStringLiteral("Data e ora di inizio del trasporto"), 2);
    g->addWidget(txtDataOraInizio, 2, 1);
    g->addWidget(cmdInserisciOrario, 2, 2);
    etichetta(QStringLiteral("Causale del Trasporto"), 3);
    g->addWidget(txtCausaleTrasporto, 3, 1);
    etichetta(QStringLiteral("Aspetto Beni"), 4);
    g->addWidget(txtAspettoBeni, 4, 1);
    etichetta(QStringLiteral("Peso"), 5);
    g->addWidget(txtPeso, 5, 1);
    etichetta(QStringLiteral("Porto"), 6);
    g->addWidget(txtPorto, 6, 1);
    etichetta(QStringLiteral("Annotazioni"), 7);
    g->addWidget(txtAnnotazioni, 7, 1);
}

} // namespace fx::bolle
