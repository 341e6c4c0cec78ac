/*
 * Shows and edits the delivery destinations of a single owner, either a principal or a service
 * centre. avviaDestinazioni registers the list window and opens it; the registered factory parses
 * the owner from field 2 and gives it to the list, which passes it on to the record windows it
 * creates. The owner limits the rows of the list, is written into new records and bounds the rows
 * among which one default is kept. An ID of 0 means that the owner is not of that kind.
 */
#include "editors/Destinazioni/Destinazioni.h"

#include "platform/db/Connection.h"
#include "platform/ui/Form.h"
#include "platform/ui/Kit.h"
#include "shared/SqlLiterals.h"
#include "shared/TitoliFinestre.h"
#include "shared/programma/RegistroFinestre.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace fx::editors {

const Descrizione& descrizioneDestinazioni()
{
    static const Descrizione descrizione = [] {
        Descrizione d;
        d.programma = QStringLiteral("Destinazioni");
        d.tabella = QStringLiteral("TDestinazioni");
        d.colonnaNome = QStringLiteral("Nome");
        d.selezione = QStringLiteral("Select ID, Predefinita as Predef, Nome, Indirizzo, Citta, Cap, Prov From TDestinazioni ");
        d.ordine = QStringLiteral(" Order By Nome");
        d.titoloElenco = shared::titoloFinestra(shared::Programma::Destinazioni);
        d.larghezzaElenco = 9750;
        d.altezzaElenco = 6495;
        d.titoloCornice = QStringLiteral("Elenco destinazioni");
        d.larghezzaId = 10;
        // Six shares for the six columns from Predef to Prov, 0.95 in all; ID is not among them,
        // its width is larghezzaId.
        d.quote = {0.06, 0.31, 0.2, 0.22, 0.07, 0.09};
        d.margine = 500;
        d.titoloRecord = QStringLiteral("Destinazione - Modifica");
        d.larghezzaRecord = 9960;
        d.altezzaRecord = 4080;
        // clang-format off
        d.campi = {
            testo("txtRagioneSociale", "Nome sede destinazione", "Nome", 50),
            testo("txtIndirizzo", "Indirizzo", "Indirizzo", 50),
            testo("txtCap", "Cap", "Cap", 5).diCifre(),
            testo("txtCitta", "Citta", "Citta", 30),
            testo("txtProv", "Prov.", "Prov", 5).centrato(),
            testo("txtTelefono", "Telefono", "Telefono", 30),
            testo("txtEmail", "E-mail", "Email", 50),
            spunta("chkPredefinita", "Destinazione Predefinita", "Predefinita"),
        };
        // clang-format on
        return d;
    }();
    return descrizione;
}

QString Proprietario::colonna() const
{
    // idCommittente is tested first, as in id(), so that the column and the ID name the same
    // owner.
    return idCommittente ? QStringLiteral("ID_Committente") : QStringLiteral("ID_CentroAssistenza");
}

std::optional<Proprietario> leggiProprietario(const QString& campo)
{
    // Anchored at both ends: a sign, a blank or a second key makes the match fail, so
    // "ID_Committente=-5" is refused.
    static const QRegularExpression forma(QStringLiteral("^(ID_Committente|ID_CentroAssistenza)=([0-9]+)$"));
    const QRegularExpressionMatch m = forma.match(campo);
    if (!m.hasMatch())
        return std::nullopt;
    bool ok = false;
    const long long id = m.captured(2).toLongLong(&ok);
    // Too many digits for a long long leave ok false. Zero is refused because it stands for "no
    // owner of this kind", and the upper bound is the largest signed 32-bit number: 2147483647
    // passes, 2147483648 does not.
    if (!ok || id <= 0 || id > 0x7FFFFFFF)
        return std::nullopt;
    // The conditional yields the member itself, so the assignment fills the chosen ID and the
    // other one stays 0.
    Proprietario p;
    (m.captured(1) == QLatin1String("ID_Committente") ? p.idCommittente : p.idCentroAssistenza) = id;
    return p;
}

// The lambda holds copies of the connection string and the owner, because it can be called after
// this constructor's parameters are gone. It captures p and not p_, which is not yet initialised
// while the base class is being built.
frmMainDestinazioni::frmMainDestinazioni(Proprietario p, const frame::RigaAvvio& riga, QWidget* parent)
    : frmMain(
        descrizioneDestinazioni(), riga.strConn,
        [strConn = riga.strConn, p](frmMain& elenco, long long chiave) -> std::unique_ptr<FinestraRecord> {
            return std::make_unique<frmEditDestinazione>(strConn, chiave, p, &elenco);
        },
        parent),
      p_(p)
{
    FrameFiltri = new QGroupBox(QStringLiteral("Anagrafica"), this);
    FrameFiltri->setObjectName(QStringLiteral("FrameFiltri"));
    ui::Form r(FrameFiltri);
    // The owner's name: as long as a principal's or a service centre's name.
    txtAnagrafica = ui::box(FrameFiltri, QStringLiteral("txtAnagrafica"));
    // The box only displays the owner; without focus it also stays out of the tab order.
    txtAnagrafica->setReadOnly(true);
    txtAnagrafica->setFocusPolicy(Qt::NoFocus);
    QFont f = txtAnagrafica->font();
    f.setBold(true);
    txtAnagrafica->setFont(f);
    ui::sized(txtAnagrafica, 50);
    r.row(QStringLiteral("Sede legale"), txtAnagrafica);
    lblFiltro = ui::captionOf(txtAnagrafica);
    lblFiltro->setObjectName(QStringLiteral("lblFiltroRagioneSociale"));
    // Index 0 puts the owner above what frmMain has laid out. The cast is unchecked and relies on
    // that layout being a QVBoxLayout.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, FrameFiltri);
}

void frmMainDestinazioni::dopoApertura()
{
    db::Connection& cn = anagrafica().connessione();
    shared::AggiornaCacheJet(cn);
    // The two statements differ in table and name column, and both end where the owner's ID is
    // appended.
    const QString sql = p_.idCommittente ? QStringLiteral("Select Committente as NomeAnag From TCommittenti Where ID = ")
                                         : QStringLiteral("Select RagioneSociale as NomeAnag From TCentriAss Where ID = ");
    txtAnagrafica->setText(cn.scalar(sql + QString::number(p_.id())).toString());
}

QString frmMainDestinazioni::condizioneElenco() const
{
    // The owner's ID enters the statement as a number only.
    return QStringLiteral(" and ") + p_.colonna() + u'=' + QString::number(p_.id());
}

// A new record takes the owner; a stored one reads its own (caricati).
frmEditDestinazione::frmEditDestinazione(QString strConn, long long chiave, Proprietario p, QWidget* parent)
    : frmEdit(descrizioneDestinazioni(), std::move(strConn), QString(), chiave, parent),
      ID_Committente(p.idCommittente),
      ID_CentroAssistenza(p.idCentroAssistenza)
{
}

Valori frmEditDestinazione::valori() const
{
    // The order matters. A new record keeps the owner given to the constructor; for a stored one
    // the values kept by caricati then overwrite both columns, so a save gives back what was read.
    Valori v = frmEdit::valori();
    v[QStringLiteral("ID_Committente")] = Value(ID_Committente);
    v[QStringLiteral("ID_CentroAssistenza")] = Value(ID_CentroAssistenza);
    for (const auto& [colonna, letto] : proprietarioLetto_) v[colonna] = letto;
    return v;
}

// Saving with the box clear changes no other row, so an owner may be left without a default.
void frmEditDestinazione::inPiu(db::Connection& cn, long long id)
{
    // One default per owner: the others lose the flag in the save's own transaction.
    if (!qobject_cast<QCheckBox*>(controllo(QStringLiteral("chkPredefinita")))->isChecked())
        return;
    // Both owner columns are compared, the unused one with 0. Saving destination 12 of principal 5
    // clears the flag where ID_Committente is 5, ID_CentroAssistenza is 0 and ID is not 12.
    cn.execute(QStringLiteral("Update TDestinazioni Set Predefinita = False Where ID_Committente = ? and "
                              "ID_CentroAssistenza = ? and ID <> ?"),
        {Value(ID_Committente), Value(ID_CentroAssistenza), Value(id)});
}

void frmEditDestinazione::caricati(const Valori& v)
{
    // The numbers replace the constructor's owner and serve inPiu; the values as read are kept
    // beside them for valori().
    ID_Committente = v.at(QStringLiteral("ID_Committente")).toInt();
    ID_CentroAssistenza = v.at(QStringLiteral("ID_CentroAssistenza")).toInt();
    for (const char* colonna : {"ID_Committente", "ID_CentroAssistenza"})
        proprietarioLetto_[QString::fromLatin1(colonna)] = v.at(QString::fromLatin1(colonna));
}

void registraDestinazioni()
{
    frame::RegistroFinestre::registra({QStringLiteral("Destinazioni"), QStringLiteral("frmMain"), QString(),
        frame::GenereFinestra::Elenco, false, [](const frame::AperturaFinestra& a) -> std::unique_ptr<QWidget> {
            const std::optional<Proprietario> p = leggiProprietario(a.riga.campo(2));
            if (!p)
                return nullptr;
            return std::make_unique<frmMainDestinazioni>(*p, a.riga);
        }});
}

bool avviaDestinazioni(const frame::RigaAvvio& riga)
{
    // Registration comes first, because apri looks the window up by the same program and form
    // names.
    registraDestinazioni();
    return frame::RegistroFinestre::apri(
        QStringLiteral("Destinazioni"), QStringLiteral("frmMain"), frame::AperturaFinestra::diRiga(riga));
}

} // namespace fx::editors
