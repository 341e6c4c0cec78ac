#include "frmScheda.h"

#include <Creazione.h>
#include <DialogScript.h>
#include <LogComandi.h>
#include <ReporterAggiornamento.h>
#include <Schema.h>
#include <TestDatabase.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace fx;
using namespace fx::jobcard;

namespace {

class Silenzioso : public schema::ReporterAggiornamento {
public:
    void mostra(const QString&) override {}
    void passoInCorso(const QString&) override {}
    void passoCompletato(const QString&) override {}
    void errore(const QString&, const QString&) override { ++errori; }
    void chiudi() override {}
    int errori = 0;
};

class JobCardWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        Silenzioso r;
        schema::creaSchema(database_.connectionString(), schema::VersioneCorrente, r);
        ASSERT_EQ(r.errori, 0);
        shared::impostaCartellaProgramma(log_.path());
    }
    std::unique_ptr<frmScheda> apri(long long id, bool amministratore = true)
    {
        auto f = std::make_unique<frmScheda>(amministratore, QString());
        f->actual_strConn = database_.connectionString();
        f->IDScheda = id;
        f->Form_Load();
        f->show();
        return f;
    }
    template <class T> static T* c(const frmScheda& f, const char* nome)
    {
        T* w = f.findChild<T*>(QString::fromLatin1(nome));
        EXPECT_NE(w, nullptr) << nome;
        return w;
    }
    static QString testo(const frmScheda& f, const char* nome) { return c<QLineEdit>(f, nome)->text(); }
    static bool giallo(const frmScheda& f)
    {
        return c<QPushButton>(f, "cmdSalva")->palette().color(QPalette::Button) == QColor(255, 255, 192);
    }

    test::TestDatabase database_;
    QTemporaryDir log_;
    ui::DialogScript dialoghi_;
};

TEST_F(JobCardWindow, EveryTabAndTheMainControlsByName)
{
    auto f = apri(0);
    auto* tab = c<QTabWidget>(*f, "SSTab1");
    ASSERT_EQ(tab->count(), 8);
    EXPECT_EQ(tab->tabText(0), "Apparecchio in Entrata");
    EXPECT_EQ(tab->tabText(7), "C.Q.");
    EXPECT_EQ(tab->currentIndex(), 0);
    EXPECT_EQ(f->windowTitle(), "Scheda Apparecchio");
    for (const char* nome : {"txtNumScheda", "txtDataIngresso", "txtCodBarre", "txtCostoPreventivo", "txtRifDDTUscitaComm",
                             "txtCliente_Email", "txtAttachment_5", "txtCodicePIN", "txtSost_SerialNumber"})
        c<QLineEdit>(*f, nome);
    EXPECT_TRUE(c<QPushButton>(*f, "cmdReinviareInFatturazione")->isHidden());
    EXPECT_EQ(c<QComboBox>(*f, "cboMarca")->itemText(0), "Non specificato - 0");
}

TEST_F(JobCardWindow, NewCardShowsItsDefaults)
{
    database_.exec("Insert Into TApparecchi (NumeroScheda) Values (41)");
    database_.exec("Update TImpostazioni Set GiorniConsegnaPrevista = 7");
    auto f = apri(0);
    const QDate oggi = QDate::currentDate();
    EXPECT_EQ(testo(*f, "txtNumScheda"), "42");
    EXPECT_EQ(testo(*f, "txtDataIngresso"), oggi.toString("dd/MM/yyyy"));
    EXPECT_EQ(testo(*f, "txtDataPrevRip"), oggi.addDays(7).toString("dd/MM/yyyy"));
    EXPECT_EQ(testo(*f, "txtDataPreventivo"), "01/01/2000");
    EXPECT_TRUE(c<QRadioButton>(*f, "optTipoDocumento_2")->isChecked());
    EXPECT_FALSE(f->blnModificato);
    EXPECT_FALSE(giallo(*f));
}

TEST_F(JobCardWindow, StoredCardOpensInDisplayFormAndUnmodified)
{
    database_.exec("Insert Into TMarche (Codice, Marca) Values (5, 'Nokia')");
    const long long doc = database_.db().insertGetId("Insert Into TDocTrasporto (Sigla, Num, DataDoc) Values ('A', '125', #2011-02-03#)");
    const long long id = database_.db().insertGetId(
        QStringLiteral("Insert Into TApparecchi (NumeroScheda, Modello, CostoAddebitato, DataIngresso, ID_UltDDTEntrata, Cod_Marca, "
                       "isRiconsegnato, TipoDocAcquisto) Values (7, 'X1', 1234.5, #2011-02-03#, %1, 9, True, 'F')").arg(doc));
    auto f = apri(id);
    EXPECT_EQ(testo(*f, "txtNumScheda"), "7");
    EXPECT_EQ(testo(*f, "txtModello"), "X1");
    EXPECT_EQ(testo(*f, "txtCostoAddebitato"), "1.234,50");
    EXPECT_EQ(testo(*f, "txtDataIngresso"), "03/02/2011");
    EXPECT_EQ(testo(*f, "txtRifDDTEntrata"), "A125 del 03/02/2011");
    EXPECT_EQ(c<QComboBox>(*f, "cboMarca")->currentText(), "Non specificato - 0"); // brand 9 is gone
    EXPECT_TRUE(c<QCheckBox>(*f, "chkRiconsegnato")->isChecked());
    EXPECT_TRUE(c<QRadioButton>(*f, "optTipoDocumento_1")->isChecked());
    EXPECT_FALSE(f->blnModificato);
    QTest::keyClick(f.get(), Qt::Key_Escape);
    EXPECT_TRUE(dialoghi_.requests().empty());
    EXPECT_FALSE(f->isVisible());
}

TEST_F(JobCardWindow, FirstEditPaintsSaveYellowEscIgnoredChiudiAsks)
{
    auto f = apri(0);
    auto* modello = c<QLineEdit>(*f, "txtModello");
    modello->setFocus();
    QTest::keyClicks(modello, "Galaxy");
    EXPECT_TRUE(f->blnModificato);
    EXPECT_TRUE(giallo(*f));
    QTest::keyClick(f.get(), Qt::Key_Escape);
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(dialoghi_.requests().empty());
    dialoghi_.answer(ui::MsgBoxResult::No);
    c<QPushButton>(*f, "cmdChiudi")->click();
    ASSERT_EQ(dialoghi_.messages().size(), 1u);
    EXPECT_EQ(dialoghi_.messages()[0], "I dati risultano modificati, uscire senza salvare?");
    EXPECT_EQ(dialoghi_.last().title, "Attenzione");
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(modello->text(), "Galaxy");
    // Closing from the title bar asks nothing.
    f->close();
    EXPECT_EQ(dialoghi_.requests().size(), 1u);
}

TEST_F(JobCardWindow, SaveClearsTheFlagAndReopensWithTheValues)
{
    auto f = apri(0);
    auto* modello = c<QLineEdit>(*f, "txtModello");
    QTest::keyClicks(modello, "L'Aquila");
    c<QPushButton>(*f, "cmdSalva")->click();
    EXPECT_TRUE(dialoghi_.requests().empty()) << dialoghi_.messages().front().toStdString();
    EXPECT_FALSE(f->blnModificato);
    EXPECT_FALSE(giallo(*f));
    EXPECT_NE(f->IDScheda, 0);
    EXPECT_EQ(testo(*f, "txtNumScheda"), "1");
    auto g = apri(f->IDScheda);
    EXPECT_EQ(testo(*g, "txtModello"), "L`Aquila");
}

TEST_F(JobCardWindow, FailedSaveShowsTheErrorAndKeepsTheFlag)
{
    auto f = apri(0);
    auto* costo = c<QLineEdit>(*f, "txtCostoSubito");
    costo->setText("abc");
    QTest::keyClicks(c<QLineEdit>(*f, "txtModello"), "x");
    c<QPushButton>(*f, "cmdSalva")->click();
    ASSERT_FALSE(dialoghi_.messages().empty());
    EXPECT_EQ(dialoghi_.messages().back(), "Errore 13 Tipo non corrispondente a riga 0");
    EXPECT_EQ(f->IDScheda, 0);
    EXPECT_TRUE(f->blnModificato);
    EXPECT_TRUE(c<QPushButton>(*f, "cmdChiudi")->isVisible());
    EXPECT_EQ(database_.db().scalar("Select Count(*) From TApparecchi").toInt(), 0);
}

TEST_F(JobCardWindow, RepairStateAndReturnFillTheirDates)
{
    auto f = apri(0);
    auto* stati = c<QComboBox>(*f, "cboStatoRip");
    int riparato = -1;
    for (int i = 0; i < stati->count(); ++i)
        if (stati->itemText(i).section(" - ", 1, 1) == "RIPARATO")
            riparato = i;
    ASSERT_GT(riparato, 0);
    stati->setCurrentIndex(riparato);
    const QString oggi = QDate::currentDate().toString("dd/MM/yyyy");
    EXPECT_EQ(testo(*f, "txtDataRiparazione"), oggi);
    auto* ric = c<QCheckBox>(*f, "chkRiconsegnato");
    ric->click();
    EXPECT_EQ(testo(*f, "txtDataRiconsegna"), oggi);
    ric->click();
    EXPECT_EQ(testo(*f, "txtDataRiconsegna"), oggi);
    c<QLineEdit>(*f, "txtDataRiparazione")->setText("01/01/2020");
    stati->setCurrentIndex(0);
    stati->setCurrentIndex(riparato);
    EXPECT_EQ(testo(*f, "txtDataRiparazione"), oggi);
    EXPECT_TRUE(f->blnModificato);
}

TEST_F(JobCardWindow, InternalNotesHiddenForEveryOperatorWhenProtected)
{
    database_.exec("Update TImpostazioni Set NoteInterneConPassword = True");
    for (bool amministratore : {true, false}) {
        auto f = apri(0, amministratore);
        EXPECT_TRUE(f->findChild<QWidget*>("txtNoteInterne")->isHidden());
        EXPECT_FALSE(c<QPushButton>(*f, "cmdScopriNoteInterne")->isHidden());
        EXPECT_EQ(c<QComboBox>(*f, "cboNomeOperatore")->isEnabled(), amministratore);
    }
}

TEST_F(JobCardWindow, TypedBarcodeOfAnotherCardIsRefusedAndRestored)
{
    database_.exec("Insert Into TApparecchi (NumeroScheda, CodiceBarreEtich) Values (1, '4006381333931')");
    auto f = apri(0);
    auto* cod = c<QLineEdit>(*f, "txtCodBarre");
    auto* seriale = c<QLineEdit>(*f, "txtSerialNumber");
    seriale->setText("4006381333931");
    c<QPushButton>(*f, "cmdCodBarreFromImei")->click();
    ASSERT_EQ(dialoghi_.messages().size(), 1u);
    EXPECT_EQ(dialoghi_.messages()[0], "Il codice a barre indicato è già stato inserito. Impossibile inserire lo stesso codice.");
    EXPECT_EQ(cod->text(), "");
    seriale->setText("4006381333932");
    c<QPushButton>(*f, "cmdCodBarreFromImei")->click();
    EXPECT_EQ(dialoghi_.messages().back(), "Il codice a barre non è esatto");
    EXPECT_EQ(cod->text(), "4006381333932");
    c<QPushButton>(*f, "cmdGenera")->click();
    EXPECT_EQ(cod->text().left(12), "000000000001");
    EXPECT_EQ(cod->property("tag").toString(), "1");
}

} // namespace
