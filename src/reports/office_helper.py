# Keeps one headless LibreOffice listening for the program's lifetime and converts documents
# through it, so that a conversion costs a document load instead of an office start.
#
#   python3 -c <this text> <soffice> <profile url> <pipe name> <start timeout s>
#
# Talks one JSON object per line: first {"ready": true} (or {"error": ..., "kind": ...}), then
# for each request {"source": path, "pdf": path} one reply, {"ok": true} or {"error": text}.
# End of input ends LibreOffice and the helper.
import ctypes
import json
import os
import signal
import subprocess
import sys
import time


def reply(**fields):
    sys.stdout.write(json.dumps(fields) + "\n")
    sys.stdout.flush()


def die_with_parent():
    # Whatever happens to us, LibreOffice must not outlive us holding the private profile.
    try:
        ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG
    except Exception:
        pass


def main():
    office, profile, pipe, start_timeout = sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4])
    try:
        import uno
        from com.sun.star.beans import PropertyValue
        from com.sun.star.connection import NoConnectException
    except ImportError as e:
        reply(error="LibreOffice's Python bridge is not installed: %s" % e, kind="nobridge")
        return 3

    def prop(name, value):
        p = PropertyValue()
        p.Name = name
        p.Value = value
        return p

    die_with_parent()
    started = time.monotonic()
    command = [office, "-env:UserInstallation=" + profile, "--headless", "--invisible", "--norestore", "--nologo",
               "--nodefault", "--nolockcheck", "--accept=pipe,name=%s;urp;StarOffice.ComponentContext" % pipe]

    def launch():
        return subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, preexec_fn=die_with_parent)

    try:
        proc = launch()
    except OSError as e:
        reply(error="LibreOffice could not be started: %s" % e, kind="start")
        return 4

    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
    context = None
    while context is None:
        try:
            context = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
        except NoConnectException:
            if proc.poll() == 81:
                # A new profile asks for one restart once it is set up.
                proc = launch()
            elif proc.poll() is not None:
                reply(error="LibreOffice ended before it took documents (exit code %d)." % proc.returncode,
                      kind="start")
                return 4
            if time.monotonic() - started > start_timeout:
                proc.kill()
                reply(error="LibreOffice did not start within %d seconds." % start_timeout, kind="start")
                return 4
            time.sleep(0.05)
    desktop = context.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", context)
    reply(ready=True, pid=proc.pid)

    for line in sys.stdin:
        try:
            request = json.loads(line)
        except ValueError:
            reply(error="unreadable request")
            continue
        try:
            url = uno.systemPathToFileUrl(os.path.abspath(request["source"]))
            document = desktop.loadComponentFromURL(url, "_blank", 0, (prop("Hidden", True), prop("ReadOnly", True)))
            if document is None:
                reply(error="LibreOffice could not open %s." % os.path.basename(request["source"]))
                continue
            try:
                document.storeToURL(uno.systemPathToFileUrl(os.path.abspath(request["pdf"])),
                                    (prop("FilterName", "writer_pdf_Export"),))
            finally:
                document.close(True)
            reply(ok=True)
        except Exception as e:
            reply(error="LibreOffice could not convert %s: %s" % (os.path.basename(request.get("source", "")),
                                                                   getattr(e, "Message", "") or e))
            if proc.poll() is not None:
                return 5

    try:
        desktop.terminate()
    except Exception:
        pass
    try:
        proc.wait(10)
    except subprocess.TimeoutExpired:
        proc.kill()
    return 0


if __name__ == "__main__":
    sys.exit(main())
