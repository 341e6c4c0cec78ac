// The opener's card on a 1366 × 768 screen: every tab of its profile fits without scrolling
// and no box is wider than what it holds. The views are saved in impaginazione/.
#include "card_opener/VistaDiProva.h"

#include "testsupport/Impaginazione.h"

#include <QComboBox>
#include <QGroupBox>
#include <QTabWidget>

using namespace fx;

namespace {

class VistaLayout : public vista::prova::Vista { };

TEST_P(VistaLayout, EveryTabOfTheOpenersCardFitsTheScreen)
{
    database().exec(QStringLiteral("Insert Into TStatoRip (ID, DescrBreve, StatoRiparazione) Values (99, 'RIPARATO', '%1')")
                        .arg(QString(50, u'W')));
    const long long id = inserisci(QStringLiteral("Insert Into TApparecchi (NumeroScheda, Modello) Values (57, 'Lumia')"));
    // The spare-part codes of the card show in their frame, the longest the column holds.
    for (const QString& codice : {QStringLiteral("GH82-1"), QString(30, u'C')})
        database().exec(QStringLiteral("Insert Into TRicambiScheda (ID_Scheda, CodiceRicambio) Values (?, ?)"), {id, codice});
    for (const long long scheda : {0LL, id}) {
        SCOPED_TRACE(scheda);
        auto f = apri(scheda);
        ASSERT_TRUE(f);
        // The size the card opens with on a screen of that size: the test screen is smaller.
        f->resize(f->sizeHint());
        const QString nome = scheda ? QStringLiteral("vista_scheda") : QStringLiteral("vista_nuova");
        const QStringList p = test::problemiImpaginazione(f.get(), nome);
        EXPECT_TRUE(p.isEmpty()) << p.join(u'\n').toStdString();
        EXPECT_EQ(c<QTabWidget>(*f, "SSTab1")->count(), 6);
        EXPECT_FALSE(c<QGroupBox>(*f, "FrameNascosto1")->isHidden());
        EXPECT_EQ(c<QComboBox>(*f, "lstCodiciRicambi")->count(), scheda ? 2 : 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Engines, VistaLayout, ::testing::ValuesIn(fx::test::TestDatabase::engines()), fx::test::EngineParamName());

} // namespace
