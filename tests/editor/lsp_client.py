"""A language client over a pipe, as an editor is one: `cadcfg lsp` started as a child, spoken
to in the protocol's frames, its published diagnostics kept as the editor would show them."""

import json
import os
import queue
import re
import subprocess
import tempfile
import threading
import time
import urllib.parse

TIMEOUT = float(os.environ.get('LSP_TEST_TIMEOUT', '20'))


def uri_of(path):
    return 'file://' + urllib.parse.quote(os.path.abspath(path))


def path_of(uri):
    assert uri.startswith('file://'), uri
    return urllib.parse.unquote(uri[len('file://'):])


def editor_text(raw):
    """The text an editor shows of a file's bytes: decoded in the encoding its XML declaration
    names (UTF-8 without one), what cannot be decoded shown as U+FFFD."""
    declared = re.match(rb'<\?xml[^>]*\bencoding\s*=\s*["\']([A-Za-z0-9_.:-]+)["\']', raw)
    encoding = declared.group(1).decode('ascii') if declared else 'utf-8'
    try:
        return raw.decode(encoding, errors='replace')
    except LookupError:
        return raw.decode('utf-8', errors='replace')


class ServerError(Exception):
    pass


class Client:
    """One `cadcfg lsp` process. Messages are read by a thread into a queue; requests of the
    server's are answered at once, and each publication of diagnostics replaces what is held
    for its document."""

    def __init__(self, cadcfg, folders):
        self.log = tempfile.TemporaryFile()
        self.process = subprocess.Popen([cadcfg, 'lsp'], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=self.log)
        self.inbox = queue.Queue()
        self.diagnostics = {}
        self.next_id = 0
        self.versions = {}
        threading.Thread(target=self._read, daemon=True).start()
        self.capabilities = self.request('initialize', {
            'processId': os.getpid(),
            'rootUri': uri_of(folders[0]),
            'workspaceFolders': [{'uri': uri_of(f), 'name': os.path.basename(f)}
                                 for f in folders],
            'capabilities': {
                'textDocument': {'publishDiagnostics': {'relatedInformation': True},
                                 'synchronization': {'didSave': True}},
                'workspace': {'workspaceFolders': True},
                'general': {'positionEncodings': ['utf-16']},
            },
        })['capabilities']
        self.notify('initialized', {})

    # The frames.
    def _read(self):
        stream = self.process.stdout
        while True:
            headers = {}
            while True:
                line = stream.readline()
                if not line:
                    self.inbox.put(None)
                    return
                line = line.strip()
                if not line:
                    break
                name, _, value = line.decode('ascii').partition(':')
                headers[name.strip().lower()] = value.strip()
            body = stream.read(int(headers['content-length']))
            self.inbox.put(json.loads(body.decode('utf-8')))

    def _send(self, message):
        message['jsonrpc'] = '2.0'
        body = json.dumps(message).encode('utf-8')
        self.process.stdin.write(b'Content-Length: %d\r\n\r\n' % len(body) + body)
        self.process.stdin.flush()

    def _take(self, deadline):
        """Handles one message of the server's and returns it; None when none came before the
        deadline."""
        try:
            message = self.inbox.get(timeout=max(0.0, deadline - time.monotonic()))
        except queue.Empty:
            return None
        if message is None:
            raise ServerError('the server ended (exit status %s)%s' %
                              (self.process.wait(), self.stderr()))
        if 'method' in message and 'id' in message:
            result = None
            if message['method'] == 'workspace/configuration':
                result = [None] * len(message.get('params', {}).get('items', []))
            self._send({'id': message['id'], 'result': result})
        elif message.get('method') == 'textDocument/publishDiagnostics':
            params = message['params']
            self.diagnostics[params['uri']] = params['diagnostics']
        return message

    def stderr(self):
        self.log.seek(0)
        text = self.log.read().decode('utf-8', 'replace')
        return '\nits log:\n' + text if text else ''

    # Requests and notifications.
    def notify(self, method, params):
        self._send({'method': method, 'params': params})

    def request(self, method, params, timeout=TIMEOUT):
        self.next_id += 1
        ident = self.next_id
        self._send({'id': ident, 'method': method, 'params': params})
        deadline = time.monotonic() + timeout
        while True:
            message = self._take(deadline)
            if message is None:
                raise ServerError('no answer to %s within %s s' % (method, timeout))
            if message.get('id') == ident and 'method' not in message:
                if 'error' in message:
                    raise ServerError('%s: %s' % (method, message['error']))
                return message.get('result')

    def wait_until(self, condition, timeout=TIMEOUT):
        """Handles messages until condition() holds; its last value either way."""
        deadline = time.monotonic() + timeout
        while True:
            held = condition()
            if held or time.monotonic() >= deadline:
                return held
            self._take(deadline)

    # Documents.
    def open(self, path, text):
        self.versions[path] = 1
        self.notify('textDocument/didOpen', {'textDocument': {
            'uri': uri_of(path), 'languageId': 'xml', 'version': 1, 'text': text}})

    def change(self, path, text):
        self.versions[path] += 1
        self.notify('textDocument/didChange', {
            'textDocument': {'uri': uri_of(path), 'version': self.versions[path]},
            'contentChanges': [{'text': text}]})

    def close_document(self, path):
        self.notify('textDocument/didClose', {'textDocument': {'uri': uri_of(path)}})

    def close(self):
        try:
            self.request('shutdown', None, timeout=5)
            self.notify('exit', None)
            return self.process.wait(timeout=5)
        finally:
            if self.process.poll() is None:
                self.process.kill()
                self.process.wait()
            self.log.close()
