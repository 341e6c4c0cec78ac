/*
 * Plays the modem end of a pseudo-terminal and decodes the messages sent to it. One thread reads
 * the master side into a buffer, cuts it into command lines or, after AT+CMGS, a PDU, and writes
 * the answers back. A decoded PDU becomes a message at once, or waits until the other parts with
 * its reference have come. The buffer, the echo flag and the PDU flag belong to that thread; the
 * recorded commands, messages and waiting parts are shared with the test's thread under mutex_.
 */
#include "main/notices/phone/testing/SimulatedModem.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace fx::phone::testing {

namespace {

// GSM 03.38 default alphabet and its extension table (after the escape 0x1B).
const char16_t kAlfabeto[128] = {
    u'@',
    u'£',
    u'$',
    u'¥',
    u'è',
    u'é',
    u'ù',
    u'ì',
    u'ò',
    u'Ç',
    u'\n',
    u'Ø',
    u'ø',
    u'\r',
    u'Å',
    u'å',
    u'Δ',
    u'_',
    u'Φ',
    u'Γ',
    u'Λ',
    u'Ω',
    u'Π',
    u'Ψ',
    u'Σ',
    u'Θ',
    u'Ξ',
    u' ',
    u'Æ',
    u'æ',
    u'ß',
    u'É',
    u' ',
    u'!',
    u'"',
    u'#',
    u'¤',
    u'%',
    u'&',
    u'\'',
    u'(',
    u')',
    u'*',
    u'+',
    u',',
    u'-',
    u'.',
    u'/',
    u'0',
    u'1',
    u'2',
    u'3',
    u'4',
    u'5',
    u'6',
    u'7',
    u'8',
    u'9',
    u':',
    u';',
    u'<',
    u'=',
    u'>',
    u'?',
    u'¡',
    u'A',
    u'B',
    u'C',
    u'D',
    u'E',
    u'F',
    u'G',
    u'H',
    u'I',
    u'J',
    u'K',
    u'L',
    u'M',
    u'N',
    u'O',
    u'P',
    u'Q',
    u'R',
    u'S',
    u'T',
    u'U',
    u'V',
    u'W',
    u'X',
    u'Y',
    u'Z',
    u'Ä',
    u'Ö',
    u'Ñ',
    u'Ü',
    u'§',
    u'¿',
    u'a',
    u'b',
    u'c',
    u'd',
    u'e',
    u'f',
    u'g',
    u'h',
    u'i',
    u'j',
    u'k',
    u'l',
    u'm',
    u'n',
    u'o',
    u'p',
    u'q',
    u'r',
    u's',
    u't',
    u'u',
    u'v',
    u'w',
    u'x',
    u'y',
    u'z',
    u'ä',
    u'ö',
    u'ñ',
    u'ü',
    u'à',
};

// Maps the septet that follows an escape: 0x1B 0x65 gives the euro sign. A code without an entry
// becomes a blank, so the escape pair still yields one character.
QChar estensione(int c)
{
    switch (c) {
    case 0x0A:
        return QChar(u'\f');
    case 0x14:
        return QChar(u'^');
    case 0x28:
        return QChar(u'{');
    case 0x29:
        return QChar(u'}');
    case 0x2F:
        return QChar(u'\\');
    case 0x3C:
        return QChar(u'[');
    case 0x3D:
        return QChar(u'~');
    case 0x3E:
        return QChar(u']');
    case 0x40:
        return QChar(u'|');
    case 0x65:
        return QChar(u'€');
    default:
        return QChar(u' ');
    }
}

// Reads `cifre` digits stored two per octet, low half first: octets 0x93 0x33 give "3933". A half
// of 0xF is the filler after an odd count and ends the number; 10 to 14 stand for the characters *
// # a b c.
QString semiOttetti(const QByteArray& b, int cifre)
{
    QString s;
    for (int i = 0; i < cifre; ++i) {
        const int o = static_cast<unsigned char>(b.at(i / 2));
        const int n = (i % 2 == 0) ? (o & 0x0F) : (o >> 4);
        if (n == 0x0F)
            break;
        s += n < 10 ? QChar(u'0' + n) : QChar(u"*#abc"[n - 10]);
    }
    return s;
}

// Septets from `inizio` (in septets, counting the header's fill) up to `totale`.
QString settetti(const QByteArray& ud, int inizio, int totale)
{
    QString s;
    bool esc = false;
    for (int i = inizio; i < totale; ++i) {
        // Septets are packed from the low bit up, so septet i starts at bit 7*i. Septet 1 starts
        // at bit 7: octet 0 gives its lowest bit and octet 1 the other six.
        const int bit = i * 7;
        const int byte = bit / 8;
        const int shift = bit % 8;
        if (byte >= ud.size())
            break;
        int v = static_cast<unsigned char>(ud.at(byte)) >> shift;
        // With a shift of 0 or 1 the octet already holds all seven bits; from 2 on, the high bits
        // come from the next octet.
        if (shift > 1 && byte + 1 < ud.size())
            v |= static_cast<unsigned char>(ud.at(byte + 1)) << (8 - shift);
        v &= 0x7F;
        if (esc) {
            s += estensione(v);
            esc = false;
        } else if (v == 0x1B) {
            // The escape adds no character itself; it only sends the next septet to the extension
            // table. An escape in last place leaves nothing in the text.
            esc = true;
        } else {
            s += QChar(kAlfabeto[v]);
        }
    }
    return s;
}

} // namespace

// Walks the octets with the cursor p, checking with resta() before the fixed fields are read,
// since ottetto() itself has no bounds check. Each early return leaves `valida` false, though the
// fields read so far stay filled in. User data shorter than its declared length is still accepted
// and decoded as far as it goes.
PduDecodificata decodificaSmsSubmit(const QByteArray& esadecimale)
{
    PduDecodificata r;
    const QByteArray b = QByteArray::fromHex(esadecimale.trimmed());
    int p = 0;
    auto resta = [&](int n) { return p + n <= b.size(); };
    auto ottetto = [&]() { return static_cast<int>(static_cast<unsigned char>(b.at(p++))); };

    if (!resta(1))
        return r;
    const int lunghezzaCentro = ottetto();
    if (!resta(lunghezzaCentro))
        return r;
    if (lunghezzaCentro > 0) {
        const int tipo = static_cast<unsigned char>(b.at(p));
        // The centre's length counts octets and includes the type octet, so a length of 7 leaves 6
        // octets, up to 12 digits. The destination's length below counts digits instead.
        const QString cifre = semiOttetti(b.mid(p + 1, lunghezzaCentro - 1), (lunghezzaCentro - 1) * 2);
        // Type-of-number bits 001 mean international, as in 0x91, and the "+" is not among the
        // digits, so it is added here.
        r.sms.centroSms = ((tipo & 0x70) == 0x10 ? QStringLiteral("+") : QString()) + cifre;
        p += lunghezzaCentro;
    }
    // Room for the first octet, the message reference and the destination length.
    if (!resta(3))
        return r;
    const int primo = ottetto();
    if ((primo & 0x03) != 0x01)
        return r; // not an SMS-SUBMIT
    const int vpf = (primo >> 3) & 0x03;
    const bool udhi = primo & 0x40;
    ottetto(); // TP-MR
    const int cifreDestinatario = ottetto();
    // An odd digit count still fills its last octet: 11 digits take 6 octets, plus one for the
    // address type.
    if (!resta(1 + (cifreDestinatario + 1) / 2))
        return r;
    const int tipoDestinatario = ottetto();
    const QByteArray da = b.mid(p, (cifreDestinatario + 1) / 2);
    p += (cifreDestinatario + 1) / 2;
    r.sms.numero = ((tipoDestinatario & 0x70) == 0x10 ? QStringLiteral("+") : QString()) + semiOttetti(da, cifreDestinatario);
    if (!resta(2))
        return r;
    ottetto(); // TP-PID
    r.sms.dcs = ottetto();
    // The validity period's size follows from the format bits: absent for 0, one octet for the
    // relative form (2), seven for the other two. A wrong skip here would misread the user data
    // length.
    p += vpf == 0 ? 0 : (vpf == 2 ? 1 : 7);
    if (!resta(1))
        return r;
    const int udl = ottetto();
    const QByteArray ud = b.mid(p);

    int ottettiIntestazione = 0;
    if (udhi && !ud.isEmpty()) {
        const int udhl = static_cast<unsigned char>(ud.at(0));
        // The header's length octet does not count itself, hence the 1 added.
        ottettiIntestazione = udhl + 1;
        int q = 1;
        // Each header element is an identifier, a length and that many octets. Unknown elements
        // are stepped over by their length, and one that runs past the data ends the walk.
        while (q + 1 < ottettiIntestazione && q + 1 < ud.size()) {
            const int iei = static_cast<unsigned char>(ud.at(q));
            const int len = static_cast<unsigned char>(ud.at(q + 1));
            if (q + 2 + len > ud.size())
                break;
            // Concatenation comes with an 8-bit reference (identifier 0x00, 3 octets) or a 16-bit
            // one (0x08, 4 octets), followed in both by the total and this part's number.
            if (iei == 0x00 && len == 3) {
                r.riferimentoConcatenazione = static_cast<unsigned char>(ud.at(q + 2));
                r.totaleParti = static_cast<unsigned char>(ud.at(q + 3));
                r.numeroParte = static_cast<unsigned char>(ud.at(q + 4));
            } else if (iei == 0x08 && len == 4) {
                r.riferimentoConcatenazione
                    = (static_cast<unsigned char>(ud.at(q + 2)) << 8) | static_cast<unsigned char>(ud.at(q + 3));
                r.totaleParti = static_cast<unsigned char>(ud.at(q + 4));
                r.numeroParte = static_cast<unsigned char>(ud.at(q + 5));
            }
            q += 2 + len;
        }
    }

    // Bits 2 and 3 choose the alphabet when the two top bits are clear: 0x00 gives 7-bit text,
    // 0x04 8-bit data, 0x08 UCS-2. Other coding groups are read as 7-bit text.
    const int alfabeto = (r.sms.dcs & 0xC0) == 0 ? ((r.sms.dcs >> 2) & 0x03) : 0;
    if (alfabeto == 2) { // UCS-2
        // For UCS-2 and 8-bit data the length counts octets, header included, so the header is
        // subtracted.
        const QByteArray dati = ud.mid(ottettiIntestazione, udl - ottettiIntestazione);
        QString t;
        for (int i = 0; i + 1 < dati.size(); i += 2)
            t += QChar(static_cast<char16_t>(
                (static_cast<unsigned char>(dati.at(i)) << 8) | static_cast<unsigned char>(dati.at(i + 1))));
        r.sms.testo = t;
    } else if (alfabeto == 1) { // 8-bit data
        r.sms.testo = QString::fromLatin1(ud.mid(ottettiIntestazione, udl - ottettiIntestazione));
    } else {
        // 7-bit text starts at the first septet boundary after the header. A 6-octet header has 48
        // bits, and (48 + 6) / 7 = 7 septets, so the text starts at bit 49 after one fill bit. The
        // length counts septets from the start of the header, so it is passed on unreduced.
        const int settettiIntestazione = (ottettiIntestazione * 8 + 6) / 7;
        r.sms.testo = settetti(ud, settettiIntestazione, udl);
    }
    r.valida = true;
    return r;
}

SimulatedModem::SimulatedModem(IdentitaModem identita) : identita_(std::move(identita))
{
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
        throw std::runtime_error("pseudo-terminale non disponibile");
    const char* nome = ptsname(master_);
    if (!nome)
        throw std::runtime_error("pseudo-terminale senza nome");
    porta_ = QString::fromLocal8Bit(nome);
    slave_ = ::open(nome, O_RDWR | O_NOCTTY);
    if (slave_ < 0)
        throw std::runtime_error("pseudo-terminale non apribile");
    termios t{};
    tcgetattr(slave_, &t);
    // Raw mode stops the terminal from echoing and from translating CR or control characters, so
    // Ctrl-Z and ESC pass through as plain bytes.
    cfmakeraw(&t);
    tcsetattr(slave_, TCSANOW, &t);
    // Started last, because ciclo() uses the master descriptor as soon as it runs.
    thread_ = std::thread([this] { ciclo(); });
}

SimulatedModem::~SimulatedModem()
{
    // The loop looks at the flag after each poll of at most 20 ms. The join comes before the
    // closes, so the thread does not use a closed descriptor.
    fine_ = true;
    if (thread_.joinable())
        thread_.join();
    if (slave_ >= 0)
        ::close(slave_);
    if (master_ >= 0)
        ::close(master_);
}

std::vector<SmsRicevuto> SimulatedModem::messaggi() const
{
    // Returns a copy made under the lock, so the caller can go through it while the modem keeps
    // receiving.
    std::lock_guard<std::mutex> l(mutex_);
    return messaggi_;
}

QStringList SimulatedModem::comandi() const
{
    std::lock_guard<std::mutex> l(mutex_);
    return comandi_;
}

int SimulatedModem::numeroComandi() const
{
    std::lock_guard<std::mutex> l(mutex_);
    return static_cast<int>(comandi_.size());
}

void SimulatedModem::ciclo()
{
    while (!fine_) {
        pollfd pfd{master_, POLLIN, 0};
        const int n = ::poll(&pfd, 1, 20);
        if (n <= 0 || !(pfd.revents & POLLIN))
            continue;
        char buf[512];
        const ssize_t letti = ::read(master_, buf, sizeof buf);
        if (letti <= 0)
            continue;
        buffer_.append(buf, static_cast<qsizetype>(letti));
        // One read may bring half a line or several, so this loop takes out whatever is complete
        // and leaves the rest for the next read. The mode is tested on each turn, because a line
        // handled below can make the bytes right after it a PDU.
        for (;;) {
            if (attesaPdu_) {
                const qsizetype fine = buffer_.indexOf('\x1a');
                const qsizetype annulla = buffer_.indexOf('\x1b');
                // An ESC before any Ctrl-Z drops the PDU: nothing is recorded as a message and the
                // answer is a plain OK.
                if (annulla >= 0 && (fine < 0 || annulla < fine)) {
                    buffer_.remove(0, annulla + 1);
                    attesaPdu_ = false;
                    rispondi("\r\nOK\r\n");
                    continue;
                }
                if (fine < 0)
                    break;
                const QByteArray pdu = buffer_.left(fine);
                buffer_.remove(0, fine + 1);
                attesaPdu_ = false;
                gestisciPdu(pdu);
                continue;
            }
            const qsizetype cr = buffer_.indexOf('\r');
            if (cr < 0)
                break;
            QByteArray riga = buffer_.left(cr);
            buffer_.remove(0, cr + 1);
            while (!riga.isEmpty() && (riga.front() == '\n' || riga.front() == '\0')) riga.remove(0, 1);
            if (riga.isEmpty())
                continue;
            gestisciRiga(riga);
        }
    }
}

void SimulatedModem::rispondi(const QByteArray& testo)
{
    // A write may take only part of the bytes, so it goes on from where it stopped. An interrupted
    // or momentarily full line is tried again; any other error drops the rest of the answer.
    qsizetype scritti = 0;
    while (scritti < testo.size()) {
        const ssize_t n = ::write(master_, testo.constData() + scritti, static_cast<size_t>(testo.size() - scritti));
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return;
        }
        scritti += n;
    }
}

void SimulatedModem::gestisciRiga(const QByteArray& riga)
{
    {
        // Recorded before the behaviour is looked at, so tests see the commands that got silence
        // or an error too. PDUs do not pass through here and are not in the list.
        std::lock_guard<std::mutex> l(mutex_);
        comandi_ << QString::fromLatin1(riga);
    }
    const QByteArray c = riga.toUpper();
    if (!c.startsWith("AT") || comportamento_ == Comportamento::Muto)
        return;
    // The echo switches before the line is echoed: ATE0 is not echoed, while ATE1 and ATZ already
    // are. The echo repeats the line as received, not its upper-case copy.
    if (c == "ATE0")
        eco_ = false;
    if (c == "ATZ" || c == "ATE1" || c == "ATE")
        eco_ = true;
    if (eco_ && c != "ATE0")
        rispondi(riga + "\r");
    if (comportamento_ == Comportamento::Errore) {
        rispondi("\r\nERROR\r\n");
        return;
    }
    // Puts the information text, when there is one, on its own line before the final OK; an empty
    // identity field therefore gives a bare OK.
    auto ok = [this](const QByteArray& corpo = QByteArray()) {
        rispondi(corpo.isEmpty() ? QByteArray("\r\nOK\r\n") : "\r\n" + corpo + "\r\n\r\nOK\r\n");
    };
    if (c == "AT+CGSN" || c == "AT+GSN")
        return ok(identita_.imei.toLatin1());
    if (c == "AT+CGMI" || c == "AT+GMI")
        return ok(identita_.produttore.toLatin1());
    if (c == "AT+CGMM" || c == "AT+GMM")
        return ok(identita_.modello.toLatin1());
    if (c == "AT+CGMR" || c == "AT+GMR")
        return ok(identita_.revisione.toLatin1());
    if (c == "AT+CPIN?")
        return ok("+CPIN: READY");
    if (c == "AT+CSCA?")
        return ok("+CSCA: \"" + identita_.centroSms.toLatin1() + "\",145");
    if (c == "AT+CMGF=?")
        return ok("+CMGF: (0)");
    if (c == "AT+CMGF=1")
        return rispondi("\r\nERROR\r\n"); // PDU mode only
    if (c == "AT+CMGF?")
        return ok("+CMGF: 0");
    if (c == "AT+CSCS?")
        return ok("+CSCS: \"GSM\"");
    if (c == "AT+CSCS=?")
        return ok("+CSCS: (\"GSM\",\"IRA\",\"UCS2\")");
    if (c == "AT+CPMS?")
        return ok("+CPMS: \"SM\",0,20,\"SM\",0,20,\"SM\",0,20");
    if (c == "AT+CPMS=?")
        return ok("+CPMS: (\"SM\"),(\"SM\"),(\"SM\")");
    if (c.startsWith("AT+CMGS=")) {
        if (comportamento_ == Comportamento::RifiutaInvio)
            return rispondi("\r\n+CMS ERROR: 500\r\n");
        // The prompt ends without CR LF or OK: the command stays open until the PDU has come, and
        // gestisciPdu() or an ESC gives the final answer. The length after "=" is not compared
        // with the PDU.
        attesaPdu_ = true;
        return rispondi("\r\n> ");
    }
    // Any other AT command, AT+CMGF=0 among them, succeeds with a bare OK.
    ok();
}

void SimulatedModem::gestisciPdu(const QByteArray& pdu)
{
    if (eco_)
        rispondi(pdu + "\x1a");
    const PduDecodificata d = decodificaSmsSubmit(pdu);
    if (!d.valida) {
        rispondi("\r\n+CMS ERROR: 304\r\n");
        return;
    }
    int riferimento = 0;
    {
        std::lock_guard<std::mutex> l(mutex_);
        // Counted before this PDU is stored, so the first one is answered with 1.
        riferimento = static_cast<int>(messaggi_.size() + partiInAttesa_.size()) + 1;
        if (d.totaleParti <= 1 || d.riferimentoConcatenazione < 0) {
            messaggi_.push_back(d.sms);
        } else {
            partiInAttesa_.push_back(d);
            // One slot per part number, filled with pointers into partiInAttesa_. They hold only
            // while that vector is unchanged, so the parts are erased after the text has been
            // joined.
            std::vector<const PduDecodificata*> stesse(static_cast<size_t>(d.totaleParti), nullptr);
            int trovate = 0;
            for (const auto& p : partiInAttesa_) {
                if (p.riferimentoConcatenazione != d.riferimentoConcatenazione)
                    continue;
                if (p.numeroParte < 1 || p.numeroParte > d.totaleParti)
                    continue;
                // A part sent twice is counted once, and the later copy takes the slot.
                if (!stesse[static_cast<size_t>(p.numeroParte - 1)])
                    ++trovate;
                stesse[static_cast<size_t>(p.numeroParte - 1)] = &p;
            }
            if (trovate == d.totaleParti) {
                // Number, centre and coding come from part 1 and the text follows the part
                // numbers, so parts 2, 1 in arrival order still join as 1, 2. The message takes
                // its place in the list when its last part arrives.
                SmsRicevuto intero = stesse.front()->sms;
                intero.testo.clear();
                for (const auto* p : stesse) intero.testo += p->sms.testo;
                intero.parti = d.totaleParti;
                messaggi_.push_back(intero);
                const int rif = d.riferimentoConcatenazione;
                std::erase_if(partiInAttesa_, [rif](const PduDecodificata& p) { return p.riferimentoConcatenazione == rif; });
            }
        }
    }
    // Answered after the message is stored, so a program that has read +CMGS finds it in
    // messaggi(). The lock is already released, so a slow write does not hold up the test's
    // thread.
    rispondi("\r\n+CMGS: " + QByteArray::number(riferimento) + "\r\n\r\nOK\r\n");
}

} // namespace fx::phone::testing
