"""A small FTP server on 127.0.0.1 for the FTP library's tests and benchmark.

Serves --root for one account on two free ports: the first offers MLSD, the
second is an older kind of server that only knows LIST. Prints both ports on
one line, then one line per control connection opened ("OPEN") and closed
("CLOSE") so that a test can see which connections a client leaves behind.

Some names misbehave on purpose:
  drop.bin   the server hangs up (control and data connection) halfway
             through sending it (not once resumed with REST), or after
             10,000 bytes of an upload;
  drop0.bin  the server hangs up at the first byte of an upload, keeping none;
  dups/      its listing names the first entry twice.
Started with --tls CERTFILE, both servers offer explicit TLS (AUTH TLS) and,
as many servers do, refuse a data connection that does not resume the
control connection's TLS session.
Every upload stored completely is reported as "RECEIVED <name>".
"""

import argparse
import logging
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler, TLS_DTPHandler, TLS_FTPHandler
from pyftpdlib.servers import FTPServer
from OpenSSL._util import lib


class DroppingFile:
    """Reads like the real file until halfway, then drops the client."""

    def __init__(self, path, cmd_channel):
        self._file = open(path, "rb")
        self._cut = os.path.getsize(path) // 2
        self._sent = 0
        self._cmd = cmd_channel
        self._drop = True
        self.name = path
        self.closed = False

    def read(self, size=-1):
        if self._sent >= self._cut and self._drop:
            # Hang up abruptly: no end-of-transfer reply ever comes.
            self._cmd.close()
            return b""
        n = self._cut - self._sent if size < 0 else min(size, self._cut - self._sent)
        data = self._file.read(n)
        self._sent += len(data)
        return data

    def seek(self, offset, whence=0):
        # A resumed download (REST) runs to the end.
        self._file.seek(offset, whence)
        self._sent = self._file.tell()
        self._cut = os.path.getsize(self.name)
        self._drop = False

    def close(self):
        self.closed = True
        self._file.close()


class DroppingWriter:
    """Stores the first `cut` bytes of an upload, then drops the client."""

    def __init__(self, path, cmd_channel, cut):
        self._cut = cut
        self._file = open(path, "wb")
        self._got = 0
        self._cmd = cmd_channel
        self.name = path
        self.closed = False

    def write(self, data):
        keep = data[: max(0, self._cut - self._got)]
        self._file.write(keep)
        self._got += len(keep)
        if self._got >= self._cut and not self._cmd._closed:
            self._cmd.close()
        return len(data)

    def close(self):
        self.closed = True
        self._file.close()


class Fs(AbstractedFS):
    UPLOAD_CUTS = {"drop.bin": 10000, "drop0.bin": 0}

    def open(self, filename, mode):
        name = os.path.basename(filename)
        if name == "drop.bin" and "r" in mode:
            return DroppingFile(filename, self.cmd_channel)
        if name in self.UPLOAD_CUTS and "r" not in mode:
            return DroppingWriter(filename, self.cmd_channel, self.UPLOAD_CUTS[name])
        return super().open(filename, mode)

    def listdir(self, path):
        names = sorted(super().listdir(path))
        if os.path.basename(path.rstrip("/")) == "dups" and names:
            names.insert(1, names[0])
        return names


class TlsDtpHandler(TLS_DTPHandler):
    # The stock data channel closes itself when polled before it has anything to send,
    # which cuts its TLS handshake short; it must stay readable until that is done.
    def readable(self):
        return self._ssl_accepting or super().readable()

    # pyOpenSSL has no public way to ask whether the session was resumed.
    def handle_ssl_established(self):
        if not lib.SSL_session_reused(self.socket._ssl):
            self._resp = ("522 Data connection must resume the TLS session of the control connection.",
                          logging.info)
            self.close()


def make_handler(base, with_mlsd):
    class Handler(base):
        abstracted_fs = Fs

        # Answers to SIZE that are no size, for the files of these names.
        BAD_SIZES = {"minus.bin": "213 -5", "word.bin": "213 twelve", "huge.bin": "213 99999999999999999999"}

        def ftp_SIZE(self, path):
            reply = self.BAD_SIZES.get(os.path.basename(path))
            if reply:
                self.respond(reply)
                return
            return super().ftp_SIZE(path)

        def on_connect(self):
            print("OPEN", flush=True)

        def on_file_received(self, file):
            print("RECEIVED", os.path.basename(file), flush=True)

        def close(self):
            # on_disconnect may come late; the close itself is what a test waits for.
            if not self._closed:
                print("CLOSE", flush=True)
            super().close()

    if base is TLS_FTPHandler:
        Handler.dtp_handler = TlsDtpHandler
    if not with_mlsd:
        Handler.proto_cmds = {k: v for k, v in base.proto_cmds.items() if k not in ("MLSD", "MLST")}
    return Handler


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--tls", metavar="CERTFILE")
    args = parser.parse_args()

    logging.basicConfig(level=logging.ERROR)
    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm="elradfmwMT")

    base = FTPHandler
    if args.tls:
        base = TLS_FTPHandler
        base.certfile = args.tls

    servers = []
    for with_mlsd in (True, False):
        handler = make_handler(base, with_mlsd)
        handler.authorizer = authorizer
        handler.banner = "ready"
        handler.auth_failed_timeout = 0  # no pause after a wrong password
        servers.append(FTPServer(("127.0.0.1", 0), handler))

    print(" ".join(str(s.address[1]) for s in servers), flush=True)
    try:
        servers[0].serve_forever(handle_exit=False)
    except KeyboardInterrupt:
        pass
    finally:
        for s in servers:
            s.close_all()
    return 0


if __name__ == "__main__":
    sys.exit(main())
