#!/usr/bin/env python3
"""A radio stand-in with in-band ICY metadata: silence-sized audio blocks of 1024 bytes, each
followed by the metadata "StreamTitle='Artista Teste - Musica Teste';" when the client asks for
it. Prints its port, then serves until killed."""
import http.server

METAINT = 1024
TITLE = b"StreamTitle='Artista Teste - Musica Teste';"
BLOCK = TITLE + b'\0' * (-len(TITLE) % 16)


class Stream(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        wants_metadata = self.headers.get('Icy-MetaData') == '1'
        self.send_response(200)
        self.send_header('Content-Type', 'audio/mpeg')
        if wants_metadata:
            self.send_header('icy-metaint', str(METAINT))
        self.end_headers()
        try:
            for _ in range(64):
                self.wfile.write(b'\xff' * METAINT)
                if wants_metadata:
                    self.wfile.write(bytes([len(BLOCK) // 16]) + BLOCK)
        except (BrokenPipeError, ConnectionResetError):
            pass

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Stream)
print(server.server_address[1], flush=True)
server.serve_forever()
