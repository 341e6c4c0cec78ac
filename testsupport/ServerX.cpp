/*
 * Asks the X server about windows, sends it input and waits for the window manager. Plain queries
 * and input use Qt's own connection, through connessione(), which throws when the program does not
 * run on xcb. Waiting on events needs a second connection, held by Osservatore: its finoA() runs a
 * local event loop and tries a condition again at each change. attendiEventi() and
 * sincronizzaManager() are built on that, and attendiAttiva() on the former.
 */
#include "testsupport/ServerX.h"

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace fx::test::x {

namespace {

// The connection belongs to Qt and must not be closed by the callers.
xcb_connection_t* connessione()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        throw std::runtime_error("il programma non gira sulla piattaforma xcb di Qt (main di testsupport/MainX.cpp)");
    return x11->connection();
}

// The 0 lets the server create an atom that does not exist yet; a property of that name is then
// simply absent and reads as empty. XCB_ATOM_NONE means that the request failed.
xcb_atom_t atomo(const char* nome)
{
    xcb_connection_t* c = connessione();
    const auto cookie = xcb_intern_atom(c, 0, std::uint16_t(std::char_traits<char>::length(nome)), nome);
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, cookie, nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

// A property of 32-bit values (windows, cardinals), empty when the window has none.
std::vector<std::uint32_t> valori(Finestra w, xcb_atom_t proprieta, xcb_atom_t tipo)
{
    xcb_connection_t* c = connessione();
    // The length counts 32-bit units, so at most 4096 values are read; the first 0 leaves the
    // property in place.
    const auto cookie = xcb_get_property(c, 0, w, proprieta, tipo, 0, 4096);
    xcb_get_property_reply_t* r = xcb_get_property_reply(c, cookie, nullptr);
    std::vector<std::uint32_t> out;
    // An absent property comes back with format 0, and one of another type with its real type and
    // no data: both end as an empty list.
    if (r && r->format == 32 && r->type == tipo) {
        const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(r));
        // The length is in bytes: 12 bytes are 3 values.
        out.assign(v, v + xcb_get_property_value_length(r) / 4);
    }
    std::free(r);
    return out;
}

// X uses 0 for "no window", so an absent property and one that names no window read the same.
std::uint32_t primo(const std::vector<std::uint32_t>& v)
{
    return v.empty() ? 0 : v.front();
}

// A connection of its own to the server, on which the changes of a client window, of the
// screen's windows and of the root's properties arrive as events: the program's connection
// gives its events to Qt.
class Osservatore {
public:
    // Event masks are kept per connection, so the selections made here leave Qt's own untouched.
    // xcb_connect() returns an object even when it fails, which the destructor must release; the
    // callers find the failure with xcb_connection_has_error().
    explicit Osservatore(Finestra client) : c_(xcb_connect(qgetenv("DISPLAY").constData(), nullptr)), client_(client)
    {
        if (xcb_connection_has_error(c_))
            return;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        const std::uint32_t schermo[] = {XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE};
        xcb_change_window_attributes(c_, root, XCB_CW_EVENT_MASK, schermo);
        const std::uint32_t propria[] = {XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE};
        xcb_change_window_attributes(c_, client, XCB_CW_EVENT_MASK, propria);
        // A round trip: the events are selected before anything is first checked.
        std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    }
    ~Osservatore() { xcb_disconnect(c_); }
    Osservatore(const Osservatore&) = delete;
    Osservatore& operator=(const Osservatore&) = delete;

    xcb_connection_t* connessione() const { return c_; }
    Finestra client() const { return client_; }

    // Serves the program's events until fine, asked first with no event, then at every event
    // of this connection and whenever the program has handled its own, says so. False when the
    // connection fails.
    bool finoA(const std::function<bool(const xcb_generic_event_t*)>& fine)
    {
        if (xcb_connection_has_error(c_))
            return false;
        bool fatto = false;
        QEventLoop ciclo;
        // Empties the queue, then asks once more without an event. When the condition has held, it
        // is not asked again, but the remaining events are still taken and freed.
        const auto leggi = [&] {
            while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
                fatto = fatto || fine(e);
                std::free(e);
            }
            fatto = fatto || fine(nullptr);
            if (fatto || xcb_connection_has_error(c_))
                ciclo.quit();
        };
        // The condition may hold already, and events may sit in xcb's queue since the round trip
        // of the constructor. The socket would not signal those again, so they are read before the
        // loop starts.
        leggi();
        if (fatto || xcb_connection_has_error(c_))
            return fatto;
        QSocketNotifier avvisi(xcb_get_file_descriptor(c_), QSocketNotifier::Read);
        // ciclo is the context of both connections, so they end with it: leggi, which refers to
        // local variables, cannot be called after the return.
        QObject::connect(&avvisi, &QSocketNotifier::activated, &ciclo, leggi);
        // And once the program has handled its events, for a condition on what it knows.
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &ciclo, leggi);
        ciclo.exec();
        return fatto;
    }

private:
    xcb_connection_t* c_;
    Finestra client_;
};

// Same lookup as atomo(), on the connection given. Atoms belong to the server, so the numbers are
// the same on both connections.
xcb_atom_t atomoSu(xcb_connection_t* c, const char* nome)
{
    const auto cookie = xcb_intern_atom(c, 0, std::uint16_t(std::char_traits<char>::length(nome)), nome);
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, cookie, nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

} // namespace

Finestra radice()
{
    return xcb_setup_roots_iterator(xcb_get_setup(connessione())).data->root;
}

// window() climbs to the top-level widget, the one the manager deals with; winId() creates its X
// window if there is none yet.
Finestra finestraDi(const QWidget* w)
{
    return Finestra(w->window()->winId());
}

Finestra transitoriaPer(Finestra client)
{
    return primo(valori(client, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW));
}

std::vector<Finestra> pila()
{
    return valori(radice(), atomo("_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW);
}

Finestra attiva()
{
    return primo(valori(radice(), atomo("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW));
}

// Being listed is not enough, as the extents may be written later. Only their number is checked: a
// window without borders, with four zeros, counts as managed.
bool gestita(Finestra client)
{
    const auto elenco = valori(radice(), atomo("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW);
    return std::find(elenco.begin(), elenco.end(), client) != elenco.end()
        && valori(client, atomo("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL).size() == 4;
}

QMargins bordi(Finestra client)
{
    const auto b = valori(client, atomo("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL); // left, right, top, bottom
    if (b.size() != 4)
        return {};
    // The property and QMargins order the sides differently: 1, 2, 20, 3 becomes left 1, top 20,
    // right 2, bottom 3.
    return QMargins(int(b[0]), int(b[2]), int(b[1]), int(b[3]));
}

// The geometry gives only the size, since its position is relative to the parent, which can be the
// manager's frame; the translation gives the place on the screen. A client of 300x200 at (101,
// 120) with borders left 1, top 20, right 1, bottom 1 gives 302x221 at (100, 100). The result is a
// null rectangle if either request fails.
QRect cornice(Finestra client)
{
    xcb_connection_t* c = connessione();
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, client), nullptr);
    xcb_translate_coordinates_reply_t* t
        = xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, client, radice(), 0, 0), nullptr);
    QRect r;
    if (g && t)
        r = QRect(t->dst_x, t->dst_y, g->width, g->height).marginsAdded(bordi(client));
    std::free(g);
    std::free(t);
    return r;
}

QPoint sulloSchermo(const QWidget* w, QPoint punto)
{
    const QRect c = cornice(finestraDi(w));
    const QMargins b = bordi(finestraDi(w));
    // Adding the borders back gives the client's origin: (100, 100) plus (1, 20) is (101, 120),
    // and a point at (10, 5) in the window is (111, 125) on the screen.
    return c.topLeft() + QPoint(b.left(), b.top()) + w->mapTo(w->window(), punto);
}

QImage schermo(const QRect& r)
{
    xcb_connection_t* c = connessione();
    const auto cookie = xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, radice(), std::int16_t(r.x()), std::int16_t(r.y()),
        std::uint16_t(r.width()), std::uint16_t(r.height()), ~0u);
    xcb_get_image_reply_t* i = xcb_get_image_reply(c, cookie, nullptr);
    // Stays null if the request fails, as for a rectangle beyond the screen, or if depth or size
    // differ from what is expected. The copy() below is needed because the first QImage only
    // refers to the reply's memory, which is freed next.
    QImage out;
    // A screen of depth 24 holds 32 bits a pixel, blue first: Qt's RGB32.
    if (i && i->depth == 24 && xcb_get_image_data_length(i) == r.width() * r.height() * 4)
        out = QImage(xcb_get_image_data(i), r.width(), r.height(), r.width() * 4, QImage::Format_RGB32).copy();
    std::free(i);
    return out;
}

void clic(QPoint punto)
{
    xcb_connection_t* c = connessione();
    const Finestra r = radice();
    // The pointer moves first, because the button events carry no position and act where it is.
    // The detail 0 makes the coordinates absolute.
    xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, r, std::int16_t(punto.x()), std::int16_t(punto.y()), 0);
    xcb_test_fake_input(c, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    // Requests wait in a buffer until flushed. The function returns before the program has handled
    // the click, so the caller has to wait for its effect.
    xcb_flush(c);
}

void tasto(std::uint32_t keysym)
{
    xcb_connection_t* c = connessione();
    const xcb_setup_t* setup = xcb_get_setup(c);
    const int primo = setup->min_keycode;
    // Both ends are included: keycodes 8 to 255 are 248.
    const int quanti = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* m
        = xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, xcb_keycode_t(primo), std::uint8_t(quanti)), nullptr);
    xcb_keycode_t codice = 0;
    if (m) {
        // The table is flat, with keysyms_per_keycode entries for each key: with 7 of them, entry
        // 15 is k = 2, j = 1, so the keycode is the lowest plus 2. The column is not kept: the key
        // is sent without modifiers. X keycodes start at 8, so 0 can mean "not found".
        const xcb_keysym_t* s = xcb_get_keyboard_mapping_keysyms(m);
        for (int k = 0; k < quanti && !codice; ++k)
            for (int j = 0; j < m->keysyms_per_keycode && !codice; ++j)
                if (s[k * m->keysyms_per_keycode + j] == keysym)
                    codice = xcb_keycode_t(primo + k);
    }
    std::free(m);
    if (!codice)
        throw std::runtime_error("nessun tasto della tastiera del server X dà il simbolo chiesto");
    xcb_test_fake_input(c, XCB_KEY_PRESS, codice, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(c, XCB_KEY_RELEASE, codice, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(c);
}

bool attendi(const std::function<bool()>& condizione, int millisecondi)
{
    // Tries the condition at intervals, so it also suits one that no X event announces.
    return QTest::qWaitFor(condizione, millisecondi);
}

bool attendiEventi(Finestra client, const std::function<bool()>& condizione)
{
    // The events are selected before the condition is first tried, so a change in between is not
    // lost. What an event says is ignored; it only causes another try.
    Osservatore o(client);
    return o.finoA([&](const xcb_generic_event_t*) { return condizione(); });
}

bool sincronizzaManager(Finestra client)
{
    Osservatore o(client);
    xcb_connection_t* c = o.connessione();
    if (xcb_connection_has_error(c))
        return false;
    const xcb_atom_t nome = atomoSu(c, "_NET_WM_NAME");
    const xcb_atom_t mostrato = atomoSu(c, "_NET_WM_VISIBLE_NAME");
    // Reads up to 4096 units of 32 bits, that is 16384 bytes, of the title that is written back
    // below.
    xcb_get_property_reply_t* r = xcb_get_property_reply(c, xcb_get_property(c, 0, client, nome, XCB_ATOM_ANY, 0, 4096), nullptr);
    if (!r)
        return false;
    const std::string titolo(static_cast<const char*>(xcb_get_property_value(r)), std::size_t(xcb_get_property_value_length(r)));
    const xcb_atom_t tipo = r->type;
    // An absent property has format 0, which would be a division by zero below.
    const std::uint8_t formato = r->format ? r->format : 8;
    std::free(r);
    for (int giro = 0; giro < 2; ++giro) {
        // Replacing a property with the same value still produces a change event. The count is in
        // units of the format: 12 bytes are 12 units of 8 bits.
        xcb_change_property(
            c, XCB_PROP_MODE_REPLACE, client, nome, tipo, formato, std::uint32_t(titolo.size() * 8 / formato), titolo.data());
        xcb_flush(c);
        // The manager's answer is the title it shows written after the title: the events of a
        // connection come in the server's order.
        bool scritto = false;
        const bool risposto = o.finoA([&](const xcb_generic_event_t* e) {
            // finoA() also asks without an event, which proves nothing here. The mask removes the
            // bit that marks events sent by another client.
            if (!e || (e->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                return false;
            const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
            if (p->window != client)
                return false;
            // A change of the shown title counts only after this round's own write has been seen;
            // an earlier one answers something older.
            scritto = scritto || p->atom == nome;
            return scritto && p->atom == mostrato;
        });
        if (!risposto)
            return false;
    }
    return true;
}

bool attendiAttiva(const QWidget* w)
{
    const Finestra f = finestraDi(w);
    // Both are read afresh at each try. There is no time limit, as in attendiEventi().
    return attendiEventi(f, [&] { return gestita(f) && attiva() == f; });
}

} // namespace fx::test::x
