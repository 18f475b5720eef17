#!/usr/bin/env python3
"""A live radio stand-in for the desktop and package tests: serves one MP3 file over HTTP on
loopback, looped forever at about its real bit rate, so a recording of it keeps running until
stopped.
Given a song title as well, it sends it as ICY metadata to a listener that asks for it, and
answers /logo.png with a small PNG (the station's logo). Prints the port it listens on, then
serves until killed."""
import http.server
import sys
import time

data = open(sys.argv[1], 'rb').read()
title = sys.argv[2].encode('utf-8') if len(sys.argv) > 2 else None
METAINT = 8000


def metadata_block():
    text = b"StreamTitle='" + title + b"';"
    units = (len(text) + 15) // 16
    return bytes([units]) + text.ljust(units * 16, b'\0')


class Stream(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        if self.path == '/logo.png':
            self.send_response(200)
            self.send_header('Content-Type', 'image/png')
            self.end_headers()
            self.wfile.write(bytes.fromhex('89504e470d0a1a0a'))
            return
        icy = title is not None and self.headers.get('Icy-MetaData') == '1'
        self.send_response(200)
        self.send_header('Content-Type', 'audio/mpeg')
        self.send_header('icy-name', 'Radio Teste')
        if icy:
            self.send_header('icy-metaint', str(METAINT))
        self.end_headers()
        sent = 0  # audio bytes since the last metadata block
        try:
            while True:
                for i in range(0, len(data), 4000):  # 4000 bytes per 0.25 s: 128 kbit/s
                    chunk = data[i:i + 4000]
                    while chunk:
                        take = min(len(chunk), METAINT - sent) if icy else len(chunk)
                        self.wfile.write(chunk[:take])
                        chunk, sent = chunk[take:], sent + take
                        if icy and sent == METAINT:
                            self.wfile.write(metadata_block())
                            sent = 0
                    self.wfile.flush()
                    time.sleep(0.25)
        except (BrokenPipeError, ConnectionResetError):
            pass

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Stream)
print(server.server_address[1], flush=True)
server.serve_forever()
