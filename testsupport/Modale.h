#pragma once
// The one way a test answers a modal window: wait, through the event loop, for the first
// visible modal window of class W and run the action on it. A window that does not open
// before the deadline fails the test, and whatever modal window is open then is closed so
// that the test cannot hang.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace fx::test {

inline constexpr int kAttesaModaleMs = 10000;

template <class W = QWidget> void QuandoSiApre(std::function<void(W*)> azione, int attesaMs = kAttesaModaleMs)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    auto scadenza = std::make_shared<qint64>(attesaMs / 5);
    QObject::connect(timer, &QTimer::timeout, [=] {
        if (auto* w = qobject_cast<W*>(QApplication::activeModalWidget()); w && w->isVisible()) {
            timer->stop();
            timer->deleteLater();
            azione(w);
        } else if (--*scadenza < 0) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "la finestra modale attesa non si è aperta";
            if (QWidget* m = QApplication::activeModalWidget())
                m->close();
        }
    });
    timer->start();
}

// Runs `apri` (which shows a modal window) and `azione` on the first modal window that
// opens meanwhile; the object name of that window. A window that never opens while `apri`
// runs fails the test.
inline QString ConModale(const std::function<void()>& apri, const std::function<void(QWidget*)>& azione)
{
    QString nome;
    bool aperta = false;
    QTimer attesa;
    attesa.setInterval(5);
    QObject::connect(&attesa, &QTimer::timeout, [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible())
            return;
        attesa.stop();
        aperta = true;
        nome = w->objectName();
        azione(w);
    });
    attesa.start();
    apri();
    attesa.stop();
    if (!aperta)
        ADD_FAILURE() << "nessuna finestra modale si è aperta";
    return nome;
}

} // namespace fx::test
