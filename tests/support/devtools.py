"""Headless Chromium for the browser tests of the pages the tool writes, driven over its DevTools
pipe with nothing but the standard library."""

import base64
import json
import os
import select
import shutil
import subprocess
import time

# The exit of a test that cannot run here (ctest's SKIP_RETURN_CODE).
SKIP = 77

# Resolves after the next frame is drawn.
NEXT_FRAME = 'new Promise(r => requestAnimationFrame(() => setTimeout(r, 0)))'


def chromium():
    """The browser's own binary (the Debian wrapper script also works), or None."""
    for candidate in (os.environ.get('CHROMIUM'), '/usr/lib/chromium/chromium',
                      shutil.which('chromium'), shutil.which('chromium-browser')):
        if candidate and os.access(candidate, os.X_OK):
            return candidate
    return None


class Browser:
    """One headless Chromium with one page, spoken to over --remote-debugging-pipe: JSON
    messages ended by NUL, written to its descriptor 3 and read from its descriptor 4.

    A dialog the page opens (alert, confirm, prompt) is dismissed as it comes, so that it cannot
    hold the page, and kept in `dialogs`."""

    def __init__(self, binary, profile, width=1280, height=900):
        to_child, self.writer = os.pipe()
        self.reader, from_child = os.pipe()

        def descriptors():
            os.dup2(to_child, 3)
            os.dup2(from_child, 4)

        self.process = subprocess.Popen(
            [binary, '--headless', '--no-sandbox', '--disable-gpu', '--remote-debugging-pipe',
             '--no-first-run', '--no-default-browser-check', '--user-data-dir=' + profile,
             '--window-size=%d,%d' % (width, height), 'about:blank'],
            pass_fds=(3, 4), preexec_fn=descriptors, stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_child)
        os.close(from_child)
        self.buffer, self.pending, self.last, self.dialogs = b'', [], 0, []
        target = self.call('Target.createTarget', {'url': 'about:blank'})['targetId']
        self.session = self.call('Target.attachToTarget',
                                 {'targetId': target, 'flatten': True})['sessionId']
        for domain in ('Page.enable', 'DOM.enable', 'CSS.enable'):
            self.call(domain, page=True)
        self.call('Emulation.setDeviceMetricsOverride',
                  {'width': width, 'height': height, 'deviceScaleFactor': 1, 'mobile': False},
                  page=True)

    def send(self, method, params=None, page=False):
        self.last += 1
        message = {'id': self.last, 'method': method, 'params': params or {}}
        if page:
            message['sessionId'] = self.session
        data = json.dumps(message).encode() + b'\0'
        while data:
            data = data[os.write(self.writer, data):]
        return self.last

    def call(self, method, params=None, page=False, timeout=600):
        sent = self.send(method, params, page)
        reply = self.wait(lambda m: m.get('id') == sent, timeout)
        if 'error' in reply:
            raise RuntimeError('%s: %s' % (method, reply['error']))
        return reply['result']

    def wait(self, wanted, timeout=600):
        deadline = time.time() + timeout
        while True:
            for i, message in enumerate(self.pending):
                if wanted(message):
                    return self.pending.pop(i)
            left = deadline - time.time()
            if left <= 0:
                raise TimeoutError('the browser did not answer')
            if not select.select([self.reader], [], [], left)[0]:
                continue
            chunk = os.read(self.reader, 1 << 20)
            if not chunk:
                raise RuntimeError('the browser ended')
            self.buffer += chunk
            *complete, self.buffer = self.buffer.split(b'\0')
            for message in (json.loads(m) for m in complete if m):
                if message.get('method') == 'Page.javascriptDialogOpening':
                    self.dialogs.append(message['params'])
                    self.send('Page.handleJavaScriptDialog', {'accept': False}, page=True)
                else:
                    self.pending.append(message)

    def events(self, method):
        """The events of that method received so far, taken out of the pending ones."""
        taken = [m['params'] for m in self.pending if m.get('method') == method]
        self.pending = [m for m in self.pending if m.get('method') != method]
        return taken

    def open(self, path):
        """Opens a file from disk and waits for its load event; returns the seconds it took."""
        self.events('Page.loadEventFired')
        start = time.time()
        self.call('Page.navigate', {'url': 'file://' + os.path.abspath(path)}, page=True)
        self.wait(lambda m: m.get('method') == 'Page.loadEventFired')
        return time.time() - start

    def js(self, expression):
        result = self.call('Runtime.evaluate', {'expression': expression, 'returnByValue': True,
                                                'awaitPromise': True}, page=True)
        if 'exceptionDetails' in result:
            raise RuntimeError(json.dumps(result['exceptionDetails'])[:2000])
        return result['result'].get('value')

    def click(self, x, y):
        """A press and release of the left button at that point of the viewport, as a person's."""
        for kind in ('mousePressed', 'mouseReleased'):
            self.call('Input.dispatchMouseEvent', {'type': kind, 'x': x, 'y': y,
                                                   'button': 'left', 'clickCount': 1},
                      page=True)

    def fonts(self, selector):
        """The families of the fonts that draw the text of the element."""
        return self.node_fonts('document.querySelector(%s)' % json.dumps(selector))

    def node_fonts(self, expression):
        """The families of the fonts that draw the text of the element an expression gives."""
        self.call('DOM.getDocument', page=True)
        found = self.call('Runtime.evaluate', {'expression': expression}, page=True)
        if 'exceptionDetails' in found or found['result'].get('subtype') != 'node':
            return []
        found = found['result']
        node = self.call('DOM.requestNode', {'objectId': found['objectId']}, page=True)['nodeId']
        found = self.call('CSS.getPlatformFontsForNode', {'nodeId': node}, page=True)['fonts']
        return [f['familyName'] for f in found]

    def save(self, method, params, path):
        data = base64.b64decode(self.call(method, params, page=True)['data'])
        with open(path, 'wb') as out:
            out.write(data)
        return data

    def close(self):
        try:
            self.call('Browser.close', timeout=20)
        except (RuntimeError, TimeoutError, OSError):
            pass
        try:
            self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.process.kill()
