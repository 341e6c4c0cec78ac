// The database-wait notice under a real window manager: the wait that follows its showing
// holds the window's thread, so what the shop reads is what is on the screen when the notice
// returns, read there from the server before the program serves another event.
#include "shared/programma/AttesaDatabase.h"
#include "testsupport/ServerX.h"

#include <QApplication>
#include <QLabel>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using namespace fx::frame;
namespace x = fx::test::x;

namespace {

QLabel* avviso()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmAttesaDatabase"))
            return qobject_cast<QLabel*>(w);
    return nullptr;
}

// The share of the notice's pixels that the screen shows as the notice paints them.
double dipinto(QLabel* l)
{
    const QImage atteso = l->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage schermo = x::schermo(QRect(x::sulloSchermo(l, QPoint(0, 0)), l->size())).convertToFormat(QImage::Format_RGB32);
    if (schermo.size() != atteso.size())
        return 0;
    long uguali = 0;
    for (int y = 0; y < atteso.height(); ++y)
        for (int c = 0; c < atteso.width(); ++c) uguali += atteso.pixel(c, y) == schermo.pixel(c, y);
    return double(uguali) / (atteso.width() * atteso.height());
}

// Pixels of the text's colour in the notice's own painting: there are words, not a frame.
int pixelDelTesto(QLabel* l)
{
    const QImage img = l->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb sfondo = img.pixel(2, 2);
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int c = 0; c < img.width(); ++c) n += qGray(img.pixel(c, y)) < qGray(sfondo) - 96;
    return n;
}

} // namespace

TEST(AttesaSulDesktop, TheNoticeIsOnTheScreenWithWhatItWaitsForBeforeTheWait)
{
    const struct {
        const char* caso;
        std::optional<QString> motivo;
        QString testo;
    } casi[] = {
        {"a save of another workstation", std::nullopt, AttesaSalvataggio},
        {"the suite's other programs", AttesaAltriProgrammi, AttesaAltriProgrammi},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        std::unique_ptr<MotivoAttesa> motivo;
        if (c.motivo)
            motivo = std::make_unique<MotivoAttesa>(*c.motivo);
        AttesaDatabase(true);
        QLabel* l = avviso();
        ASSERT_TRUE(l);
        EXPECT_EQ(l->text(), c.testo);
        EXPECT_TRUE(l->windowHandle()->isExposed());
        EXPECT_GT(pixelDelTesto(l), 200);
        EXPECT_GT(dipinto(l), 0.98);
        AttesaDatabase(false);
        EXPECT_EQ(avviso(), nullptr);
    }
}
