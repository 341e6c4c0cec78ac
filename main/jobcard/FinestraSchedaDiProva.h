/*
 * Opens the real job card window on a test database and gives tests short ways to read and work
 * its controls. SetUp points the program-wide context at the test's database and a temporary
 * folder, so it has to run before apri creates a window. TearDown then resets the window registry
 * that tests share.
 */
#pragma once
// For the job card window's tests: the window open on a card of a database on each engine, and
// its controls read by their objectName.
#include "main/frame/Contesto.h"
#include "main/frame/Finestre.h"
#include "main/jobcard/SchedaDiProva.h"
#include "main/jobcard/frmScheda.h"
#include "platform/ui/DialogScript.h"
#include "shared/LogComandi.h"

#include <QColor>
#include <QComboBox>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace fx::jobcard::prova {

class JobCardWindow : public prova::DatabaseScheda {
protected:
    void SetUp() override
    {
        DatabaseScheda::SetUp();
        if (HasFatalFailure())
            return;
        shared::impostaCartellaProgramma(log_.path());
        frame::Contesto& contesto = frame::ContestoProgramma();
        // Both connection strings name the same test database.
        contesto.StrConnessioneDB = contesto.StrConnessioneCorrente = database().connectionString();
        contesto.CartellaProgramma = log_.path();
    }
    void TearDown() override
    {
        frame::Finestre::azzera();
        frame::Finestre::impostaAvviatore({});
    }
    // A window of the administrator or of an ordinary operator.
    std::unique_ptr<frmScheda> apri(long long id, bool amministratore = true)
    {
        // The operator's name decides the role: empty is the administrator, "Mario" an ordinary
        // operator. It is set before the window is built from the context.
        frame::ContestoProgramma().NomeOperatoreCorrente = amministratore ? QString() : QStringLiteral("Mario");
        auto f = std::make_unique<frmScheda>(frame::ContestoProgramma(), frame::ParametriScheda{id});
        // Form_Load is called by hand, before the window is shown. An ID of 0 opens a new card.
        f->Form_Load();
        f->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(f.get()));
        f->activateWindow();
        QCoreApplication::processEvents();
        return f;
    }
    template <class T> static T* c(const frmScheda& f, const char* nome)
    {
        return prova::controllo<T>(f, QString::fromLatin1(nome));
    }
    static QString testo(const frmScheda& f, const char* nome) { return c<QLineEdit>(f, nome)->text(); }
    static QString note(const frmScheda& f, const char* nome) { return c<QPlainTextEdit>(f, nome)->toPlainText(); }
    static bool giallo(const frmScheda& f)
    {
        // Compares the exact colour, so another shade of yellow gives false.
        return c<QPushButton>(f, "cmdSalva")->palette().color(QPalette::Button) == QColor(255, 255, 192);
    }
    long long conta(const QString& sql) { return db().scalar(sql).toInt(); }
    static int voce(const QComboBox* lista, const QString& testo)
    {
        // findText gives -1 for an absent entry. The expectation records the failure but the test
        // goes on with that index.
        const int i = lista->findText(testo);
        EXPECT_GE(i, 0) << testo.toStdString();
        return i;
    }
    // The operator picks the entry of the list, as a click would.
    static void scegli(QComboBox* lista, int i)
    {
        // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the
        // signal is sent by hand.
        lista->setCurrentIndex(i);
        emit lista->activated(i);
    }

    // The folder is deleted together with the fixture, after TearDown.
    QTemporaryDir log_;
    ui::DialogScript dialoghi_;
};

} // namespace fx::jobcard::prova
