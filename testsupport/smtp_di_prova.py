#!/usr/bin/env python3
# SMTP server of the tests on 127.0.0.1: plain, with STARTTLS or over implicit TLS, with
# AUTH when a user is given. Every message received is written to the output folder as
# N.eml (the data as sent) and N.env (MAIL FROM on the first line, one RCPT TO per line
# after it) and N.json (the message as Python's e-mail parser reads it: headers decoded,
# every leaf part with its type, file name and content). Prints "PORTA <n>" when it
# listens and ends when its standard input closes.
import argparse
import asyncio
import base64
import email
import email.policy
import json
import logging
import os
import ssl
import sys
import threading
import warnings

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


def analizza(dati):
    m = email.message_from_bytes(dati, policy=email.policy.default)
    parti = []
    for parte in m.walk():
        if parte.is_multipart():
            continue
        contenuto = parte.get_payload(decode=True) or b""
        voce = {"tipo": parte.get_content_type(),
                "charset": parte.get_content_charset() or "",
                "nomeFile": parte.get_filename() or "",
                "base64": base64.b64encode(contenuto).decode()}
        if parte.get_content_maintype() == "text":
            voce["testo"] = parte.get_content()
        parti.append(voce)
    return {"intestazioni": [[k, str(v)] for k, v in m.items()],
            "tipo": m.get_content_type(),
            "parti": parti,
            "difetti": [str(d) for d in m.defects]}


class Raccoglitore:
    def __init__(self, cartella):
        self.cartella = cartella
        self.numero = 0

    async def handle_DATA(self, server, session, envelope):
        self.numero += 1
        base = os.path.join(self.cartella, str(self.numero))
        with open(base + ".eml.tmp", "wb") as f:
            f.write(envelope.original_content or envelope.content)
        with open(base + ".json.tmp", "w", encoding="utf-8") as f:
            json.dump(analizza(envelope.original_content or envelope.content), f)
        with open(base + ".env.tmp", "w", encoding="utf-8") as f:
            f.write(envelope.mail_from + "\n")
            for r in envelope.rcpt_tos:
                f.write(r + "\n")
        os.replace(base + ".json.tmp", base + ".json")
        os.replace(base + ".env.tmp", base + ".env")
        os.replace(base + ".eml.tmp", base + ".eml")
        return "250 Messaggio accettato"


def main():
    # Refused handshakes and AUTH without TLS are what the tests do on purpose.
    warnings.simplefilter("ignore")
    logging.getLogger("mail.log").setLevel(logging.CRITICAL)
    p = argparse.ArgumentParser()
    p.add_argument("--cartella", required=True)
    p.add_argument("--modo", choices=["plain", "starttls", "tls"], default="plain")
    p.add_argument("--certificato")
    p.add_argument("--chiave")
    p.add_argument("--utente")
    p.add_argument("--password")
    a = p.parse_args()

    contesto = None
    if a.modo != "plain":
        contesto = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        contesto.load_cert_chain(a.certificato, a.chiave)

    def verifica(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword)
              and auth_data.login.decode() == a.utente
              and auth_data.password.decode() == a.password)
        return AuthResult(success=ok, handled=False)

    raccoglitore = Raccoglitore(a.cartella)

    def protocollo():
        opzioni = dict(hostname="fixora.test", decode_data=False, timeout=30)
        if a.utente is not None:
            opzioni.update(authenticator=verifica, auth_required=True,
                           auth_require_tls=(a.modo == "starttls"))
        if a.modo == "starttls":
            opzioni.update(tls_context=contesto)
        return SMTP(raccoglitore, **opzioni)

    loop = asyncio.new_event_loop()
    server = loop.run_until_complete(loop.create_server(
        protocollo, "127.0.0.1", 0, ssl=contesto if a.modo == "tls" else None))
    porta = server.sockets[0].getsockname()[1]

    def attendi_chiusura():
        sys.stdin.buffer.read()
        loop.call_soon_threadsafe(loop.stop)

    threading.Thread(target=attendi_chiusura, daemon=True).start()
    print("PORTA %d" % porta, flush=True)
    loop.run_forever()
    server.close()


if __name__ == "__main__":
    main()
