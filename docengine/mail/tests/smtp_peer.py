r"""An SMTP peer for the mailer's tests, on 127.0.0.1 at a free port (printed first).

  smtp_peer.py mailbox DIR [OPT...] a real server (aiosmtpd): each message as DIR/N.eml, its
                                    envelope recipients in DIR/N.rcpt, the user who logged in
                                    in DIR/N.login; options: security=starttls|tls (with
                                    cert=PEM key=PEM), login=USER:PASSWORD (a login required),
                                    mechanisms=NAME,... (the only AUTH mechanisms offered)
  smtp_peer.py script DIR RULE...   one scripted session, every line received in DIR/session.log;
                                    rules: rcptN=CODE (the N-th RCPT), data=CODE, close=COMMAND,
                                    and for KEY greeting, a command (HELO, MAIL, ...) or END (the
                                    final "."): KEY=raw:BYTES in place of the reply, KEY=many:N:BYTES
                                    BYTES N times before it, KEY=drip:BYTES a byte every 0.3 s, for
                                    ever (BYTES with Python escapes: \r\n, \xNN)
"""
import os
import socket
import sys
import time


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def mailbox(folder, options):
    import ssl
    from aiosmtpd.controller import Controller
    from aiosmtpd.smtp import AuthResult

    options = dict(o.split("=", 1) for o in options)
    kwargs = {}
    if "security" in options:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(options["cert"], options["key"])
        if options["security"] == "tls":
            kwargs.update(ssl_context=context, auth_require_tls=False)
        else:
            kwargs.update(tls_context=context, require_starttls=True)
    if "login" in options:
        user, _, password = options["login"].partition(":")

        def authenticate(server, session, envelope, mechanism, data):
            ok = data.login == user.encode() and data.password == password.encode()
            return AuthResult(success=ok, handled=False, auth_data=user if ok else None)

        kwargs.update(authenticator=authenticate, auth_required=True)
    if "mechanisms" in options:
        offered = set(options["mechanisms"].split(","))
        kwargs["auth_exclude_mechanism"] = {"LOGIN", "PLAIN"} - offered

    class Saver:
        count = 0

        async def handle_DATA(self, server, session, envelope):
            Saver.count += 1
            base = os.path.join(folder, str(Saver.count))
            with open(base + ".rcpt", "w") as f:
                f.write("\n".join(envelope.rcpt_tos))
            with open(base + ".login", "w") as f:
                f.write(session.auth_data or "")
            with open(base + ".eml.part", "wb") as f:
                f.write(envelope.original_content)
            os.rename(base + ".eml.part", base + ".eml")
            return "250 OK"

    port = free_port()
    controller = Controller(Saver(), hostname="127.0.0.1", port=port, data_size_limit=0,
                            **kwargs)
    controller.start()
    print(port, flush=True)
    while True:
        time.sleep(3600)


def unescape(text):
    return text.encode("latin-1").decode("unicode_escape").encode("latin-1")


def respond(conn, rules, key, reply):
    """Sends reply, or what the rule for key says instead."""
    kind, _, rest = rules.get(key, "").partition(":")
    if kind == "raw":
        reply = unescape(rest)
    elif kind == "many":
        count, _, text = rest.partition(":")
        conn.sendall(unescape(text) * int(count))
    elif kind == "drip":
        text = unescape(rest)
        while True:
            for i in range(len(text)):
                conn.sendall(text[i:i + 1])
                time.sleep(0.3)
    conn.sendall(reply)


def script(folder, rules):
    rules = dict(r.split("=", 1) for r in rules)
    try:
        session(folder, rules)
    except OSError:
        pass  # the mailer hung up on a hostile reply


def session(folder, rules):
    server = socket.socket()
    server.bind(("127.0.0.1", 0))
    server.listen(1)
    print(server.getsockname()[1], flush=True)
    conn, _ = server.accept()
    log = open(os.path.join(folder, "session.log"), "wb")
    respond(conn, rules, "greeting", b"220 peer ready\r\n")
    recipients = 0
    in_data = False
    for line in conn.makefile("rb"):
        log.write(line)
        log.flush()
        if in_data:
            if line == b".\r\n":
                in_data = False
                respond(conn, rules, "END", b"250 queued\r\n")
            continue
        command = line.split(b" ")[0].split(b":")[0].strip().upper().decode()
        if rules.get("close") == command:
            break
        if command == "HELO":
            respond(conn, rules, command, b"250-peer greets you\r\n250 HELP\r\n")
            continue
        code = "250"
        if command == "RCPT":
            recipients += 1
            code = rules.get("rcpt%d" % recipients, "250")
        elif command == "DATA":
            code = rules.get("data", "354")
            in_data = code == "354"
        elif command == "QUIT":
            code = "221"
        respond(conn, rules, command, code.encode() + b" reply\r\n")
        if command == "QUIT":
            break
    conn.close()
    log.write(b"<closed>\r\n")
    log.close()


if __name__ == "__main__":
    if sys.argv[1] == "mailbox":
        mailbox(sys.argv[2], sys.argv[3:])
    else:
        script(sys.argv[2], sys.argv[3:])
