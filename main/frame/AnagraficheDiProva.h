#pragma once
// Test fixture of the customer, code-table and repair-state units: a database at the current
// schema on each engine, the program's connection strings pointing at it, and a helper that
// acts on a modal window once it is open.
#include "main/frame/FrameDiProva.h"
#include "main/frame/Inizio.h"

#include "testsupport/TestDatabase.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace fx::test {

class AnagraficheDiProva : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped())
            return;
        ReporterDiProva reporter;
        schema::creaSchema(database().connectionString(), schema::VersioneCorrente, reporter);
        ASSERT_TRUE(reporter.errori.isEmpty()) << reporter.errori.join(u'\n').toStdString();
        cn = database().openAnother();
        frame::Inizio::StrConnessioneDB = database().connectionString();
        frame::Inizio::StrConnessioneCorrente = database().connectionString();
    }
    void TearDown() override
    {
        cn.reset();
        frame::Inizio::StrConnessioneDB.clear();
        frame::Inizio::StrConnessioneCorrente.clear();
    }

    // A job card whose column refers to the value given.
    void scheda(const QString& colonna, const Value& valore)
    {
        cn->execute(QStringLiteral("Insert Into TApparecchi (") + colonna + QStringLiteral(") Values (?)"), {valore});
    }
    Value valore(const QString& sql, const Params& p = {}) { return cn->scalar(sql, p); }

    std::unique_ptr<db::Connection> cn;
};

// Runs the action on the first modal window of class W that opens; a window that does not
// open within five seconds fails the test.
template <class W>
void QuandoSiApre(std::function<void(W*)> azione)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    auto tentativi = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [=] {
        if (auto* w = qobject_cast<W*>(QApplication::activeModalWidget()); w && w->isVisible()) {
            timer->stop();
            timer->deleteLater();
            azione(w);
        } else if (++*tentativi > 500) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "la finestra attesa non si è aperta";
            if (QWidget* m = QApplication::activeModalWidget())
                m->close();
        }
    });
    timer->start();
}

} // namespace fx::test
